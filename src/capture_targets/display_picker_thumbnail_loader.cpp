#include "capture_targets/display_picker_thumbnail_loader.h"

#include "capture_targets/display_picker_result.h"
#include "capture_targets/picker_desktop_still.h"
#include "capture_targets/window_picker_thumbnail_loader.h"
#include "platform/capture/floating_toolkit_sck_exclusion.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/shareable_content.h"
#include "platform/capture/still_capture_worker.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/desktop/screen_capture_permission.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"
#include "settings/store/app_settings.h"

#include <QPointer>
#include <QThreadPool>
#include <memory>

namespace DisplayPickerSCKThumbnailCapture {

Inputs Inputs::current() {
  AppSettings& settings = AppSettings::shared();
  Inputs inputs;
  inputs.pickerPanelWindowNumber = DisplayPickerPanelSlot::pickerPanelWindowNumber();
  inputs.recordingEngine = settings.recordingEngine();
  inputs.excludedBundleIDs = settings.excludedAppsFromMobilityCoreRecording();
  inputs.excludeDock = settings.excludeDockFromRecording();
  inputs.excludeWallpaper = settings.excludeWallpaperFromRecording();
  inputs.excludeMenuBar = settings.excludeMenuBarFromRecording();
  return inputs;
}

namespace {

// The windows of the excluded applications: by process, or by window class for windows that
// name no process.
QList<quint32> thumbnailApplicationWindows(const ShareableContent& content, const QList<ShareableApplication>& applications) {
  QList<quint32> windows;
  for (const ShareableWindow& window : content.windows) {
    const qint32 pid = window.owningApplication ? window.owningApplication->processID : 0;
    for (const ShareableApplication& application : applications) {
      const bool byProcess = application.processID != 0 && pid == application.processID;
      const bool byClass = application.processID == 0 && pid == 0 && !application.windowClass.isEmpty() &&
                           window.windowClass == application.windowClass;
      if (byProcess || byClass) {
        windows << window.windowID;
        break;
      }
    }
  }
  return windows;
}

std::optional<QImage> thumbnailOf(XcbStillCapture& x, quint32 displayID, const Inputs& inputs) {
  const QString d = QString::number(displayID);
  QString error;
  const std::optional<ShareableContent> content = ShareableContent::fetchBlocking(ShareableContent::kDefaultTimeoutMs, &error);
  if (!content) {
    qlog(QStringLiteral("DisplayPickerSCKThumbnailCapture: shareable content failed display=") + d + QStringLiteral(": ") + error);
    return std::nullopt;
  }
  const ShareableDisplay* display = content->display(displayID);
  if (!display) {
    qlog(QStringLiteral("DisplayPickerSCKThumbnailCapture: display ") + d + QStringLiteral(" not found in SCShareableContent"));
    return std::nullopt;
  }
  const QString engineLabel = inputs.recordingEngine == QLatin1String("appcore") ? QStringLiteral("AppCore") : QStringLiteral("MobilityCore");
  const MobilityCoreWindowExclusionHelper::Settings exclusionSettings{inputs.excludeDock, inputs.excludeWallpaper,
                                                                     inputs.excludeMenuBar};
  const QList<ShareableDisplay> displays = content->displays;
  const MobilityCoreWindowExclusionHelper helper([exclusionSettings] { return exclusionSettings; }, [displays] { return displays; });
  const QList<ShareableApplication> applications = helper.buildExclusions(*content, inputs.excludedBundleIDs, engineLabel);

  QList<quint32> paintedOver = thumbnailApplicationWindows(*content, applications);
  const QList<quint32> toolWindows = FloatingToolkitSCKExclusion::excludedWindowIds(*content);
  paintedOver << toolWindows;
  if (inputs.pickerPanelWindowNumber && *inputs.pickerPanelWindowNumber != 0 &&
      !toolWindows.contains(*inputs.pickerPanelWindowNumber)) {
    if (content->window(*inputs.pickerPanelWindowNumber)) paintedOver << *inputs.pickerPanelWindowNumber;
    else
      qlog(QStringLiteral("DisplayPickerSCKThumbnailCapture: picker panel on screen but no SCWindow match (windowNumber=") +
           QString::number(*inputs.pickerPanelWindowNumber) + QLatin1Char(')'));
  }
  if (!paintedOver.isEmpty()) x.prepareForExclusions();
  const QImage image = x.grabScreenRect(display->frame, /*includeCursor*/ false, paintedOver, &error);
  if (image.isNull()) {
    qlog(QStringLiteral("DisplayPickerSCKThumbnailCapture: SCK thumbnail failed display=") + d + QStringLiteral(": ") + error);
    return std::nullopt;
  }
  if (auto smaller = WindowPickerThumbnailLoader::downscaled(image, kMaxPixels)) return *smaller;
  return image;
}

}  // namespace

void capture(quint32 displayID, const Inputs& inputs, Completion completion) {
  StillCaptureWorker::shared().post([displayID, inputs, completion](XcbStillCapture& x) {
    std::optional<QImage> image = thumbnailOf(x, displayID, inputs);
    Scheduler::main().async([completion, image] { completion(image); });
  });
}

void cutFromStill(const std::shared_ptr<PickerDesktopStill>& still, quint32 displayID, Completion completion) {
  QThreadPool::globalInstance()->start([still, displayID, completion] {
    const StillPicture picture = still->wait(StillSource::forSession().answerTimeoutMs());
    std::optional<QImage> image;
    if (picture.ok()) {
      for (const RandrMonitor& monitor : still->layout()) {
        if (monitor.displayID != displayID) continue;
        const QImage cut = PickerDesktopStill::cut(picture.image, monitor.geometry, kMaxPixels);
        if (!cut.isNull()) image = cut;
      }
      if (!image) qlog(QStringLiteral("DisplayPickerSCKThumbnailCapture: the desktop still does not show display ") + QString::number(displayID));
    }
    Scheduler::main().async([completion, image] { completion(image); });
  });
}

}  // namespace DisplayPickerSCKThumbnailCapture

namespace {

DisplayPickerThumbnailLoader::Capturer sessionCapturer() {
  if (std::shared_ptr<PickerDesktopStill> still = DisplayPickerPanelSlot::openingStill()) {
    return [still](quint32 displayID, DisplayPickerSCKThumbnailCapture::Completion done) {
      DisplayPickerSCKThumbnailCapture::cutFromStill(still, displayID, std::move(done));
    };
  }
  return [](quint32 displayID, DisplayPickerSCKThumbnailCapture::Completion done) {
    DisplayPickerSCKThumbnailCapture::capture(displayID, DisplayPickerSCKThumbnailCapture::Inputs::current(), std::move(done));
  };
}

}  // namespace

DisplayPickerThumbnailLoader::DisplayPickerThumbnailLoader(QObject* parent)
    : DisplayPickerThumbnailLoader(sessionCapturer(), Scheduler::main(), parent) {
  // The still's answer may wait for the user's: a thumbnail that waits for it is not stalled.
  if (std::shared_ptr<PickerDesktopStill> still = DisplayPickerPanelSlot::openingStill()) {
    m_captureTimeoutMs = StillSource::forSession().answerTimeoutMs() + kCaptureTimeoutMs;
    setDesktopStill(std::move(still));
  }
}

DisplayPickerThumbnailLoader::DisplayPickerThumbnailLoader(Capturer capturer, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_capturer(std::move(capturer)), m_scheduler(scheduler) {}

std::optional<QImage> DisplayPickerThumbnailLoader::thumbnail(quint32 displayID) const {
  if (auto it = m_thumbnails.constFind(displayID); it != m_thumbnails.constEnd()) return *it;
  if (auto it = m_staleDisplayThumbnails.constFind(displayID); it != m_staleDisplayThumbnails.constEnd()) return *it;
  return std::nullopt;
}

bool DisplayPickerThumbnailLoader::isLoading(quint32 displayID) const {
  if (thumbnail(displayID)) return false;
  if (m_inFlight == displayID) return true;
  for (const PendingRequest& r : m_pendingQueue)
    if (r.displayID == displayID) return true;
  return false;
}

void DisplayPickerThumbnailLoader::request(quint32 displayID, bool isRetry) {
  if (m_thumbnails.contains(displayID) || m_inFlight == displayID) return;
  for (const PendingRequest& r : m_pendingQueue)
    if (r.displayID == displayID) return;
  if (isRetry) m_pendingQueue.prepend({displayID, true});
  else m_pendingQueue.append({displayID, false});
  emit changed();
  serve();
}

QString DisplayPickerThumbnailLoader::failureNotice(quint32 displayID) const {
  if (!m_still || !m_failedDisplayIDs.contains(displayID)) return {};
  return m_still->failureNotice().value_or(QString());
}

void DisplayPickerThumbnailLoader::refresh(const QList<quint32>& displayIDs, bool askDesktopAgain) {
  if (askDesktopAgain && m_still) m_still->askAgain();
  for (const quint32 id : displayIDs)
    if (auto it = m_thumbnails.constFind(id); it != m_thumbnails.constEnd()) m_staleDisplayThumbnails.insert(id, *it);
  for (const quint32 id : displayIDs) {
    m_thumbnails.remove(id);
    m_failedDisplayIDs.remove(id);
    m_pendingQueue.removeIf([id](const PendingRequest& r) { return r.displayID == id; });
  }
  for (const quint32 id : displayIDs) request(id, false);
  emit changed();
}

void DisplayPickerThumbnailLoader::serve() {
  if (m_isProcessing || m_pendingQueue.isEmpty()) return;
  const PendingRequest next = m_pendingQueue.takeFirst();
  m_isProcessing = true;
  m_inFlight = next.displayID;
  const quint64 attempt = ++m_attempt;
  const qint64 generation = m_generation;
  QPointer<DisplayPickerThumbnailLoader> self(this);
  // A capture that never answers (a grabbed or hung X server) must not hold the queue.
  m_scheduler.after(m_captureTimeoutMs, [self, attempt, next, generation] {
    if (self) self->finish(attempt, next.displayID, std::nullopt, generation, next.isRetry);
  }, this);
  m_capturer(next.displayID, [self, attempt, next, generation](std::optional<QImage> image) {
    if (self) self->finish(attempt, next.displayID, std::move(image), generation, next.isRetry);
  });
}

void DisplayPickerThumbnailLoader::finish(quint64 attempt, quint32 displayID, std::optional<QImage> image,
                                          qint64 generation, bool isRetry) {
  if (attempt != m_attempt || !m_isProcessing) return;  // already answered (or timed out)
  m_inFlight.reset();
  m_isProcessing = false;
  if (generation != m_generation) {
    serve();
    return;
  }
  const QString d = QString::number(displayID);
  if (image && !image->isNull()) {
    m_failedDisplayIDs.remove(displayID);
    m_thumbnails.insert(displayID, *image);
    m_staleDisplayThumbnails.remove(displayID);
    qlog(QStringLiteral("DisplayPickerThumbnailLoader: thumbnail ok display=") + d);
  } else if (!isRetry) {
    qlog(QStringLiteral("DisplayPickerThumbnailLoader: thumbnail retry scheduled display=") + d);
    QPointer<DisplayPickerThumbnailLoader> self(this);
    m_scheduler.after(kRetryDelayMs, [self, displayID, generation] {
      if (self && self->m_generation == generation) self->request(displayID, true);
    }, this);
  } else {
    m_failedDisplayIDs.insert(displayID);
    qlog(QStringLiteral("DisplayPickerThumbnailLoader: thumbnail failed display=") + d + QStringLiteral(" permission=") +
         (ScreenCapturePermission::current().preflight() ? QStringLiteral("true") : QStringLiteral("false")));
  }
  emit changed();
  serve();
}
