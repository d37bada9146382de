#include "ui/theme/theme_chrome_cache.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace ThemeChromeCache {
namespace {

// Sixty-fourths of a pixel: finer than antialiasing resolves, coarse enough that the rounding
// of where a control happens to stand does not miss.
qint64 sixtyfourths(double value) { return qRound64(value * 64); }

// A chrome larger than this (a whole window's backdrop) would push every button out of the
// shared cache; it is painted directly.
constexpr double kMostPixels = 512.0 * 512.0;

int bypasses = 0;

}  // namespace

Key& Key::operator<<(double value) {
  m_text += QLatin1Char('|') + QString::number(sixtyfourths(value));
  return *this;
}

Key& Key::operator<<(int value) {
  m_text += QLatin1Char(':') + QString::number(value);
  return *this;
}

Key& Key::operator<<(const QColor& color) {
  m_text += QLatin1Char('#') + (color.isValid() ? QString::number(quint64(color.rgba64()), 16) : QStringLiteral("-"));
  return *this;
}

Bypass::Bypass() { ++bypasses; }
Bypass::~Bypass() { --bypasses; }

double shadowReach(double radius, double dx, double dy) {
  return (radius > 0 ? std::ceil(2 * radius) : 0) + std::max(std::abs(dx), std::abs(dy)) + 1;
}

void paint(QPainter& p, const QRectF& area, const Key& key, const std::function<void(QPainter&)>& chrome) {
  const QPaintDevice* device = p.device();
  const QPaintEngine* engine = p.paintEngine();
  const QTransform t = p.deviceTransform();
  const qreal dpr = device ? device->devicePixelRatioF() : 1.0;
  // Only a raster device at its own scale, fully opaque and blending normally: there a copy of
  // the pixmap lands on exactly the pixels direct painting would have touched, with the same
  // values. A pressed control's scale or fade is painted directly (it lasts a moment), and so is
  // a picture painted away from the interface thread, where pixmaps and their cache do not work.
  const QCoreApplication* app = QCoreApplication::instance();
  const bool copyable = bypasses == 0 && app && QThread::currentThread() == app->thread() && engine &&
                        engine->type() == QPaintEngine::Raster && t.type() <= QTransform::TxScale &&
                        qFuzzyCompare(t.m11(), dpr) && qFuzzyCompare(t.m22(), dpr) && p.opacity() >= 1.0 &&
                        p.compositionMode() == QPainter::CompositionMode_SourceOver && !area.isEmpty() &&
                        area.width() * area.height() * dpr * dpr <= kMostPixels;
  if (!copyable) {
    chrome(p);
    return;
  }
  const QPointF origin = t.map(area.topLeft());
  const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
  const QPointF offset = origin - whole;  // device pixels, each in [0, 1)
  const QSize pixels(int(std::ceil(area.width() * dpr + offset.x())), int(std::ceil(area.height() * dpr + offset.y())));
  Key name = key;
  name << area.width() << area.height() << offset.x() << offset.y() << double(dpr) << int(p.renderHints());

  QPixmap pixmap;
  if (!QPixmapCache::find(name.text(), &pixmap)) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
      QPainter q(&image);
      q.setRenderHints(p.renderHints());
      q.translate(offset / dpr);
      q.translate(-area.topLeft());
      chrome(q);
    }
    pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(name.text(), pixmap);
  }
  // The pixmap's origin lands on the whole device pixel it was painted from.
  p.drawPixmap(area.topLeft() - offset / dpr, pixmap);
}

}  // namespace ThemeChromeCache
