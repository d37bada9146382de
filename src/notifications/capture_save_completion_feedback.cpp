#include "notifications/capture_save_completion_feedback.h"

#include "platform/desktop/file_manager_reveal.h"
#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

#include <QFileInfo>

CaptureSaveCompletionFeedback::CaptureSaveCompletionFeedback(RevealSetting revealSetting, Revealer revealer)
    : m_revealSetting(std::move(revealSetting)), m_revealer(std::move(revealer)) {}

CaptureSaveCompletionFeedback& CaptureSaveCompletionFeedback::shared() {
  static CaptureSaveCompletionFeedback feedback(
      [] { return AppSettings::shared().revealCaptureInFinder(); },
      [](const QStringList& paths) { FileManagerReveal::showItems(paths, {}, FileManagerReveal::Fallback::none); });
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
  if (m_revealer) m_revealer(existing);
}
