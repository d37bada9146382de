#include "web/capture/views/web_capture_symbol_icon.h"

#include "ui/theme/theme_symbol.h"

#include <QPainter>
#include <QPixmap>

QIcon webCaptureSymbolIcon(const QString& name, const QColor& color, int side) {
  QIcon icon;
  for (const double scale : {1.0, 2.0}) {
    QPixmap pixmap(int(side * scale), int(side * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    ThemeSymbol::paint(painter, QRectF(0, 0, side, side), name, side, color);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
