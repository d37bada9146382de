#pragma once

#include <QList>
#include <QRect>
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

// "QuilloraSettingsWindowFrame", else the older autosaved "NSWindow Frame SettingsWindow": the
// first whose size (brought within the limits) is at least the minimum and which, inset by 80 on
// every side, still meets one of the screens.
std::optional<QRect> savedSettingsWindowFrame(const UserDefaults& defaults, QSize minimum, QSize maximum,
                                              const QList<QRect>& screenAreas);
// "SettingsWindowWidth" and "SettingsWindowHeight" (a missing one reads as 0), each raised to the
// default size and kept within the limits; none when neither is stored.
std::optional<QSize> storedSettingsWindowSize(const UserDefaults& defaults, QSize minimum, QSize maximum);
// Per side the larger of the minimum and the default size, capped at the maximum.
QSize fallbackSize(QSize minimum, QSize maximum);
// `size` centred on `area`.
QRect centred(QSize size, const QRect& area);
// Stores the frame as text, and its width and height as numbers.
void saveSettingsWindowFrame(AppSettings& settings, const QRect& frame);

}  // namespace SettingsWindowFrame
