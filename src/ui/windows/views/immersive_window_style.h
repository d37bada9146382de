#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The immersive look of tool windows: no window-manager frame or title (the content draws its own
// title bar, with close, minimise and zoom in its leading 78 pixels), shown on every workspace.
// Call it before the window is first shown: it changes the window's flags.
void applyImmersiveWindowStyle(QWidget* window);

// Shows the close, minimise and zoom buttons of the window's immersive title bars again (each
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
