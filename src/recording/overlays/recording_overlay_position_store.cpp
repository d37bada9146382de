#include "recording/overlays/recording_overlay_position_store.h"

#include "platform/foundation/user_defaults.h"

#include <QString>
#include <algorithm>
#include <cmath>

RecordingOverlayPositionStore::RecordingOverlayPositionStore(UserDefaults& defaults, ScreenSource screens)
    : m_defaults(defaults), m_screens(std::move(screens)) {}

std::optional<QPointF> RecordingOverlayPositionStore::savedOrigin() const {
  const QString xKey = QString::fromLatin1(kOriginXKey);
  if (!m_defaults.hasStoredValue(xKey)) return std::nullopt;
  return QPointF(m_defaults.doubleOr(xKey, 0), m_defaults.doubleOr(QString::fromLatin1(kOriginYKey), 0));
}

void RecordingOverlayPositionStore::saveOrigin(const QPointF& origin) {
  m_defaults.set(QString::fromLatin1(kOriginXKey), origin.x());
  m_defaults.set(QString::fromLatin1(kOriginYKey), origin.y());
}

QPointF RecordingOverlayPositionStore::clampedOrigin(const QPointF& origin, const QSizeF& size) const {
  const OverlayScreenLayout layout = m_screens();
  const OverlayScreen* screen = layout.containing(origin);
  if (!screen) screen = layout.mainScreen();
  if (!screen) return origin;
  return clampOriginIntoVisibleFrame(origin, size, screen->visibleFrame);
}

std::optional<QPointF> RecordingOverlayPositionStore::defaultOrigin(const QSizeF& size) const {
  const OverlayScreenLayout layout = m_screens();
  const OverlayScreen* screen = layout.mainOrFirst();
  if (!screen) return std::nullopt;
  const QRectF& v = screen->visibleFrame;
  return QPointF(v.right() - size.width() - kMargin, v.top() + kMargin);
}

std::optional<QPointF> RecordingOverlayPositionStore::windowMoved(const QRectF& frame, bool leftButtonDown) {
  if (isApplyingProgrammaticMove) return std::nullopt;
  if (leftButtonDown) return pullToEdgeOrClamp(frame);
  saveOrigin(clampedOrigin(frame.topLeft(), frame.size()));
  return std::nullopt;
}

std::optional<QPointF> RecordingOverlayPositionStore::pullToEdgeOrClamp(const QRectF& frame) {
  const OverlayScreenLayout layout = m_screens();
  const OverlayScreen* screen = layout.containing(frame.topLeft());
  if (!screen) screen = layout.mainScreen();
  if (!screen) return std::nullopt;
  const QRectF& v = screen->visibleFrame;
  const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
  const double left = std::abs(x - v.left());
  const double right = std::abs(x + w - v.right());
  const double top = std::abs(y - v.top());
  const double bottom = std::abs(y + h - v.bottom());
  const double nearest = std::min({left, right, top, bottom});

  QPointF target;
  if (nearest > kEdgeSnapThreshold) {
    target = clampOriginIntoVisibleFrame(frame.topLeft(), frame.size(), v);
  } else {
    // Right wins over left and top over bottom when both are nearest; the other axis is kept.
    double nx = x, ny = y;
    if (left == nearest) nx = v.left();
    if (right == nearest) nx = v.right() - w;
    if (bottom == nearest) ny = v.bottom() - h;
    if (top == nearest) ny = v.top();
    target = QPointF(nx, ny);
  }
  saveOrigin(target);
  if (target == frame.topLeft()) return std::nullopt;
  return target;
}

void RecordingOverlayPositionStore::windowWillClose(const QRectF& frame) {
  saveOrigin(clampedOrigin(frame.topLeft(), frame.size()));
}
