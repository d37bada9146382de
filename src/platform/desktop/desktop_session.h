#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QProcessEnvironment;

// What kind of desktop this process runs on, decided once at start-up from its environment: a
// Wayland session when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE says "wayland", an X11 session
// otherwise. Everything that differs between the two (where the desktop's pixels come from, see
// platform/capture) asks here instead of reading the environment itself.
namespace DesktopSession {

enum class Kind { x11, wayland };

// The toolkit platform our windows use, chosen before the application object exists.
struct ToolkitPlatform {
  Kind kind = Kind::x11;
  // What QT_QPA_PLATFORM is set to; none leaves the environment as it is.
  std::optional<QByteArray> platform;
  // Said in the log when our windows cannot have what they need (empty: nothing to say).
  QString notice;
};

// The choice for an environment: in a Wayland session our windows run on X11 through XWayland
// (overlays, bars and lenses need absolute placement and stay-above, which XWayland gives and
// xdg-shell does not) unless the user set QT_QPA_PLATFORM; without XWayland (no DISPLAY) they run
// on Qt's Wayland platform, and the notice says which windows are limited there.
ToolkitPlatform toolkitPlatformFor(const QProcessEnvironment& environment);

// Decides the session for this process and sets QT_QPA_PLATFORM accordingly. Call once in main,
// before the application object; later calls change nothing.
void chooseToolkitPlatform();

// This process's session (decided on first use when chooseToolkitPlatform was not called).
Kind kind();
inline bool isWayland() { return kind() == Kind::wayland; }

}  // namespace DesktopSession
