#pragma once

#include "platform/capture/capture_share.h"
#include "platform/capture/portal/portal_screen_cast.h"

#include <limits>

class ScreenCastRestoreTokens;

// CaptureShare on a Wayland desktop: one ScreenCast session for the request (monitors, several
// when several displays are recorded, or windows from the desktop's chooser), kept until the
// desktop revokes it (persist_mode 2) with its restore token in the settings per target, and a
// DesktopShareStream per stream the desktop started, each with its first picture in hand.
namespace PortalCaptureShare {

// The most a request waits for a desktop that shows no dialog (its session, the choice of sources,
// a Start with a kept choice), and then for the first picture of each stream. A Start that shows
// the desktop's chooser has no clock: the user's answer, a stop or a quit ends it.
constexpr int kAnswerTimeoutMs = 60000;
constexpr int kChooserTimeoutMs = std::numeric_limits<int>::max();
constexpr int kFirstPictureTimeoutMs = 10000;

CaptureShare::Grant request(const CaptureShare::Request& request, quint32 firstWindowID);
CaptureShare::Grant request(const CaptureShare::Request& request, quint32 firstWindowID,
                            ScreenCastRestoreTokens& tokens);

// Every request still waiting for the desktop returns withdrawn, its portal request and session
// closed.
void withdrawPending();
// Whether a request waits for the desktop now, not yet withdrawn.
bool isPending();

// The restore token's target for a request: "monitor:" and the displays' names, or "window" /
// "windows".
QString tokenTarget(const CaptureShare::Request& request);

// Which of the portal's streams shows each display: the one at the display's place on the
// desktop; without positions (a portal that gives none), a lone stream of the lone display's
// size. -1 where none does.
QList<int> matchDisplays(const QList<ShareableDisplay>& displays, const QList<PortalScreenCast::Stream>& streams);

// The cursor mode to ask for among those offered. The desktop's own drawing wherever the pointer
// is to be seen: GNOME's compositor, asked for the metadata, sends a display's pictures late and
// leaves some out altogether on a busy machine (a tenth of a movie's changes at times, measured
// with GNOME 43), which it never does with the pointer drawn in. The metadata, drawn in by us
// when it is to be seen, only where the pointer's position is needed (a recording that follows
// it) or where the desktop cannot draw it. None otherwise.
uint cursorModeFor(uint available, bool showsCursor, bool followsPointer);

}  // namespace PortalCaptureShare
