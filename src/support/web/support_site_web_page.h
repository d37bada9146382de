#pragma once

#include "support/web/support_page_context.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <functional>
#include <memory>
#include <optional>

class QWebEngineNewWindowRequest;
class SupportAccountLocationRelay;
class SupportBlockedLinkRelay;
class SupportPageMessaging;
class SupportWebsiteSignOutWatcher;

// The engine page of a support page: every navigation, of the main frame and of sub-frames,
// goes through the owner's rule.
class SupportPolicyWebEnginePage final : public QWebEnginePage {
  Q_OBJECT
 public:
  using Policy = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;
  SupportPolicyWebEnginePage(QWebEngineProfile* profile, QObject* parent);
  Policy policy;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

// What the locked support pages and the live-chat page share: a page in a website data store of
// its own whose navigations follow one address rule, the script messages of the page scripts
// with the website sign-out watcher, the blocked-link notice that hides itself after 8 seconds,
// and loads bounded at 60 seconds. Sign-in return addresses never load: they go to the sign-in
// flow. No second page is ever created for a new-window request. Interface thread only, except
// showBlockedLinkNotice().
class SupportSiteWebPage : public QObject {
  Q_OBJECT
 public:
  static constexpr int kNoticeDurationMs = 8000;
  static constexpr int kLoadTimeoutMs = 60000;

  ~SupportSiteWebPage() override;

  // The page the window's web view shows; it keeps history and state while the window's
  // content is rebuilt.
  QWebEnginePage* webPage() const { return m_page; }
  QString blockedLinkNoticeText() const { return m_noticeText; }
  std::optional<QString> blockedLinkNotice() const { return m_notice; }
  const SupportPageContext& context() const { return m_context; }

  // The page's address rule for a frame.
  virtual bool allowsNavigation(const QUrl& url, bool mainFrame) const = 0;

  // Any thread: shows the notice and (re)starts its 8 seconds.
  void showBlockedLinkNotice();
  void dismissBlockedLinkNotice();
  // Loads `url` in the page; a load still running after 60 seconds is stopped.
  void load(const QUrl& url);

 signals:
  void blockedLinkNoticeChanged();

 protected:
  SupportSiteWebPage(SupportPageContext context, const QString& storeID, QString noticeText, QObject* parent);

  // Replaces the page's own scripts (the message channel's stay): each runs at document
  // creation in the main world of the main frame, in the order given; from the next document on.
  void replaceScripts(const QList<QPair<QString, QString>>& scripts);
  // Registers the relays' handlers; `location` false: no "quilloraAccountLocation" handler.
  void registerHandlers(bool location);
  void handSignInReturn(const QUrl& url);
  virtual void navigationFinished(bool ok);

  SupportBlockedLinkRelay* m_blockedLinkRelay = nullptr;
  SupportAccountLocationRelay* m_locationRelay = nullptr;
  std::unique_ptr<SupportWebsiteSignOutWatcher> m_signOutWatcher;

 private:
  bool decideNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool mainFrame);
  void newWindowRequested(QWebEngineNewWindowRequest& request);
  void setNotice(const std::optional<QString>& notice);

  SupportPageContext m_context;
  QString m_noticeText;
  SupportPolicyWebEnginePage* m_page = nullptr;
  SupportPageMessaging* m_messaging = nullptr;
  std::optional<QString> m_notice;
  quint64 m_noticeGeneration = 0;
  quint64 m_loadGeneration = 0;
  bool m_loading = false;
};
