#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The immersive look of tool windows: no window-manager frame or title (the content draws its own
// title bar, with the window buttons where the desktop puts them), shown on every workspace, and
// resizable from its edges. Call it before the window is first shown: it changes the window's flags.
void applyImmersiveWindowStyle(QWidget* window);

// Shows the close, minimise and maximise buttons of the window's immersive title bars again (each
// only where the window has it).
void showStandardWindowButtons(QWidget* window);

// Every window that received the immersive style and still exists.
QList<QPointer<QWidget>> immersiveWindows();

// Object names of the title bar's window buttons.
namespace ImmersiveWindowButtons {
inline constexpr const char* close = "immersiveCloseButton";
inline constexpr const char* minimize = "immersiveMinimizeButton";
inline constexpr const char* zoom = "immersiveZoomButton";
}  // namespace ImmersiveWindowButtons
