#pragma once

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

// The Wayland kind of the test session (scripts/test-session --wayland) as tests reach it: mutter's
// own frames for reference, the portal backend that stands in for the desktop's dialogs, and
// native Wayland windows of a known colour.
namespace WaylandSession {

// One frame of a monitor ("Meta-0", "Meta-1") or, with an empty name, of the whole desktop, as
// mutter's screen-cast API gives it through GStreamer (scripts/mutter_frames.py): a path that
// shares nothing with the application's capture code. Null when none came.
QImage mutterFrame(const QString& monitor = {});

// The compositor's own frame of one output or, with an empty name, of the whole desktop, from
// whichever compositor this session runs: KWin's (KdeDesktop::kwinFrame) in KDE's session, mutter's
// (or GNOME Shell's) in the others.
QImage desktopFrame(const QString& output = {});
// The compositor's names of the session's two outputs, left to right: "Meta-0", "Meta-1", or
// KWin's "Virtual-0", "Virtual-1".
QStringList outputNames();

// The files in HOME's Pictures folder now (where the desktops' screenshot services write), each
// name with the SHA-256 of its bytes.
QMap<QString, QByteArray> picturesFolderNow();

// The fraction of pixels whose channels differ by more than `tolerance` (1 when the sizes differ).
double differingFraction(const QImage& a, const QImage& b, int tolerance = 2);

// The smallest rectangle holding every pixel within `tolerance` of `colour` (empty when none).
QRect boundsOfColour(const QImage& image, QColor colour, int tolerance = 2);

// The mean grey of `area` (sampled every fourth pixel each way); 0 for an empty area.
double meanBrightness(const QImage& image, const QRect& area);

// Whether every pixel of `area` is within `tolerance` of `colour`.
bool isSolid(const QImage& image, const QRect& area, QColor colour, int tolerance = 2);

// The frame counters (platform/testing/frame_counter_band.h) a movie shows, one per decoded frame
// of its first video track (the movie's own frames, none repeated where its time skips ticks),
// read from the band whose top left is `band` in the movie's pixels:
// the values read, and how many frames showed no readable band.
struct MovieCounters {
  bool decoded = false;  // ffmpeg read the whole movie without an error
  QString errors;
  QList<quint32> counters;
  int unreadable = 0;
  int frames = 0;
};
MovieCounters movieCounters(const QString& path, QPoint band);

// One decoded frame of a movie's first video track at `seconds` (null when none).
QImage movieFrame(const QString& path, double seconds);

}  // namespace WaylandSession

// The session's portal backend (scripts/mock_portal_backend.py), steered on the bus.
namespace TestPortalBackend {

// portal: "screenshot", "screencast", "globalshortcuts" or "all"; answer: "approve", "refuse" or
// "cancel".
bool setAnswer(const QString& portal, const QString& answer);
bool setMonitor(const QString& connector);
// What the user picks in the desktop's colour picker (PickColor) next.
bool setPickedColour(QColor colour);
// Ends every running screen cast as the desktop's "Stop sharing" does.
bool stopSharing();
// Every request it answered, oldest first (see the script for the fields).
QJsonArray calls();
bool clearCalls();
// Takes (or gives up) the bus name of GNOME's backend, whose portal crashes when a request or
// session is closed while its dialog is up; and answers every held Start as the user would
// ("approve", "cancel", "refuse").
bool actAsGnome(bool acting);
bool answerHeld(const QString& answer);
// The desktop's global shortcuts: fires one as if its keys were pressed (false when no session
// bound it); the trigger the next binds give a shortcut ("" for none).
bool activateShortcut(const QString& id);
bool setShortcutTrigger(const QString& id, const QString& trigger);
// What the next binds answer: "triggers" (the default), "without-triggers" (the shortcuts without
// their keys, as KDE's does while its own window asks the user) or "empty" (none named).
bool setBindAnswer(const QString& kind);
// How the desktop treats shortcuts: "standard" (the default: BindShortcuts binds them) or
// "kde-5.27" (CreateSession binds those it is given and answers them; BindShortcuts binds nothing
// and opens KDE's Shortcuts settings, recorded in its call's "opened").
bool setShortcutsDesktop(const QString& kind);
// The user confirmed the shortcuts in the desktop's own window: ShortcutsChanged gives them keys.
bool confirmShortcuts();
// What the newest BindShortcuts call asked for: each id with its preferred trigger (empty when
// there was none).
QMap<QString, QString> lastBoundShortcuts();

}  // namespace TestPortalBackend

// GNOME's own desktop (scripts/test-session --wayland --desktop gnome): the shell with GNOME's
// portal backends, whose dialogs tests answer with input sent through the compositor's
// remote-desktop API (scripts/gnome_remote_input.py).
namespace GnomeDesktop {

// Whether this session is GNOME's (QUILLORA_TEST_DESKTOP=gnome).
bool isRunning();
// The screenshot permission as the user's earlier "Allow" leaves it in the permission store
// (allow), or as none was ever given (the next still asks).
bool setScreenshotsAllowed(bool allow);
// Input through the compositor: keys by X keysym name ("Escape", "Return"), a left click at a
// point in desktop pixels.
bool pressKeys(const QStringList& keys);
bool click(QPoint at);
// Whether the screen-share chooser is on the desktop now (its Share button, as mutter's own
// frame shows it).
bool chooserIsShown();
// Waits (bounded) for the chooser, picks its row-th entry (0: the first) and shares it.
bool shareInChooser(int row = 0, int timeoutMs = 20000);
// The process of GNOME's portal backend now (0: none owns its name). The session's bus starts it
// when the portal first needs it.
qint64 portalBackendPid();
// Puts up the shell's "Allow Applications to Take Screenshots?" for an asker that is gone at once
// (as a copy killed while it asked): the shell keeps it up, refuses any other access dialog while
// it is, and an answer to it reaches nobody.
bool leaveAccessDialogOfAGoneAsker();

}  // namespace GnomeDesktop

// KDE Plasma's compositor and portal (scripts/test-session --wayland --desktop kde): KWin with KDE's
// portal backend, whose dialogs no input reaches here.
namespace KdeDesktop {

// Whether this session is KDE's (QUILLORA_TEST_DESKTOP=kde).
bool isRunning();
// KWin's own picture of one output ("Virtual-0" at the origin, "Virtual-1" right of it) or, with an
// empty name, of the whole workspace, through org.kde.KWin.ScreenShot2, without the pointer (which
// KDE's portal draws into its stills): a path that shares nothing with the application's capture
// code. Null when none came.
QImage kwinFrame(const QString& output = {});

// KDE's shortcut service (org.kde.kglobalaccel, KWin's): the unique names of the components it
// keeps, and one component's actions, each with the keys it holds now ("Meta+Shift+3"; none when
// it holds none). Empty when the component is not there.
QStringList shortcutComponents();
QMap<QString, QStringList> componentShortcuts(const QString& component);
// Runs a component's action as its keys would (false when the service refused).
bool invokeShortcut(const QString& component, const QString& action);
// Every key the components other than `component` hold now ("Meta+." for the Emoji Selector of
// Plasma's own applets, "Meta+D" for KWin's Show Desktop): keys KDE gives no other shortcut.
QStringList keysOfOtherComponents(const QString& component);

// The windows KWin manages now, each as "resource class\tcaption\tpid\tKWin's id of it", read by
// a KWin script (org.kde.KWin /Scripting) whose output KWin writes to its log. Empty when the
// script gave none in time, as when KWin manages no window.
QStringList windows();
// KWin's ids of the windows of KDE's portal backend on the desktop now: its screen-share choosers
// (one for each request it has up; each a new id).
QStringList choosers();
// The process of KDE's portal backend now (0: none owns its name). The session's bus starts it
// when the portal first needs it.
qint64 portalBackendPid();

}  // namespace KdeDesktop

// Every request a program sends the portal front end for one method while this lives
// ("org.freedesktop.portal.Screenshot", "Screenshot"), read off the session bus by dbus-monitor:
// what an application asked of the desktop, whichever backend answers.
class PortalRequestWatch {
 public:
  PortalRequestWatch(const QString& interface, const QString& method);
  ~PortalRequestWatch();
  PortalRequestWatch(const PortalRequestWatch&) = delete;
  PortalRequestWatch& operator=(const PortalRequestWatch&) = delete;
  int count();

 private:
  QProcess m_process;
  QString m_method;
  QByteArray m_seen;
};

// The notices programs send while this lives, read off the session bus by dbus-monitor: on
// GNOME's desktop its own notification daemon serves them, which keeps no record of them.
class NotificationWatch {
 public:
  NotificationWatch();
  ~NotificationWatch();
  NotificationWatch(const NotificationWatch&) = delete;
  NotificationWatch& operator=(const NotificationWatch&) = delete;
  // The notices sent so far, as "title\nbody", in order.
  QStringList notices();
  // How many of them were taken back (CloseNotification) so far.
  int closed();
  // The bodies of those with this title.
  QStringList bodiesTitled(const QString& title);

 private:
  QProcess m_process;
  QByteArray m_seen;
};

// A small GTK window of one colour (scripts/gtk_colour_window.py) on GDK_BACKEND=wayland, with the
// client-side decoration and shadow GTK draws on GNOME; terminated by its PID when this goes.
class GtkColourWindow {
 public:
  GtkColourWindow(QColor colour, const QSize& size, const QString& title);
  ~GtkColourWindow();
  GtkColourWindow(const GtkColourWindow&) = delete;
  GtkColourWindow& operator=(const GtkColourWindow&) = delete;
  // Waits (bounded) until the compositor's frames show its colour at its size; where it is then.
  QRect waitUntilShown(int timeoutMs = 20000);
  QColor colour() const { return m_colour; }

 private:
  QProcess m_process;
  QColor m_colour;
  QSize m_size;
};

// The portal front end started again, for as long as this lives, with the session's backend
// offering all its portals but those named ("org.freedesktop.impl.portal.GlobalShortcuts"): a
// desktop without them. The session's own front end gives the bus name up to it and leaves.
class PortalFrontEndWithout {
 public:
  explicit PortalFrontEndWithout(const QStringList& interfaces);
  ~PortalFrontEndWithout();
  PortalFrontEndWithout(const PortalFrontEndWithout&) = delete;
  PortalFrontEndWithout& operator=(const PortalFrontEndWithout&) = delete;
  // Whether it took the bus name over (bounded wait).
  bool isReady() const { return m_ready; }

 private:
  QProcess m_process;
  bool m_ready = false;
};

// A native Wayland window of one colour in a process of its own (quillora-test-wayland-window),
// placed by the compositor; terminated by its PID when this goes.
class WaylandColourWindow {
 public:
  // With counterFps, the window draws that many new frames a second, a frame counter across its
  // top (platform/testing/frame_counter_band.h). With shadow, a client-side shadow as GTK draws
  // one surrounds the colour: the surface is that many pixels larger on each side, transparent at
  // its edge and half-transparent black next to the colour.
  WaylandColourWindow(QColor colour, const QSize& size, const QString& title, int counterFps = 0, int shadow = 0);
  ~WaylandColourWindow();
  WaylandColourWindow(const WaylandColourWindow&) = delete;
  WaylandColourWindow& operator=(const WaylandColourWindow&) = delete;

  // Waits (bounded) for its first frame, then until the compositor's frames of the desktop show it.
  // Where it is on the desktop then, in desktop pixels.
  QRect waitUntilShown(int timeoutMs = 20000);
  QColor colour() const { return m_colour; }

 private:
  QProcess m_process;
  QColor m_colour;
  QSize m_size;
  int m_counterFps = 0;
};
