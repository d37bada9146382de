#include "recording/engine/core/recording_desktop_share.h"

#include "platform/capture/capture_share.h"
#include "platform/capture/x11_window_client_size.h"
#include "platform/foundation/log.h"

namespace RecordingDesktopShare {

namespace {

MobilityCoreError shareFailure(const CaptureShare::Grant& grant) {
  const QString reason = grant.reason.isEmpty() ? QStringLiteral("the desktop shared nothing") : grant.reason;
  if (grant.outcome == CaptureShare::Grant::Outcome::withdrawn)
    qlog(QStringLiteral("🎬 Recording: ") + reason);
  else if (grant.outcome == CaptureShare::Grant::Outcome::cancelled) {
    qlog(QStringLiteral("🎬 Recording: the user cancelled the desktop's chooser"));
    return MobilityCoreError::make(MobilityCoreError::Kind::cancelledByUser);
  } else
    qlog(QStringLiteral("❌ Recording: the desktop did not share the screen - ") + reason);
  return MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(reason));
}

}  // namespace

EngineResult<QList<ShareableDisplay>> shareDisplays(const QList<ShareableDisplay>& displays, bool showsCursor, int fps,
                                                    bool followsPointer) {
  CaptureShare::Request request;
  for (const ShareableDisplay& display : displays) {
    bool listed = false;
    for (const ShareableDisplay& already : request.displays) listed = listed || already.displayID == display.displayID;
    if (!listed) request.displays.append(display);
  }
  request.showsCursor = showsCursor;
  request.followsPointer = followsPointer;
  request.fps = fps;
  const CaptureShare::Grant grant = CaptureShare::request(request);
  if (!grant.ok() || grant.displays.isEmpty()) return shareFailure(grant);
  return grant.displays;
}

EngineResult<std::vector<ShareableWindow>> chooseWindows(bool several, bool showsCursor, int fps) {
  CaptureShare::Request request;
  request.windows = several ? CaptureShare::Request::Windows::several : CaptureShare::Request::Windows::one;
  request.showsCursor = showsCursor;
  request.fps = fps;
  const CaptureShare::Grant grant = CaptureShare::request(request);
  if (!grant.ok() || grant.windows.isEmpty()) return shareFailure(grant);
  qlog(QStringLiteral("✅ Recording: the desktop's chooser gave %1 window(s)").arg(grant.windows.size()));
  return std::vector<ShareableWindow>(grant.windows.begin(), grant.windows.end());
}

QSize windowCaptureSize(const ShareableWindow& window) {
  const QSize frame = window.frame.size().toSize();
  if (CaptureShare::isDesktopWindow(window.windowID)) return frame;
  return x11WindowClientSize(window.windowID).value_or(frame);
}

void forgetStream(std::optional<ShareableDisplay>& display) {
  if (display) display->sharedStream.reset();
}

void forgetStream(std::optional<ShareableWindow>& window) {
  if (window) window->sharedStream.reset();
}

}  // namespace RecordingDesktopShare
