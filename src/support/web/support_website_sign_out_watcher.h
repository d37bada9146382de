#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWebEnginePage;

// Notices that the support web site signed the user out: the page reports its path; once a
// check has found a complete website session in the page's storage, reaching "/login" without
// one runs the sign-out handling, once. One watcher per page; it has no timer.
class SupportWebsiteSignOutWatcher {
 public:
  // `storageKey`: the website session's local-storage key. `onSignOut` empty: the shared account
  // model's handleWebsiteSignOut, as a task of the interface thread.
  explicit SupportWebsiteSignOutWatcher(QString storageKey = {}, std::function<void()> onSignOut = {});
  ~SupportWebsiteSignOutWatcher();
  SupportWebsiteSignOutWatcher(const SupportWebsiteSignOutWatcher&) = delete;
  SupportWebsiteSignOutWatcher& operator=(const SupportWebsiteSignOutWatcher&) = delete;

  bool sawSession() const;
  void observe(const QString& path, QWebEnginePage* page);
  static QString checkScript(const QString& storageKey);

 private:
  struct State {
    bool sawSession = false;
    std::function<void()> onSignOut;
  };
  QString m_storageKey;
  std::shared_ptr<State> m_state;
};
