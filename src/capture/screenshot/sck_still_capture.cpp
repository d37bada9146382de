#include "capture/screenshot/sck_still_capture.h"

#include "capture/screenshot/desktop_capture_notice.h"
#include "platform/capture/still_source.h"
#include "platform/capture/x11_still_source.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/scheduler.h"

#include <QThreadPool>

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

int boundFor(int timeoutMs) { return timeoutMs >= 0 ? timeoutMs : StillSource::forSession().answerTimeoutMs(); }

// Runs the blocking `work` on a pool thread and hands its result to `deliver` on the main thread,
// or `expired` when it has not answered within `timeoutMs`; exactly one of the two runs.
template <typename Result>
void deliverOnMain(std::function<Result()> work, std::function<void(const Result&)> deliver, Result expired,
                   int timeoutMs) {
  auto delivered = std::make_shared<std::atomic_bool>(false);
  auto once = [delivered, deliver](const Result& result) {
    if (!delivered->exchange(true)) deliver(result);
  };
  // The bound runs again while the desktop asks the user something first.
  auto expire = std::make_shared<std::function<void()>>();
  *expire = [once, expired, delivered, timeoutMs, weakExpire = std::weak_ptr<std::function<void()>>(expire)] {
    if (*delivered) return;
    if (StillSource::forSession().isAskingUser()) {
      if (const auto again = weakExpire.lock()) Scheduler::main().after(timeoutMs, [again] { (*again)(); });
      return;
    }
    once(expired);
  };
  Scheduler::main().after(timeoutMs, [expire] { (*expire)(); });
  QThreadPool::globalInstance()->start([work, once] {
    Result result = work();
    Scheduler::main().async([once, result] { once(result); });
  });
}

DisplayStillResult displayResultOf(const StillPicture& picture, quint32 displayID) {
  DisplayStillResult result;
  if (picture.failure) {
    using Kind = SCKDisplayStillCaptureError::Kind;
    Kind kind = Kind::captureFailed;
    switch (picture.failure->kind) {
      case StillFailure::Kind::displayNotFound: kind = Kind::displayNotFound; break;
      case StillFailure::Kind::timedOut: kind = Kind::frameTimedOut; break;
      case StillFailure::Kind::unanswered: kind = Kind::desktopDidNotAnswer; break;
      case StillFailure::Kind::refused: kind = Kind::refusedByDesktop; break;
      case StillFailure::Kind::cancelled: kind = Kind::cancelledByUser; break;
      case StillFailure::Kind::withdrawn: kind = Kind::withdrawn; break;
      case StillFailure::Kind::noService: kind = Kind::noCaptureService; break;
      case StillFailure::Kind::chooserLeftOpen:
      case StillFailure::Kind::failed: kind = Kind::captureFailed; break;
    }
    result.error = makeError(kind, displayID, picture.failure->message);
    result.error->reason = picture.failure->reason;
    result.error->whileAsking = picture.failure->whileAsking;
    return result;
  }
  if (picture.image.isNull()) {
    result.error = makeError(SCKDisplayStillCaptureError::Kind::noImageBuffer, displayID);
    return result;
  }
  const QSize size(StillCaptureSizing::evenPixelDimension(picture.image.width()),
                   StillCaptureSizing::evenPixelDimension(picture.image.height()));
  result.image = picture.image.size() == size ? picture.image : picture.image.copy(QRect(QPoint(0, 0), size));
  return result;
}

std::optional<QImage> sizedWindowStill(const QImage& image, std::optional<int> maxPixelDimension) {
  if (image.isNull()) return std::nullopt;
  const std::optional<QSize> size = StillCaptureSizing::windowStillSize(image.size(), maxPixelDimension);
  if (!size) return std::nullopt;
  if (*size == image.size()) return image;
  if (maxPixelDimension) return image.scaled(*size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.copy(QRect(QPoint(0, 0), *size));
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
    case Kind::refusedByDesktop: return QStringLiteral("The desktop refused the screenshot (") + message + QLatin1Char(')');
    case Kind::cancelledByUser: return QStringLiteral("The screenshot was cancelled in the desktop's dialog (") + message + QLatin1Char(')');
    case Kind::noCaptureService: return QStringLiteral("No screenshot service on this desktop (") + message + QLatin1Char(')');
    case Kind::desktopDidNotAnswer: return QStringLiteral("The desktop did not answer the screenshot request (") + message + QLatin1Char(')');
    case Kind::withdrawn: return QStringLiteral("The screenshot was stopped before the desktop answered (") + message + QLatin1Char(')');
  }
  return {};
}

QString SCKDisplayStillCaptureError::notice() const {
  switch (kind) {
    case Kind::refusedByDesktop: return DesktopCaptureNotice::refused();
    case Kind::cancelledByUser: return DesktopCaptureNotice::cancelled();
    case Kind::noCaptureService: return DesktopCaptureNotice::noService();
    default: return {};
  }
}

QString SCKDisplayStillCaptureError::userDescription() const {
  switch (kind) {
    case Kind::displayNotFound: return QStringLiteral("the display is no longer connected");
    case Kind::frameTimedOut: return QStringLiteral("the display gave no picture in time");
    case Kind::noImageBuffer:
    case Kind::cgImageConversionFailed: return QStringLiteral("the display's picture could not be read");
    case Kind::captureFailed:
      if (!reason.isEmpty()) return reason;
      return message.isEmpty() ? QStringLiteral("the screen could not be read") : message;
    case Kind::refusedByDesktop: return QStringLiteral("the desktop did not allow the screenshot");
    case Kind::cancelledByUser: return QStringLiteral("the screenshot was cancelled");
    case Kind::noCaptureService: return QStringLiteral("this desktop offers no screenshot service");
    case Kind::desktopDidNotAnswer: return QStringLiteral("the desktop did not answer in time");
    case Kind::withdrawn: return QStringLiteral("the screenshot was stopped");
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
  return displayResultOf(X11StillSource::displayOn(connection, displayID), displayID);
}

void SCKDisplayStillCapture::captureCGImage(quint32 displayID, Completion completion) {
  DisplayStillResult expired;
  expired.error = makeError(SCKDisplayStillCaptureError::Kind::frameTimedOut, displayID);
  const int bound = boundFor(-1);
  deliverOnMain<DisplayStillResult>([displayID, bound] { return captureCGImageBlocking(displayID, bound); },
                                    std::move(completion), expired, bound);
}

DisplayStillResult SCKDisplayStillCapture::captureCGImageBlocking(quint32 displayID, int timeoutMs) {
  return displayResultOf(StillSource::forSession().display(displayID, boundFor(timeoutMs)), displayID);
}

std::optional<QImage> SCKWindowStillCapture::captureOn(XcbStillCapture& connection, quint32 windowID,
                                                       std::optional<int> maxPixelDimension) {
  return sizedWindowStill(connection.grabWindow(windowID), maxPixelDimension);
}

void SCKWindowStillCapture::captureCGImage(quint32 windowID, std::optional<int> maxPixelDimension,
                                           Completion completion) {
  const int bound = boundFor(-1);
  deliverOnMain<std::optional<QImage>>(
      [windowID, maxPixelDimension, bound] { return captureCGImageBlocking(windowID, maxPixelDimension, bound); },
      std::move(completion), std::nullopt, bound);
}

std::optional<QImage> SCKWindowStillCapture::captureCGImageBlocking(quint32 windowID,
                                                                    std::optional<int> maxPixelDimension,
                                                                    int timeoutMs) {
  const StillPicture picture = StillSource::forSession().window(windowID, boundFor(timeoutMs));
  if (!picture.ok()) return std::nullopt;
  return sizedWindowStill(picture.image, maxPixelDimension);
}

void SCKWindowStillCapture::prepareWindowCapture() { StillSource::forSession().prepareWindowStills(); }
