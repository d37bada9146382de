#include "settings_window/cardwindows/settings_undocked_card_geometry.h"

#include <algorithm>

namespace SettingsUndockedCardGeometry {

namespace {

// Rectangles own their upper and left sides, not their lower and right ones.
bool ownsPoint(const QRectF& r, const QPointF& p) {
  return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

double bounded(double proposed, double minimum, double maximum) {
  return std::min(std::max(proposed, minimum), maximum);
}

}  // namespace

QRectF cardRect(const QSizeF& panel) {
  return QRectF(QPointF(), panel).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QRectF bandOuterRect(const QSizeF& panel) {
  return cardRect(panel).adjusted(-kBandOutside, -kBandOutside, kBandOutside, kBandOutside);
}

QRectF bandInnerRect(const QSizeF& panel) {
  return cardRect(panel).adjusted(kBandInside, kBandInside, -kBandInside, -kBandInside);
}

SettingsUndockedCardResizeEdges resizeEdges(const QSizeF& panel, const QPointF& point) {
  const QRectF inner = bandInnerRect(panel);
  if (!ownsPoint(bandOuterRect(panel), point) || ownsPoint(inner, point)) return {};
  SettingsUndockedCardResizeEdges edges;
  if (point.x() < inner.left()) edges |= SettingsUndockedCardResizeEdge::left;
  if (point.x() >= inner.right()) edges |= SettingsUndockedCardResizeEdge::right;
  if (point.y() >= inner.bottom()) edges |= SettingsUndockedCardResizeEdge::bottom;
  if (point.y() < inner.top()) edges |= SettingsUndockedCardResizeEdge::top;
  return edges;
}

QList<CursorStrip> cursorStrips(const QSizeF& panel) {
  const QRectF outer = bandOuterRect(panel);
  const double along = kBandWidth;
  const double sideLength = std::max(0.0, outer.height() - 2 * along);
  const double capLength = std::max(0.0, outer.width() - 2 * along);
  return {{QRectF(outer.left(), outer.top() + along, along, sideLength), true},
          {QRectF(outer.right() - along, outer.top() + along, along, sideLength), true},
          {QRectF(outer.left() + along, outer.top(), capLength, along), false},
          {QRectF(outer.left() + along, outer.bottom() - along, capLength, along), false}};
}

QRectF resizedFrame(const QRectF& start, SettingsUndockedCardResizeEdges edges, const QPointF& delta,
                    const QSizeF& minimum, const QSizeF& maximum) {
  QRectF frame = start;
  if (edges & SettingsUndockedCardResizeEdge::left) {
    const double width = bounded(start.width() - delta.x(), minimum.width(), maximum.width());
    frame.setX(start.right() - width);
    frame.setWidth(width);
  } else if (edges & SettingsUndockedCardResizeEdge::right) {
    frame.setWidth(bounded(start.width() + delta.x(), minimum.width(), maximum.width()));
  }
  if (edges & SettingsUndockedCardResizeEdge::bottom) {
    frame.setHeight(bounded(start.height() + delta.y(), minimum.height(), maximum.height()));
  } else if (edges & SettingsUndockedCardResizeEdge::top) {
    const double height = bounded(start.height() - delta.y(), minimum.height(), maximum.height());
    frame.setY(start.bottom() - height);
    frame.setHeight(height);
  }
  return frame;
}

QList<QRectF> marginHandleStrips(const QSizeF& size, double margin) {
  const QRectF all(QPointF(), size);
  if (size.width() <= 2 * margin || size.height() <= 2 * margin) return {all};
  const double middle = size.height() - 2 * margin;
  return {QRectF(0, 0, size.width(), margin), QRectF(0, size.height() - margin, size.width(), margin),
          QRectF(0, margin, margin, middle), QRectF(size.width() - margin, margin, margin, middle)};
}

bool marginHandleClaims(const QSizeF& size, const QPointF& point, double margin) {
  const QList<QRectF> strips = marginHandleStrips(size, margin);
  return std::any_of(strips.cbegin(), strips.cend(), [&point](const QRectF& strip) { return ownsPoint(strip, point); });
}

QRectF clampRect(const QRectF& rect, const QRectF& container) {
  QRectF r = rect;
  if (r.right() > container.right()) r.moveLeft(container.right() - r.width());
  if (r.top() < container.top()) r.moveTop(container.top());
  if (r.left() < container.left()) r.moveLeft(container.left());
  if (r.bottom() > container.bottom()) r.moveTop(container.bottom() - r.height());
  return r;
}

QRectF placeNearAnchor(const QRectF& anchorFrame, const QSizeF& size, const std::optional<QRectF>& screen) {
  const QRectF frame(anchorFrame.topLeft() + QPointF(kAnchorOffset, kAnchorOffset), size);
  return screen ? clampRect(frame, *screen) : frame;
}

}  // namespace SettingsUndockedCardGeometry

namespace SettingsParkedCardPromptGeometry {

QSizeF contentSize(const QSizeF& fitting) {
  return {fitting.width() < 320 ? 380.0 : fitting.width(), fitting.height() < 80 ? 140.0 : fitting.height()};
}

QPointF origin(const QRectF& anchorFrame, const QSizeF& size) {
  return anchorFrame.center() - QPointF(size.width() / 2, size.height() / 2);
}

}  // namespace SettingsParkedCardPromptGeometry
