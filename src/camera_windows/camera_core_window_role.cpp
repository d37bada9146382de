#include "camera_windows/camera_core_window_role.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"

#include <algorithm>

namespace CameraCoreWindowRoles {

QString accessibilityWindowLabel(CameraCoreWindowRole role) {
  return role == CameraCoreWindowRole::primary ? QStringLiteral("CameraCore window")
                                               : QStringLiteral("CameraCore Camera 2 window");
}

QString frameKey(CameraCoreWindowRole role) {
  return role == CameraCoreWindowRole::primary ? QStringLiteral("CameraCoreCaptureWindowFrame")
                                               : QStringLiteral("CameraCoreSecondaryCaptureWindowFrame");
}

bool isPinned(CameraCoreWindowRole role, const AppSettings& settings) {
  return role == CameraCoreWindowRole::primary ? settings.cameraCoreWindowPinned()
                                               : settings.cameraCoreSecondaryWindowPinned();
}

void setPinned(CameraCoreWindowRole role, AppSettings& settings, bool pinned) {
  if (role == CameraCoreWindowRole::primary) settings.setCameraCoreWindowPinned(pinned);
  else settings.setCameraCoreSecondaryWindowPinned(pinned);
}

}  // namespace CameraCoreWindowRoles

namespace CameraCoreWindowFrames {

bool isCameraWindowFrameOnScreen(const QRectF& frame, const QList<QRectF>& screens) {
  return isFrameVisibleOnAnyScreen(frame, screens);
}

std::optional<QRect> storedCameraWindowFrame(CameraCoreWindowRole role, const UserDefaults& defaults,
                                             const QList<QRectF>& screens) {
  const auto text = defaults.stringValue(CameraCoreWindowRoles::frameKey(role));
  if (!text) return std::nullopt;
  const auto frame = WindowFrameString::decode(*text);
  if (!frame || frame->width() < 480 || frame->height() < kMinimumHeight) return std::nullopt;
  if (!isCameraWindowFrameOnScreen(*frame, screens)) return std::nullopt;
  return frame->toRect();
}

void saveCameraWindowFrame(CameraCoreWindowRole role, const QRect& frame, UserDefaults& defaults) {
  defaults.set(CameraCoreWindowRoles::frameKey(role), WindowFrameString::encode(QRectF(frame)));
}

QSize cameraWindowMinimumSize(bool sidePanelLayoutActive, bool secondary) {
  return {sidePanelLayoutActive && !secondary ? 720 : 480, kMinimumHeight};
}

std::optional<QRect> grownToMinimum(const QRect& frame, QSize minimum) {
  if (frame.width() >= minimum.width() && frame.height() >= minimum.height()) return std::nullopt;
  return QRect(frame.topLeft(), frame.size().expandedTo(minimum));
}

std::optional<QRect> besideFrame(const QRect& frame, QSize size, const QList<QRect>& screens) {
  constexpr int kGap = 12;
  const QRect right(QPoint(frame.right() + 1 + kGap, frame.top()), size);
  const QRect left(QPoint(frame.left() - kGap - size.width(), frame.top()), size);
  for (const QRect& candidate : {right, left})
    for (const QRect& area : screens)
      if (area.contains(candidate)) return candidate;
  const QPoint centre = frame.center();
  const auto home = std::find_if(screens.begin(), screens.end(), [&centre](const QRect& area) { return area.contains(centre); });
  if (home == screens.end()) return std::nullopt;
  const QRect area = *home;
  QRect placed = area.right() - frame.right() >= frame.left() - area.left() ? right : left;
  placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
  placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  return placed;
}

}  // namespace CameraCoreWindowFrames
