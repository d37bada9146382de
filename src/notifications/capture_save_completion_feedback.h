#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

// After a save, shows what was just written in the file manager, for every saver alike, when
// the user keeps "reveal capture" on. Interface thread only.
class CaptureSaveCompletionFeedback {
 public:
  using RevealSetting = std::function<bool()>;
  // Shows the paths, then says whether anything showed them.
  using Revealer = std::function<void(const QStringList& existingPaths, std::function<void(bool shown)> done)>;
  using Teller = std::function<void(const QString& title, const QString& body)>;

  // `tell`: how a reveal that nothing answered is said (once, until one is answered again).
  CaptureSaveCompletionFeedback(RevealSetting revealSetting, Revealer revealer, Teller tell = {});
  static CaptureSaveCompletionFeedback& shared();

  // The files of one save, in the saver's order: those that still exist are revealed together.
  static void revealSavedFiles(const QList<QUrl>& urls) { shared().reveal(urls); }
  void reveal(const QList<QUrl>& urls) const;

 private:
  RevealSetting m_revealSetting;
  Revealer m_revealer;
  Teller m_tell;
  std::shared_ptr<bool> m_failureTold = std::make_shared<bool>(false);
};
