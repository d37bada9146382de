#include "capture/screenshot/sck_still_capture.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/still_capture_worker.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/scheduler.h"

#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

SCKDisplayStillCaptureError makeError(SCKDisplayStillCaptureError::Kind kind, quint32 displayID, QString message = {}) {
  SCKDisplayStillCaptureError error;
  error.kind = kind;
  error.displayID = displayID;
  error.message = std::move(message);
  return error;
}

// Runs `work` on the capture worker and hands its result to `deliver` on the main thread, or
// `expired` when the worker has not answered in time; exactly one of the two runs.
template <typename Result>
void runOnWorker(std::function<Result(XcbStillCapture&)> work, std::function<void(const Result&)> deliver,
                 Result expired) {
  auto delivered = std::make_shared<std::atomic_bool>(false);
  auto once = [delivered, deliver](const Result& result) {
    if (!delivered->exchange(true)) deliver(result);
  };
  Scheduler::main().after(SCKDisplayStillCapture::kStillTimeoutMs, [once, expired] { once(expired); });
  StillCaptureWorker::shared().post([work, once](XcbStillCapture& connection) {
    Result result = work(connection);
    Scheduler::main().async([once, result] { once(result); });
  });
}

template <typename Result>
Result waitForWorker(std::function<Result(XcbStillCapture&)> work, int timeoutMs, Result expired) {
  struct State {
    QSemaphore ready;
    Result result;
  };
  auto state = std::make_shared<State>();
  StillCaptureWorker::shared().post([state, work](XcbStillCapture& connection) {
    state->result = work(connection);
    state->ready.release();
  });
  if (!state->ready.tryAcquire(1, timeoutMs)) return expired;
  return state->result;
}

}  // namespace

QString SCKDisplayStillCaptureError::description() const {
  switch (kind) {
    case Kind::displayNotFound:
      return QStringLiteral("Display ") + QString::number(displayID) + QStringLiteral(" not found in SCShareableContent");
    case Kind::noImageBuffer: return QStringLiteral("ScreenCaptureKit returned a sample buffer without an image buffer");
    case Kind::cgImageConversionFailed: return QStringLiteral("Could not convert pixel buffer to CGImage");
    case Kind::frameTimedOut:
      return QStringLiteral("Display ") + QString::number(displayID) + QStringLiteral(" gave no image in time");
    case Kind::captureFailed: return message;
  }
  return {};
}

QString SCKDisplayStillCaptureError::userDescription() const {
  switch (kind) {
    case Kind::displayNotFound: return QStringLiteral("the display is no longer connected");
    case Kind::frameTimedOut: return QStringLiteral("the display gave no picture in time");
    case Kind::noImageBuffer:
    case Kind::cgImageConversionFailed: return QStringLiteral("the display's picture could not be read");
    case Kind::captureFailed:
      return message.isEmpty() ? QStringLiteral("the screen could not be read") : message;
  }
  return {};
}

namespace StillCaptureSizing {

int evenPixelDimension(double value) {
  const long rounded = std::lround(value);
  if (rounded < 3) return 2;
  return static_cast<int>(rounded & ~1L);
}

std::optional<QSize> windowStillSize(const QSize& windowPixels, std::optional<int> maxPixelDimension) {
  const int w = windowPixels.width();
  const int h = windowPixels.height();
  if (w <= 0 || h <= 0) return std::nullopt;
  if (maxPixelDimension && *maxPixelDimension > 0) {
    const double m = *maxPixelDimension;
    const double s = std::min({1.0, m / std::max(1, w), m / std::max(1, h)});
    return QSize(evenPixelDimension(w * s), evenPixelDimension(h * s));
  }
  return QSize(evenPixelDimension(w), evenPixelDimension(h));
}

}  // namespace StillCaptureSizing

DisplayStillResult SCKDisplayStillCapture::captureOn(XcbStillCapture& connection, quint32 displayID) {
  DisplayStillResult result;
  if (!connection.isConnected()) {
    result.error = makeError(SCKDisplayStillCaptureError::Kind::captureFailed, displayID,
                             QStringLiteral("No connection to the X server"));
    return result;
  }
  std::optional<RandrMonitor> monitor;
  for (const RandrMonitor& candidate : connection.monitors()) {
    if (candidate.displayID == displayID) {
      monitor = candidate;
      break;
    }
  }
  if (!monitor) {
    result.error = makeError(SCKDisplayStillCaptureError::Kind::displayNotFound, displayID);
    return result;
  }
  const QSize size(StillCaptureSizing::evenPixelDimension(monitor->geometry.width()),
                   StillCaptureSizing::evenPixelDimension(monitor->geometry.height()));
  QString problem;
  const QImage image = connection.grabScreenRect(monitor->geometry, true, CaptureExclusionRegistry::shared().windows(), &problem);
  if (image.isNull()) {
    result.error = makeError(SCKDisplayStillCaptureError::Kind::captureFailed, displayID, problem);
    return result;
  }
  result.image = image.size() == size ? image : image.copy(QRect(QPoint(0, 0), size));
  return result;
}

void SCKDisplayStillCapture::captureCGImage(quint32 displayID, Completion completion) {
  DisplayStillResult expired;
  expired.error = makeError(SCKDisplayStillCaptureError::Kind::frameTimedOut, displayID);
  runOnWorker<DisplayStillResult>([displayID](XcbStillCapture& connection) { return captureOn(connection, displayID); },
                                  std::move(completion), expired);
}

DisplayStillResult SCKDisplayStillCapture::captureCGImageBlocking(quint32 displayID, int timeoutMs) {
  DisplayStillResult expired;
  expired.error = makeError(SCKDisplayStillCaptureError::Kind::frameTimedOut, displayID);
  return waitForWorker<DisplayStillResult>(
      [displayID](XcbStillCapture& connection) { return captureOn(connection, displayID); }, timeoutMs, expired);
}

std::optional<QImage> SCKWindowStillCapture::captureOn(XcbStillCapture& connection, quint32 windowID,
                                                       std::optional<int> maxPixelDimension) {
  const QImage image = connection.grabWindow(windowID);
  if (image.isNull()) return std::nullopt;
  const std::optional<QSize> size = StillCaptureSizing::windowStillSize(image.size(), maxPixelDimension);
  if (!size) return std::nullopt;
  if (*size == image.size()) return image;
  if (maxPixelDimension) return image.scaled(*size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.copy(QRect(QPoint(0, 0), *size));
}

void SCKWindowStillCapture::captureCGImage(quint32 windowID, std::optional<int> maxPixelDimension,
                                           Completion completion) {
  runOnWorker<std::optional<QImage>>(
      [windowID, maxPixelDimension](XcbStillCapture& connection) {
        return captureOn(connection, windowID, maxPixelDimension);
      },
      std::move(completion), std::nullopt);
}

std::optional<QImage> SCKWindowStillCapture::captureCGImageBlocking(quint32 windowID,
                                                                    std::optional<int> maxPixelDimension,
                                                                    int timeoutMs) {
  return waitForWorker<std::optional<QImage>>(
      [windowID, maxPixelDimension](XcbStillCapture& connection) {
        return captureOn(connection, windowID, maxPixelDimension);
      },
      timeoutMs, std::nullopt);
}

void SCKWindowStillCapture::prepareWindowCapture() {
  StillCaptureWorker::shared().post([](XcbStillCapture& connection) { connection.prepareForWindowStills(); });
}
