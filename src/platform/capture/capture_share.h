#pragma once

#include "platform/capture/shareable_content.h"

#include <QList>
#include <QString>

// The desktop's leave to record, asked once for all the streams of one recording, before they
// are built. On X11 every client may read the screen: nothing is asked and the displays come back
// as they were given. In a Wayland session only the desktop can read its pixels: its ScreenCast
// portal is asked once for every display of the recording (a region: its display) or for the
// windows the user picks in the desktop's own chooser; the desktop may show its chooser, or
// restore the choice it kept from the last time this target was recorded. Each target then comes
// back with the desktop's stream of it (sharedStream), which its capture stream reads.
//
// Blocking (the desktop may be asking the user): recording engines' own queues, never the
// interface thread.
namespace CaptureShare {

// Whether the windows to record are picked in the desktop's own chooser (a Wayland session, where
// our window picker cannot list the desktop's windows) rather than in our window picker.
bool desktopChoosesWindows();
// Whether a display's capture can leave windows out of its picture (the applications the settings
// exclude, and our own capture-excluded windows). On Wayland the desktop's picture is taken as it
// is: what it shows is recorded.
bool leavesWindowsOut();

// What our window pickers answer when the desktop's chooser picks instead (never an X window id:
// those keep the top three bits clear).
inline constexpr quint32 kWindowChosenByDesktop = 0xFFFFFFFFu;
// Whether `windowID` names a window the desktop gave (a share's own numbering, not an X id).
bool isDesktopWindow(quint32 windowID);

struct Request {
  QList<ShareableDisplay> displays;  // the displays to record
  enum class Windows { none, one, several } windows = Windows::none;  // or the desktop's chooser
  bool showsCursor = true;
  // Whether the recording follows the pointer from display to display (Active Display): its
  // streams then say where the pointer is (StreamPointer).
  bool followsPointer = false;
  int fps = 30;
};

struct Grant {
  // withdrawn: the user stopped before the desktop answered (withdrawPending); nothing to say.
  enum class Outcome { granted, refused, cancelled, noService, withdrawn, failed };
  Outcome outcome = Outcome::failed;
  QString reason;                  // a user's words when not granted
  QList<ShareableDisplay> displays;  // those the desktop shares, in the order asked
  QList<ShareableWindow> windows;    // the windows the desktop gave, their size as it shows them
  bool ok() const { return outcome == Outcome::granted; }
};

Grant request(const Request& request);

// Withdraws every request still waiting for the desktop (its chooser open): each closes its
// portal request and session at once and comes back withdrawn. Any thread; nothing when none waits.
void withdrawPending();
// Whether a request waits for the desktop now (its chooser open, as far as we know).
bool isPending();

}  // namespace CaptureShare
