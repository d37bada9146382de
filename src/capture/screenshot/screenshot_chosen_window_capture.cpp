// Window screenshots where the desktop chooses the windows itself (its own chooser, as the
// ScreenCast portal's window source on Wayland): one still per window chosen there, written like
// the window screenshots our own picker leads to.
#include "capture/screenshot/screenshot_manager.h"

#include "capture/screenshot/screenshot_flow_support.h"
#include "capture/screenshot/screenshot_image_helpers.h"
#include "history/screenshot_file_extension.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace ScreenshotFlow;

void ScreenshotManager::captureChosenWindows(bool multiple) {
  SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("window through the desktop's chooser multiple=") +
                                                     yesNo(multiple));
  const QString folder = outputFolder();
  const QString stamp = timestamp();
  const QString extension = screenshotFileExtension(formatName());
  QPointer<ScreenshotManager> self(this);
  const ScreenshotEnvironment env = m_env;
  // A quit waits for the desktop's answer and the files it leads to.
  const StillInProgress inProgress = beginStill();
  runOffInterfaceThread([self, env, multiple, folder, stamp, extension, inProgress] {
    const QList<DisplayStill> stills = env.captureChosenWindows(multiple);
    QList<std::optional<QString>> written;
    QList<int> errors;  // each failed write's errno, 0 when none was known
    QList<PendingSaves::Token> listing;
    const int n = int(stills.size());
    for (int i = 0; i < n; ++i) {
      errors.append(0);
      if (!stills[i].ok()) {
        written.append(std::nullopt);
        continue;
      }
      // The counter of a taken name is chosen as the file is moved into place: nothing is replaced.
      const QString base = n > 1 ? QStringLiteral("Window Screenshot %1 of %2 ").arg(i + 1).arg(n) + stamp
                                 : QStringLiteral("Window Screenshot ") + stamp;
      const QString path = QDir(folder).filePath(sanitizedScreenshotFileName(base + QLatin1Char('.') + extension));
      const QImage still = ScreenshotImageHelpers::windowStillForFormat(stills[i].image, extension);
      written.append(encodeFinalFormat(env, still, path, QStringLiteral("window"), &errors[i]));
      listing.append(awaitingRecord(written.last()));
    }
    env.scheduler->async([self, stills, written, errors, multiple, inProgress, listing] {
      if (self) self->finishChosenWindows(stills, written, errors, multiple);
      else SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("window capture flow exit"));
    });
  });
}

void ScreenshotManager::finishChosenWindows(const QList<DisplayStill>& stills,
                                            const QList<std::optional<QString>>& written, const QList<int>& errors,
                                            bool multiple) {
  if (letGoByTheQuit(QStringLiteral("window screenshot"))) {
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("window capture flow exit"));
    return;
  }
  QStringList saved;
  for (qsizetype i = 0; i < stills.size(); ++i) {
    if (stills[i].withdrawn) continue;
    if (!stills[i].ok()) {
      qlog(QStringLiteral("❌ Window screenshot through the desktop failed: ") + stills[i].error);
      entry(Level::error, QStringLiteral("window.capture.fail"), QStringLiteral("The desktop gave no window still"),
            stills[i].error);
      continue;
    }
    const std::optional<QString>& path = written.value(i);
    if (path && hasContent(*path)) {
      ensureMaxQuality(*path);
      qlog(QStringLiteral("✅ Window screenshot saved: ") + QFileInfo(*path).fileName());
      entry(Level::info, QStringLiteral("window.save.ok"), QStringLiteral("Window screenshot saved"),
            *path + QLatin1Char('\n') + fileSizeDescription(*path));
      recordSavedScreenshot(*path, false);
      saved.append(*path);
    } else {
      qlog(QStringLiteral("❌ Window screenshot save failed or file missing on disk"));
      entry(Level::error, QStringLiteral("window.save.fail"), QStringLiteral("Save failed or verification failed"));
    }
  }
  if (!saved.isEmpty()) {
    m_env.revealSavedFiles(saved);
    if (!multiple || saved.size() == 1)
      notify(multiple ? QStringLiteral("Multi-Window Screenshot Captured") : QStringLiteral("Window Screenshot Captured"),
             QStringLiteral("Saved to ") + folderName());
    else
      notify(QStringLiteral("Multi-Window Screenshot Captured"),
             QStringLiteral("%1 window screenshots saved to %2").arg(saved.size()).arg(folderName()));
  } else if (!stills.isEmpty() && stills.constFirst().withdrawn) {
    // A cancel, a quit or a newer request while the desktop's chooser was up.
    stillStopped(QStringLiteral("the window screenshot was stopped while the desktop's chooser was up"), true);
  } else {
    // Why there is no picture: the desktop's own answer when it gave one.
    const DisplayStill first = stills.value(0);
    const QString body = !first.notice.isEmpty() ? first.notice
                         : first.ok()            ? writeFailedBody(errors.value(0))
                                                 : QStringLiteral("Failed to capture the selected window");
    notify(first.ok() || !first.notice.isEmpty() ? notSavedTitle() : QStringLiteral("Screenshot Failed"), body);
  }
  SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("window capture flow exit"));
}
