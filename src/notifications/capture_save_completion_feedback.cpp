#include "notifications/capture_save_completion_feedback.h"

#include "notifications/notification_helper.h"
#include "platform/desktop/file_manager_reveal.h"
#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

CaptureSaveCompletionFeedback::CaptureSaveCompletionFeedback(RevealSetting revealSetting, Revealer revealer, Teller tell)
    : m_revealSetting(std::move(revealSetting)), m_revealer(std::move(revealer)), m_tell(std::move(tell)) {}

CaptureSaveCompletionFeedback& CaptureSaveCompletionFeedback::shared() {
  static CaptureSaveCompletionFeedback feedback(
      [] { return AppSettings::shared().revealCaptureInFinder(); },
      [](const QStringList& paths, std::function<void(bool)> done) {
        FileManagerReveal::showItems(
            paths, [done](FileManagerReveal::Outcome outcome) { done(outcome != FileManagerReveal::Outcome::failed); },
            FileManagerReveal::Fallback::none);
      },
      [](const QString& title, const QString& body) { NotificationHelper::shared().showNotification(title, body, true); });
  return feedback;
}

void CaptureSaveCompletionFeedback::reveal(const QList<QUrl>& urls) const {
  if (m_revealSetting && !m_revealSetting()) return;
  QStringList existing;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (QFileInfo::exists(path)) existing.append(path);
  }
  if (existing.isEmpty()) {
    qlog(QStringLiteral("⚠️ CaptureSaveCompletionFeedback: Skipping Finder reveal — saved file not found on disk"));
    return;
  }
  if (!m_revealer) return;
  const std::shared_ptr<bool> told = m_failureTold;
  const Teller tell = m_tell;
  const QString first = existing.first();
  m_revealer(existing, [told, tell, first](bool shown) {
    // The setting asks for each capture to be shown: one that nothing shows is said once, not at
    // every save, until the file manager answers again.
    if (shown) {
      *told = false;
      return;
    }
    qlog(QStringLiteral("⚠️ CaptureSaveCompletionFeedback: no file manager showed ") + first);
    // An answer that comes while the application is being torn down has no one left to tell, and
    // the notice's own machinery (its log, its thread pool) may already be gone.
    if (*told || !tell || !QCoreApplication::instance() || QCoreApplication::closingDown()) return;
    *told = true;
    const QFileInfo file(first);
    tell(QStringLiteral("Cannot Show the Capture"),
         QStringLiteral("No file manager could show %1. It was saved in %2.")
             .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
  });
}
