#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

class QWidget;
class UserDefaults;

// Where each tabbed recording window stood, kept in the user defaults as frame strings
// ("{{x, y}, {w, h}}", y-down screen coordinates): the primary window under the plain key, any
// other under the key followed by its own identity, which no later window reuses: that key goes
// when its window closes.
namespace WebRecordingWindowFrame {

inline constexpr double kMinimumWidth = 600;
inline constexpr double kMinimumHeight = 400;
// A stored frame must reach this far into a screen's usable area to count as visible.
inline constexpr double kVisibleInset = 80;

QString frameKey(const QUuid& windowID, bool isPrimaryWindow);
// "WebRecordingWindowFrame.": the beginning of every window's own key (not the primary's).
QString perWindowKeyPrefix();

// The rectangle, inset by 80 on every side, meets one of the areas (none: false).
bool isFrameOnSomeScreen(const QRectF& frame, const QList<QRectF>& screenAreas);
// The same against the connected screens' usable areas.
bool isFrameOnSomeScreen(const QRectF& frame);

// The window's stored frame when it is large enough and visible on one of the areas.
std::optional<QRectF> storedWindowFrame(const UserDefaults& defaults, const QUuid& windowID, bool isPrimaryWindow,
                                        const QList<QRectF>& screenAreas);
// Applies the stored frame against the connected screens; false leaves the window as it was.
bool restoreWindowFrame(QWidget& window, const QUuid& windowID, bool isPrimaryWindow, const UserDefaults& defaults);
void saveWindowFrame(UserDefaults& defaults, const QUuid& windowID, bool isPrimaryWindow, const QRectF& frame);

}  // namespace WebRecordingWindowFrame
