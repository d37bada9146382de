#include "app/menu_bar/status_item_badge.h"

#include <QPainter>

StatusBadgeGeometry statusBadgeGeometry(const QSizeF& size) {
  StatusBadgeGeometry g;
  const qreal w = size.width();
  g.m = std::min(size.width(), size.height());
  g.d = 0.28 * g.m;
  // The square's far corner is one pixel beyond the top-right corner of the image.
  g.dot = QRectF(w - g.d + 1, -1, g.d, g.d);
  const qreal barWidth = 0.22 * g.m;
  const qreal gap = 0.12 * g.m;
  const qreal left = w + 1 - (2 * barWidth + gap);
  g.leftBar = QRectF(left, -1, barWidth, g.d);
  g.rightBar = QRectF(left + barWidth + gap, -1, barWidth, g.d);
  return g;
}

QImage tintedStatusSymbol(const QImage& symbol, const QColor& colour) {
  QImage image = symbol.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), colour);
  return image;
}

QImage drawStatusBadge(const QImage& base, bool paused, const QColor& fill) {
  QImage image(base.size(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(base.devicePixelRatio());
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawImage(QPointF(0, 0), base);
  const StatusBadgeGeometry g = statusBadgeGeometry(base.deviceIndependentSize());
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  if (paused) {
    painter.drawRect(g.leftBar);
    painter.drawRect(g.rightBar);
  } else {
    painter.drawEllipse(g.dot);
  }
  return image;
}
