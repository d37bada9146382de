#include "guide/magnifier/mini_magnifier_session.h"

#include "guide/magnifier/mini_magnifier_layout.h"

#include <algorithm>
#include <cmath>

const std::array<double, 15>& MiniMagnifierSession::zoomSteps() {
  static const std::array<double, 15> steps = [] {
    std::array<double, 15> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = kMinimumZoom + kZoomStep * double(i);
    return values;
  }();
  return steps;
}

double MiniMagnifierSession::normalizedMagnification(double value) {
  const double clamped = std::isnan(value) ? kMinimumZoom : std::clamp(value, kMinimumZoom, kMaximumZoom);
  // Only a strictly nearer step replaces the candidate: a value halfway takes the lower step.
  double chosen = zoomSteps().front();
  for (double step : zoomSteps())
    if (std::abs(step - clamped) < std::abs(chosen - clamped)) chosen = step;
  return chosen;
}

double MiniMagnifierSession::normalizedLensDiameter(double value) {
  if (!std::isfinite(value)) return kMaximumDiameter;
  return std::clamp(value, kMinimumDiameter, kMaximumDiameter);
}

QString MiniMagnifierSession::magnificationLabel(double magnification) {
  QString text = QString::asprintf("%.2f", magnification);
  while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
    text.chop(1);
  return text + QChar(0x00D7);
}

MiniMagnifierSession::MiniMagnifierSession(QObject* parent) : QObject(parent) {}

void MiniMagnifierSession::setOn(bool on) {
  if (on == m_isOn) return;
  m_isOn = on;
  emit isOnChanged(on);
}

void MiniMagnifierSession::setMagnification(double value) {
  const double normalized = normalizedMagnification(value);
  if (normalized == m_magnification) return;
  m_magnification = normalized;
  emit magnificationChanged(normalized);
}

void MiniMagnifierSession::setLensDiameter(double value) {
  const double normalized = normalizedLensDiameter(value);
  if (std::abs(normalized - m_lensDiameter) <= 0.01) return;
  m_lensDiameter = normalized;
  emit lensDiameterChanged(normalized);
}

QPointF MiniMagnifierSession::resolvedCenter(const QSizeF& size) const {
  const MiniMagnifierLayout layout(size, m_lensDiameter);
  if (!layout.isUsable()) return m_center;
  if (m_userHasMovedLens) return layout.clampedCenter(m_center, size);
  const double d = layout.lensDiameter;
  const QPointF preferred(size.width() / 2,
                          d / 2 + (size.height() - (layout.barGap + d + layout.barHeight)) / 2);
  return layout.clampedCenter(preferred, size);
}

void MiniMagnifierSession::fitCenter(const QSizeF& size) { setCenter(resolvedCenter(size)); }

void MiniMagnifierSession::moveLens(const QPointF& point, const QSizeF& size) {
  m_userHasMovedLens = true;
  setCenter(MiniMagnifierLayout(size, m_lensDiameter).clampedCenter(point, size));
}

void MiniMagnifierSession::setCenter(const QPointF& center) {
  if (center.x() == m_center.x() && center.y() == m_center.y()) return;
  m_center = center;
  emit centerChanged(center);
}
