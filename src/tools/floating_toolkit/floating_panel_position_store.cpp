#include "tools/floating_toolkit/floating_panel_position_store.h"

#include "platform/foundation/user_defaults.h"

#include <algorithm>
#include <cmath>

FloatingPanelPositionStore::FloatingPanelPositionStore(UserDefaults& defaults) : m_defaults(defaults) {}

std::optional<QPoint> FloatingPanelPositionStore::savedOrigin() const {
  const std::optional<double> x = m_defaults.doubleValue(originXKey());
  if (!x) return std::nullopt;
  const double y = m_defaults.doubleValue(originYKey()).value_or(0.0);
  if (!std::isfinite(*x) || !std::isfinite(y)) return std::nullopt;
  auto pixel = [](double value) { return int(std::lround(std::clamp(value, -1.0e6, 1.0e6))); };
  return QPoint(pixel(*x), pixel(y));
}

void FloatingPanelPositionStore::storeOrigin(const QPoint& origin) {
  m_defaults.set(originXKey(), double(origin.x()));
  m_defaults.set(originYKey(), double(origin.y()));
}

std::optional<int> FloatingPanelPositionStore::screenContaining(const QPoint& point,
                                                                const QList<FloatingPanelScreen>& screens) {
  for (int i = 0; i < screens.size(); ++i)
    if (screens.at(i).frame.contains(point)) return i;
  return std::nullopt;
}

std::optional<int> FloatingPanelPositionStore::mainScreen(const QList<FloatingPanelScreen>& screens) {
  for (int i = 0; i < screens.size(); ++i)
    if (screens.at(i).primary) return i;
  if (screens.isEmpty()) return std::nullopt;
  return 0;
}

std::optional<QPoint> FloatingPanelPositionStore::alignToNearestEdge(const QRect& frame,
                                                                     const QList<FloatingPanelScreen>& screens) {
  if (!windowMoveHandlingEnabled) return std::nullopt;
  std::optional<int> index = screenContaining(frame.topLeft(), screens);
  if (!index) index = mainScreen(screens);
  if (!index) return std::nullopt;
  const QRect area = screens.at(*index).available;
  // Edges as coordinates: the right and bottom edges lie one past the last pixel.
  const int minX = area.x(), maxX = area.x() + area.width();
  const int minY = area.y(), maxY = area.y() + area.height();
  const int x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
  const int left = std::abs(x - minX);
  const int right = std::abs(x + w - maxX);
  const int bottom = std::abs(y + h - maxY);
  const int top = std::abs(y - minY);
  const int nearest = std::min({left, right, bottom, top});
  if (nearest > kEdgeSnapThreshold) return std::nullopt;
  // Every edge at the nearest distance applies, in this order: on a tie the right edge wins
  // over the left and the top over the bottom; at a corner both axes move.
  QPoint aligned(x, y);
  if (left == nearest) aligned.setX(minX);
  if (right == nearest) aligned.setX(maxX - w);
  if (bottom == nearest) aligned.setY(maxY - h);
  if (top == nearest) aligned.setY(minY);
  storeOrigin(aligned);
  return aligned;
}

QPoint FloatingPanelPositionStore::clampedOrigin(const QPoint& origin, const QSize& size,
                                                 const QList<FloatingPanelScreen>& screens) {
  std::optional<int> index = screenContaining(origin, screens);
  if (!index) index = mainScreen(screens);
  if (!index) return origin;
  const QRect area = screens.at(*index).available;
  const int maxX = area.x() + area.width(), maxY = area.y() + area.height();
  const int x = std::min(std::max(origin.x(), area.x()), maxX - size.width());
  const int y = std::max(std::min(origin.y(), maxY - size.height()), area.y());
  return QPoint(x, y);
}

std::optional<QPoint> FloatingPanelPositionStore::initialOrigin(const QSize& size,
                                                                const QList<FloatingPanelScreen>& screens) {
  const std::optional<int> index = mainScreen(screens);
  if (!index) return std::nullopt;
  const QRect area = screens.at(*index).available;
  return QPoint(area.x() + area.width() - size.width() - kInitialRightInset,
                area.y() + area.height() - kInitialBottomInset - size.height());
}
