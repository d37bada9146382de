#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QSize>
#include <optional>

class AppSettings;
class UserDefaults;

// Where the settings window opens: the frame stored when it last moved, resized or closed, else
// the stored size, else the default size, always within the window's size limits and on a
// screen. Frames are in global desktop coordinates; `screenAreas` are the screens' available
// areas (QScreen::availableGeometry).
namespace SettingsWindowFrame {

constexpr QSize defaultSize{899, 751};
constexpr QSize minimumSize{899, 751};
constexpr QSize maximumSize{1200, 900};

// A stored frame as text: its first four numbers are x, y, width and height, wherever they stand
// ("{{120, 140}, {950, 780}}" or "120 140 950 780 0 0 3840 1080"); a missing number reads as 0.
QRectF parsedFrameText(const QString& text);
// Whether `frame`, inset by 80 on every side, still meets one of the screens' areas.
bool isSettingsWindowFrameOnScreen(const QRect& frame, const QList<QRect>& screenAreas);
// "QuilloraSettingsWindowFrame", else the older autosaved "NSWindow Frame SettingsWindow": the
// first stored one whose size (brought within the limits) is at least the minimum and which is
// on screen. Text that holds no numbers reads as a frame of zeros, so the minimum size at (0, 0).
std::optional<QRect> restoredSettingsWindowFrame(const UserDefaults& defaults, QSize minimum, QSize maximum,
                                                 const QList<QRect>& screenAreas);
// "SettingsWindowWidth" and "SettingsWindowHeight" (a missing one reads as 0), each raised to the
// default size and kept within the limits; none when neither is stored.
std::optional<QSize> storedSettingsWindowSize(const UserDefaults& defaults, QSize minimum, QSize maximum);
// Per side the larger of the minimum and the default size, capped at the maximum.
QSize fallbackSize(QSize minimum, QSize maximum);
// `size` centred on `area`.
QRect centred(QSize size, const QRect& area);
// The window's minimum size where every screen's available area holds it: a small screen at a
// large interface scale (1920 × 1080 at twice the scale is 960 × 540) lowers it.
QSize minimumSizeOn(const QList<QRect>& screenAreas);
// `frame` inside the available area it covers most (the first area when it covers none): cut to
// the area's size and moved in, so that its title bar is always on the screen.
QRect fittedOnScreen(const QRect& frame, const QList<QRect>& screenAreas);
// Where the window goes: the restored frame, else the stored size centred on the first screen
// area, else the fallback size centred there; fitted inside the screen's available area.
QRect restoredFrameForWindow(const UserDefaults& defaults, QSize minimum, QSize maximum, const QList<QRect>& screenAreas);
// Stores the frame as text, and its width and height as numbers.
void saveSettingsWindowFrame(AppSettings& settings, const QRect& frame);

}  // namespace SettingsWindowFrame
