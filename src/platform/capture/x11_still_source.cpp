#include "platform/capture/x11_still_source.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/still_capture_worker.h"
#include "platform/capture/xcb_still_capture.h"

#include <QSemaphore>

#include <memory>

namespace {

// Runs `work` on the capture worker and waits at most timeoutMs for it; a late result is dropped.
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

StillPicture X11StillSource::displayOn(XcbStillCapture& connection, quint32 displayID) {
  if (!connection.isConnected())
    return StillPicture::failed(StillFailure::Kind::failed, QStringLiteral("No connection to the X server"));
  std::optional<RandrMonitor> monitor;
  for (const RandrMonitor& candidate : connection.monitors()) {
    if (candidate.displayID == displayID) {
      monitor = candidate;
      break;
    }
  }
  if (!monitor) return StillPicture::failed(StillFailure::Kind::displayNotFound);
  QString problem;
  const QImage image =
      connection.grabScreenRect(monitor->geometry, true, CaptureExclusionRegistry::shared().windows(), &problem);
  if (image.isNull()) return StillPicture::failed(StillFailure::Kind::failed, problem);
  return {image, std::nullopt};
}

StillPicture X11StillSource::display(quint32 displayID, int timeoutMs) {
  return waitForWorker<StillPicture>(
      [displayID](XcbStillCapture& connection) { return displayOn(connection, displayID); }, timeoutMs,
      StillPicture::failed(StillFailure::Kind::timedOut));
}

StillPicture X11StillSource::window(quint32 windowID, int timeoutMs) {
  return waitForWorker<StillPicture>(
      [windowID](XcbStillCapture& connection) {
        QString problem;
        const QImage image = connection.grabWindow(windowID, &problem);
        if (image.isNull()) return StillPicture::failed(StillFailure::Kind::failed, problem);
        return StillPicture{image, std::nullopt};
      },
      timeoutMs, StillPicture::failed(StillFailure::Kind::timedOut));
}

void X11StillSource::prepareWindowStills() {
  StillCaptureWorker::shared().post([](XcbStillCapture& connection) { connection.prepareForWindowStills(); });
}

QList<StillPicture> X11StillSource::chosenWindows(bool, int) {
  // Our own window picker chooses on X11; there is no chooser of the desktop's to ask.
  return {StillPicture::failed(StillFailure::Kind::noService, QStringLiteral("the X server has no window chooser"))};
}
