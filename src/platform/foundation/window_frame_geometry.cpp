#include "platform/foundation/window_frame_geometry.h"

#include "platform/foundation/window_frame_string.h"

#include <algorithm>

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
  if (!screen) return frame;
  frame.moveCenter(screen->center());
  if (frame.left() < screen->left()) frame.moveLeft(screen->left());
  if (frame.top() < screen->top()) frame.moveTop(screen->top());
  return frame;
}

QRectF fittedCentredFrame(const QSizeF& size, const QSizeF& minimum, const std::optional<QRectF>& screen) {
  QSizeF fitted = size;
  if (screen) {
    fitted.setWidth(std::max(std::min(size.width(), screen->width()), minimum.width()));
    fitted.setHeight(std::max(std::min(size.height(), screen->height()), minimum.height()));
  }
  return centredFrame(fitted, screen);
}

}  // namespace WindowFrameGeometry
