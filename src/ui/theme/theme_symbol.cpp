#include "ui/theme/theme_symbol.h"

#include "platform/foundation/log.h"

#include <QCache>
#include <QFile>
#include <QIcon>
#include <QMutex>
#include <QPainter>
#include <QSet>

namespace ThemeSymbol {
namespace {

QMutex& missingMutex() {
  static QMutex mutex;
  return mutex;
}
QStringList& missingNames() {
  static QStringList names;
  return names;
}

void reportMissingOnce(const QString& name) {
  QMutexLocker lock(&missingMutex());
  if (missingNames().contains(name)) return;
  missingNames() << name;
  qlog(QStringLiteral("⚠️ Theme: symbol \"%1\" is not in the icon theme; drawn without it").arg(name));
}

// Our own drawings come first: they are made to be tinted in one colour, where an icon theme's
// icon of the same name may be a full-colour picture.
QIcon iconNamed(const QString& name) {
  if (name.isEmpty()) return {};
  const QString own = ownSymbolPath(name);
  if (QFile::exists(own)) return QIcon(own);
  return QIcon::fromTheme(name);
}

// Tinted symbols as last drawn, by name, size, scale and colour: a repaint reuses the image.
QImage tintedImage(const QString& name, int side, qreal dpr, const QColor& color) {
  static QMutex mutex;
  static QCache<QString, QImage> cache(512);
  QMutexLocker lock(&mutex);
  const QString key = name + QLatin1Char('|') + QString::number(side) + QLatin1Char('|') + QString::number(dpr) +
                      QLatin1Char('|') + QString::number(color.rgba(), 16);
  if (const QImage* cached = cache.object(key)) return *cached;
  const QIcon icon = iconNamed(name);
  if (icon.isNull()) return {};
  QImage image = icon.pixmap(QSize(side, side), dpr).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    // One colour wherever the symbol has coverage.
    QPainter tint(&image);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), color);
  }
  image.setDevicePixelRatio(dpr);
  cache.insert(key, new QImage(image));
  return image;
}

}  // namespace

QString ownSymbolPath(const QString& name) { return QStringLiteral(":/icons/quillora-symbols/scalable/%1.svg").arg(name); }

bool exists(const QString& name) {
  return !name.isEmpty() && (QFile::exists(ownSymbolPath(name)) || QIcon::hasThemeIcon(name));
}

QStringList unresolvedNames() {
  QMutexLocker lock(&missingMutex());
  return missingNames();
}

bool paint(QPainter& p, const QRectF& rect, const QString& name, double pointSize, const QColor& color) {
  if (name.isEmpty()) return false;
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QImage image = tintedImage(name, qMax(1, qRound(pointSize)), dpr, color);
  if (image.isNull()) {
    reportMissingOnce(name);
    return false;
  }
  const QSizeF size(image.width() / dpr, image.height() / dpr);
  p.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
  return true;
}

}  // namespace ThemeSymbol
