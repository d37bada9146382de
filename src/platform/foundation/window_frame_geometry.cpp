#include "platform/foundation/window_frame_geometry.h"

#include "platform/foundation/window_frame_string.h"

bool isFrameVisibleOnAnyScreen(const QRectF& frame, const QList<QRectF>& screens) {
  constexpr double kInset = WindowFrameGeometry::kVisibleInset;
  const QRectF inner = frame.adjusted(kInset, kInset, -kInset, -kInset);
  if (!inner.isValid()) return false;
  for (const QRectF& screen : screens)
    if (inner.intersects(screen)) return true;
  return false;
}

namespace WindowFrameGeometry {

std::optional<QRectF> restorableFrame(const std::optional<QString>& stored, const QSizeF& minimum,
                                      const QList<QRectF>& screens) {
  if (!stored) return std::nullopt;
  const std::optional<QRectF> frame = WindowFrameString::decode(*stored);
  if (!frame || frame->width() < minimum.width() || frame->height() < minimum.height()) return std::nullopt;
  if (!isFrameVisibleOnAnyScreen(*frame, screens)) return std::nullopt;
  return frame;
}

QRectF centredFrame(const QSizeF& size, const std::optional<QRectF>& screen) {
  QRectF frame(QPointF(0, 0), size);
  if (screen) frame.moveCenter(screen->center());
  return frame;
}

}  // namespace WindowFrameGeometry
