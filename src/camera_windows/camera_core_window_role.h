#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <optional>

class AppSettings;
class UserDefaults;

// A camera window's role: the camera window proper (Camera 1, documents, recording), or one that
// shows Camera 2 only.
enum class CameraCoreWindowRole { primary, secondary };

namespace CameraCoreWindowRoles {
QString accessibilityWindowLabel(CameraCoreWindowRole role);  // "CameraCore window", "CameraCore Camera 2 window"
QString frameKey(CameraCoreWindowRole role);  // "CameraCoreCaptureWindowFrame", "CameraCoreSecondaryCaptureWindowFrame"
bool isPinned(CameraCoreWindowRole role, const AppSettings& settings);
void setPinned(CameraCoreWindowRole role, AppSettings& settings, bool pinned);
}  // namespace CameraCoreWindowRoles

// Frames of the camera windows, in Qt's global coordinates (y down), stored as "{{x, y}, {w, h}}"
// under the role's key.
namespace CameraCoreWindowFrames {
inline constexpr int kMinimumHeight = 400;
inline constexpr QSize kDefaultContentSize{640, 520};

// Usable on the screens (their available areas, in order): the frame shrunk by 80 on every side
// still meets one of them.
bool isCameraWindowFrameOnScreen(const QRectF& frame, const QList<QRectF>& screens);
// The stored frame when it is readable, at least 480 × 400 and on screen; else none.
std::optional<QRect> storedCameraWindowFrame(CameraCoreWindowRole role, const UserDefaults& defaults,
                                             const QList<QRectF>& screens);
void saveCameraWindowFrame(CameraCoreWindowRole role, const QRect& frame, UserDefaults& defaults);
// 720 wide while the document side panel shapes the primary window, else 480; 400 high.
QSize cameraWindowMinimumSize(bool sidePanelLayoutActive, bool secondary);
// The frame grown to the minimum keeping its origin; none when it is big enough already.
std::optional<QRect> grownToMinimum(const QRect& frame, QSize minimum);
// Where a window of `size` goes beside `frame` without covering it: 12 to its right, else to its
// left, where a screen (its available area) holds it whole; else on the roomier side of the
// frame's screen, as close as that screen allows. None without a screen.
std::optional<QRect> besideFrame(const QRect& frame, QSize size, const QList<QRect>& screens);
}  // namespace CameraCoreWindowFrames
