#include "recording/overlays/region_selection_geometry.h"

#include "platform/capture/display_helpers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>
#include <algorithm>
#include <cmath>

QList<RegionSelectionScreen> RegionSelectionScreen::current() {
  QList<RegionSelectionScreen> screens;
  for (QScreen* screen : QGuiApplication::screens())
    screens.append({screen->geometry(), ::displayID(screen), screen->devicePixelRatio()});
  return screens;
}

namespace RegionSelectionGeometry {

QRectF spannedRect(const QPointF& start, const QPointF& current) {
  return {QPointF(std::min(start.x(), current.x()), std::min(start.y(), current.y())),
          QSizeF(std::abs(current.x() - start.x()), std::abs(current.y() - start.y()))};
}

QRectF displayLocalRect(const QRectF& global, const QRectF& screenFrame) {
  return global.translated(-screenFrame.topLeft());
}

OverlayDrawing overlayDrawing(const QSizeF& windowSize, const QList<QRectF>& committed, const QRectF& current) {
  OverlayDrawing drawing;
  drawing.veil.setFillRule(Qt::OddEvenFill);
  drawing.veil.addRect(QRectF(QPointF(0, 0), windowSize));
  QList<QRectF> cutOuts;
  for (const QRectF& rect : committed)
    if (rect.width() > 0 && rect.height() > 0) cutOuts << rect;
  if (current.width() > 0 && current.height() > 0) cutOuts << current;
  for (const QRectF& rect : cutOuts) {
    drawing.veil.addRect(rect);
    drawing.outline.addRect(rect);
  }
  if (current.width() > 50 && current.height() > 50) {
    drawing.showsLabel = true;
    drawing.labelText = QStringLiteral("  %1 × %2  ").arg(qint64(current.width())).arg(qint64(current.height()));
    const double top = std::min(current.bottom() + 10, windowSize.height() - 10 - 24);
    drawing.labelFrame = QRectF(current.center().x() - 60, top, 120, 24);
  }
  return drawing;
}

QString shortNumber(double value) { return QString::number(value, 'g', 15); }

QString rectText(const QRectF& rect) {
  return QStringLiteral("(%1, %2, %3, %4)")
      .arg(shortNumber(rect.x()), shortNumber(rect.y()), shortNumber(rect.width()), shortNumber(rect.height()));
}

}  // namespace RegionSelectionGeometry

std::optional<qint64> trimmedIntegerValue(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  qsizetype digitsFrom = 0;
  if (trimmed.front() == QLatin1Char('+') || trimmed.front() == QLatin1Char('-')) digitsFrom = 1;
  if (digitsFrom == trimmed.size()) return std::nullopt;
  for (qsizetype i = digitsFrom; i < trimmed.size(); ++i)
    if (trimmed.at(i) < QLatin1Char('0') || trimmed.at(i) > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  // toLongLong refuses a leading "+", so read the digits and apply the sign.
  const QString digits = trimmed.mid(digitsFrom);
  if (trimmed.front() == QLatin1Char('-')) {
    const qint64 value = (QLatin1Char('-') + digits).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
  }
  const qint64 value = digits.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}
