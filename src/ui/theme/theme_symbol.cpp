#include "ui/theme/theme_symbol.h"

#include "platform/foundation/log.h"

#include <QFile>
#include <QIcon>
#include <QMutex>
#include <QPainter>
#include <QSet>

namespace ThemeSymbol {
namespace {

void reportMissingOnce(const QString& name) {
  static QMutex mutex;
  static QSet<QString> reported;
  QMutexLocker lock(&mutex);
  if (reported.contains(name)) return;
  reported.insert(name);
  qlog(QStringLiteral("⚠️ Theme: symbol \"%1\" is not in the icon theme; drawn without it").arg(name));
}

}  // namespace

bool exists(const QString& name) {
  return !name.isEmpty() && (QIcon::hasThemeIcon(name) ||
                             QFile::exists(QStringLiteral(":/icons/quillora-symbols/scalable/%1.svg").arg(name)));
}

bool paint(QPainter& p, const QRectF& rect, const QString& name, double pointSize, const QColor& color) {
  QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
  // The application's own symbols, also where no icon theme names them.
  if (icon.isNull() && !name.isEmpty()) {
    const QString own = QStringLiteral(":/icons/quillora-symbols/scalable/%1.svg").arg(name);
    if (QFile::exists(own)) icon = QIcon(own);
  }
  if (icon.isNull()) {
    reportMissingOnce(name);
    return false;
  }
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const int side = qMax(1, qRound(pointSize));
  QImage image = icon.pixmap(QSize(side, side), dpr).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    // One colour wherever the symbol has coverage.
    QPainter tint(&image);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), color);
  }
  image.setDevicePixelRatio(dpr);
  const QSizeF size(image.width() / dpr, image.height() / dpr);
  p.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
  return true;
}

}  // namespace ThemeSymbol
