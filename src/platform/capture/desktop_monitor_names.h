#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QVariantList>
#include <optional>

// The names a Wayland desktop gives its monitors. There our windows see the displays through
// XWayland, whose outputs carry names of its own ("XWAYLAND0") and no EDID, so that what users
// read (notices, file names, the display picker) would not be what the desktop's own settings
// call them. GNOME tells them in its display configuration (org.gnome.Mutter.DisplayConfig), with
// the place of each monitor in the layout XWayland shares.
//
// The desktop is asked without waiting: at start-up and whenever the screens change; until it
// answers (or where it does not: another desktop, an X11 session) no name is known and callers
// keep their own. Stable identifiers (display ids, connector names, kept choices) never come
// from here. Main thread.
namespace DesktopMonitorNames {

struct Monitor {
  QPoint topLeft;     // in the desktop's layout (XWayland's root pixels)
  QString connector;  // the desktop's own ("DP-1")
  QString name;       // what the desktop's settings show ("Dell 27\"")
};

// Starts asking in a Wayland session, and again whenever the screens change. Idempotent.
void watch();
// The desktop's name for the monitor whose top-left corner is at `topLeft` (none when unknown).
std::optional<QString> nameAt(const QPoint& topLeft);

// The monitors of a GetCurrentState answer (its four arguments), each logical monitor's place
// given to the monitors it shows; the name is the monitor's "display-name", else its
// connector. Empty when the answer is not of that shape.
QList<Monitor> fromCurrentState(const QVariantList& arguments);
// For tests: what nameAt answers from.
void setKnown(const QList<Monitor>& monitors);

}  // namespace DesktopMonitorNames
