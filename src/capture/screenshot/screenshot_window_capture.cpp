// Window and multi-window screenshots of the screenshot service.
#include "capture/screenshot/screenshot_manager.h"

#include "capture/screenshot/screenshot_flow_support.h"
#include "history/screenshot_file_extension.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QFileInfo>
#include <QPointer>
#include <memory>

using namespace ScreenshotFlow;

void ScreenshotManager::takeWindowScreenshot(bool includeShadow) { presentWindowPicker(includeShadow, false); }

void ScreenshotManager::takeMultiWindowScreenshot(bool includeShadow) { presentWindowPicker(includeShadow, true); }

void ScreenshotManager::presentWindowPicker(bool includeShadow, bool multiple) {
  if (isScreenshotBlocked()) {
    showScreenshotBlockedNotification();
    return;
  }
  // The desktop's own chooser, where it has one, takes the place of ours.
  if (m_env.captureChosenWindows) {
    captureChosenWindows(multiple);
    return;
  }
  // Windows are redirected while the user picks, so that whatever lies over the chosen window
  // (the picker included) is not in its still.
  if (m_env.prepareWindowCapture) m_env.prepareWindowCapture();
  QPointer<ScreenshotManager> weak(this);
  if (!m_env.windowPicker.present) {
    qlog(QStringLiteral("⚠️ Window screenshot: no window picker installed"));
    return;
  }
  m_env.windowPicker.present(includeShadow, multiple ? 10 : 0, multiple,
                             [weak, includeShadow, multiple](std::optional<QList<quint32>> ids) {
                               if (!weak) return;
                               if (multiple) weak->multiWindowScreenshotPickerCompletion(ids, includeShadow);
                               else weak->windowScreenshotPickerCompletion(ids, includeShadow);
                             });
}

void ScreenshotManager::windowScreenshotPickerCompletion(const std::optional<QList<quint32>>& windowIDs,
                                                         bool includeShadow) {
  if (!windowIDs || windowIDs->isEmpty()) return;
  captureWindowScreenshot(windowIDs->first(), includeShadow, std::nullopt, true);
}

void ScreenshotManager::multiWindowScreenshotPickerCompletion(const std::optional<QList<quint32>>& windowIDs,
                                                              bool includeShadow) {
  if (!windowIDs || windowIDs->isEmpty()) return;
  captureMultiWindowScreenshots(*windowIDs, includeShadow);
}

void ScreenshotManager::captureWindowScreenshot(quint32 windowID, bool includeShadow,
                                                const std::optional<QString>& baseName, bool feedback,
                                                std::function<void(std::optional<QString>)> done) {
  if (!baseName)
    SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("window windowID=") + QString::number(windowID) +
                                                       QStringLiteral(" shadow=") + yesNo(includeShadow));
  const QString folder = outputFolder();
  const QString base = baseName.value_or(QStringLiteral("Window Screenshot ") + timestamp());
  const QString filePath = destinationFor(folder, base + QLatin1Char('.') + screenshotFileExtension(formatName()));
  QPointer<ScreenshotManager> self(this);
  const ScreenshotEnvironment env = m_env;
  const StillInProgress inProgress = beginStill();
  runOffInterfaceThread([self, env, windowID, includeShadow, filePath, baseName, feedback, done, inProgress] {
    const std::optional<QImage> image = env.captureWindowImage(windowID, includeShadow);
    const bool captured = image && !image->isNull();
    std::optional<QString> written;
    int errorNumber = 0;
    if (captured) written = encodeFinalFormat(env, *image, filePath, QStringLiteral("window"), &errorNumber);
    const PendingSaves::Token listing = awaitingRecord(written);
    env.scheduler->async([self, windowID, captured, written, filePath, baseName, feedback, done, inProgress, errorNumber,
                          listing] {
      if (self) {
        self->finishWindowScreenshot(windowID, captured, written, filePath, baseName, feedback, done, errorNumber);
        return;
      }
      if (!baseName) SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("window capture flow exit"));
      if (done) done(std::nullopt);
    });
  });
}

void ScreenshotManager::finishWindowScreenshot(quint32 windowID, bool captured, const std::optional<QString>& written,
                                               const QString& filePath, const std::optional<QString>& baseName,
                                               bool feedback, const std::function<void(std::optional<QString>)>& done,
                                               int errorNumber) {
  const QString id = QString::number(windowID);
  std::optional<QString> result;
  if (letGoByTheQuit(QStringLiteral("window screenshot"))) {
    // Told as not saved by the quit already.
  } else if (!captured) {
    qlog(QStringLiteral("❌ Failed to capture window ") + id);
    entry(Level::error, QStringLiteral("window.capture.fail"), QStringLiteral("captureWindowImage returned nil"),
          QStringLiteral("windowID=") + id);
    if (feedback) notify(QStringLiteral("Screenshot Failed"), QStringLiteral("Failed to capture the selected window"));
  } else {
    if (written) ensureMaxQuality(*written);
    if (written && hasContent(*written)) {
      qlog(QStringLiteral("✅ Window screenshot saved: ") + QFileInfo(*written).fileName());
      entry(Level::info, QStringLiteral("window.save.ok"), QStringLiteral("Window screenshot saved"),
            *written + QLatin1Char('\n') + fileSizeDescription(*written));
      recordSavedScreenshot(*written, feedback);
      if (feedback) notify(QStringLiteral("Window Screenshot Captured"), QStringLiteral("Saved to ") + folderName());
      result = written;
    } else {
      qlog(QStringLiteral("❌ Window screenshot save failed or file missing on disk"));
      entry(Level::error, QStringLiteral("window.save.fail"), QStringLiteral("Save failed or verification failed"),
            filePath);
      if (feedback) notify(notSavedTitle(), written ? fileMissingBody() : writeFailedBody(errorNumber));
    }
  }
  if (!baseName) SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("window capture flow exit"));
  if (done) done(result);
}

namespace {

struct MultiWindowBatch {
  QList<quint32> windowIDs;
  bool includeShadow = false;
  QString stamp;
  QStringList saved;
  QStringList failedSlots;
  ScreenshotManager::StillInProgress inProgress;  // until the report for all of them
};

}  // namespace

void ScreenshotManager::captureMultiWindowScreenshots(const QList<quint32>& windowIDs, bool includeShadow) {
  if (windowIDs.isEmpty()) return;
  SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("multi-window count=") +
                                                     QString::number(windowIDs.size()) + QStringLiteral(" shadow=") +
                                                     yesNo(includeShadow));
  auto batch = std::make_shared<MultiWindowBatch>();
  batch->windowIDs = windowIDs;
  batch->includeShadow = includeShadow;
  batch->stamp = timestamp();
  batch->inProgress = beginStill();
  QPointer<ScreenshotManager> self(this);
  // One window after the other, each finishing on the main thread before the next starts. The
  // step holds itself only weakly; each window's completion keeps it alive until it is called.
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weakStep = step;
  *step = [self, batch, weakStep] {
    if (!self) return;
    const int n = int(batch->windowIDs.size());
    const int i = int(batch->saved.size() + batch->failedSlots.size()) + 1;
    if (i > n && letGoByTheQuit(QStringLiteral("set of window screenshots"))) {
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("multi-window capture flow exit"));
      return;
    }
    if (i > n) {
      const QString folder = self->folderName();
      if (!batch->saved.isEmpty()) {
        self->m_env.revealSavedFiles(batch->saved);
        if (!batch->failedSlots.isEmpty()) {
          self->notify(QStringLiteral("Multi-Window Screenshot Partially Saved"),
                       QStringLiteral("Saved %1 of %2 to %3. Failed slots: %4.")
                           .arg(batch->saved.size())
                           .arg(n)
                           .arg(folder, batch->failedSlots.join(QStringLiteral(", "))));
        } else if (batch->saved.size() == 1) {
          self->notify(QStringLiteral("Multi-Window Screenshot Captured"), QStringLiteral("Saved to ") + folder);
        } else {
          self->notify(QStringLiteral("Multi-Window Screenshot Captured"),
                       QStringLiteral("%1 window screenshots saved to %2").arg(batch->saved.size()).arg(folder));
        }
      } else {
        self->notify(QStringLiteral("Multi-Window Screenshot Failed"),
                     QStringLiteral("Could not save any of the selected windows."));
      }
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("multi-window capture flow exit"));
      return;
    }
    const QString base = QStringLiteral("Window Screenshot %1 of %2 ").arg(i).arg(n) + batch->stamp;
    std::shared_ptr<std::function<void()>> next = weakStep.lock();
    self->captureWindowScreenshot(batch->windowIDs[i - 1], batch->includeShadow, base, false,
                                  [batch, next, i](std::optional<QString> path) {
                                    if (path) batch->saved.append(*path);
                                    else batch->failedSlots.append(QString::number(i));
                                    if (next) (*next)();
                                  });
  };
  (*step)();
}
