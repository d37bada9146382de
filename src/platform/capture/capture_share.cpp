#include "platform/capture/capture_share.h"

#include "platform/capture/portal/portal_capture_share.h"
#include "platform/desktop/desktop_session.h"

namespace CaptureShare {

namespace {
// A share's windows are numbered from here: far above any X id (29 bits), below the sentinel.
constexpr quint32 kDesktopWindowBase = 0xF0000000u;
}  // namespace

bool desktopChoosesWindows() { return DesktopSession::isWayland(); }

bool leavesWindowsOut() { return !DesktopSession::isWayland(); }

bool isDesktopWindow(quint32 windowID) { return windowID >= kDesktopWindowBase; }

Grant request(const Request& request) {
  if (DesktopSession::isWayland()) return PortalCaptureShare::request(request, kDesktopWindowBase);
  Grant grant;
  if (request.windows != Request::Windows::none) {
    grant.outcome = Grant::Outcome::noService;
    grant.reason = QStringLiteral("this desktop has no window chooser of its own");
    return grant;
  }
  grant.outcome = Grant::Outcome::granted;
  grant.displays = request.displays;
  return grant;
}

void withdrawPending() {
  if (DesktopSession::isWayland()) PortalCaptureShare::withdrawPending();
}

bool isPending() { return DesktopSession::isWayland() && PortalCaptureShare::isPending(); }

}  // namespace CaptureShare
