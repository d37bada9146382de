#pragma once

#include <QList>
#include <QString>

// Where the drawn title bars put their window buttons: on the side and in the order the desktop
// uses for its own windows. GTK desktops name it in "gtk-decoration-layout" (GTK's settings.ini),
// Plasma in kwinrc's button strings; anywhere else the buttons sit on the right as minimise,
// maximise, close.
enum class WindowButton { minimize, maximize, close };

struct WindowButtonLayout {
  QList<WindowButton> leading;
  QList<WindowButton> trailing;
  bool operator==(const WindowButtonLayout&) const = default;
};

namespace WindowButtonLayouts {

// Minimise, maximise and close on the right.
WindowButtonLayout standard();
// "close,minimize:maximize" (left of the colon, then right of it); other entries ("appmenu",
// "icon", "spacer") take no button. Without a colon every button is on the left.
WindowButtonLayout fromGtkDecorationLayout(const QString& value);
// kwinrc's ButtonsOnLeft / ButtonsOnRight letters: I minimise, A maximise, X close.
WindowButtonLayout fromKdeButtons(const QString& left, const QString& right);
// The layout the desktop configured under `configHome` (~/.config): Plasma's (when
// `currentDesktop` names KDE and kwinrc has its buttons), else GTK 4's or GTK 3's settings, else
// the standard one. A layout without a close button gets one at its end (Ctrl+W aside, a window
// must be closable with the mouse).
WindowButtonLayout read(const QString& configHome, const QString& currentDesktop);
// The current desktop's, read once per process.
const WindowButtonLayout& desktop();

}  // namespace WindowButtonLayouts
