#include "markup/pixelate_object.h"

#include "markup/redaction_effects.h"
#include "platform/foundation/log.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
std::atomic<bool> g_pixelateFallbackLogged{false};

// The hidden pixels of redactions already made, by picture, area, mode and block size: the canvas
// draws a redaction in every frame and the export draws it once more, from the same picture. A
// picture that changes gets a new key. Shared by every thread, bounded in size.
class RedactionPixelsCache {
 public:
  static RedactionPixelsCache& shared() {
    static RedactionPixelsCache cache;
    return cache;
  }
  QImage find(const QString& key) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) return {};
    m_order.removeOne(key);
    m_order.append(key);
    return *it;
  }
  void insert(const QString& key, const QImage& image) {
    const qint64 bytes = image.sizeInBytes();
    if (bytes > kBudgetBytes / 4) return;
    QMutexLocker lock(&m_mutex);
    if (m_entries.contains(key)) return;
    while (!m_order.isEmpty() && m_bytes + bytes > kBudgetBytes) {
      const QImage evicted = m_entries.take(m_order.takeFirst());
      m_bytes -= evicted.sizeInBytes();
    }
    m_entries.insert(key, image);
    m_order.append(key);
    m_bytes += bytes;
  }

 private:
  static constexpr qint64 kBudgetBytes = 96ll * 1024 * 1024;
  QMutex m_mutex;
  QHash<QString, QImage> m_entries;
  QList<QString> m_order;  // least recently used first
  qint64 m_bytes = 0;
};

}  // namespace

qreal PixelateObject::blurRadius() const {
  // A fixed strength leaves large text readable under a box drawn around it: the blur spreads
  // each stroke over the box's height (or width) whatever its size. A quarter of it still lets a
  // line of 48-pixel capitals be made out.
  const QRectF area = rect.normalized();
  const qreal shorterSide = std::min(area.width(), area.height());
  return std::max({0.9 * blockSize, qreal(4), std::isfinite(shorterSide) ? shorterSide / 2 : qreal(0)});
}

QRectF PixelateObject::bounds() const { return rect.normalized(); }

bool PixelateObject::hitTest(QPointF point, qreal tolerance) const {
  return rect.normalized().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point);
}

void PixelateObject::draw(QPainter& painter) const {
  const QRectF area = rect.normalized();
  painter.save();
  if (mode == RedactionMode::solid) {
    painter.setOpacity(painter.opacity() * style().opacity);
    painter.fillRect(area, style().color.color());
  } else {
    painter.fillRect(area, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.3f));
    QPainterPath grid;
    if (blockSize > 0) {
      for (qreal x = area.left(); x <= area.right(); x += blockSize) {
        grid.moveTo(x, area.top());
        grid.lineTo(x, area.bottom());
      }
      for (qreal y = area.top(); y <= area.bottom(); y += blockSize) {
        grid.moveTo(area.left(), y);
        grid.lineTo(area.right(), y);
      }
    }
    painter.strokePath(grid, QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.2f), 0.5));
  }
  painter.restore();
}

void PixelateObject::render(QPainter& painter, const QImage& source, std::optional<qint64> pictureKey) const {
  const QRectF area = rect.normalized();
  if (!(area.width() > 0) || !(area.height() > 0)) return;
  if (mode == RedactionMode::solid) {
    draw(painter);
    return;
  }
  // Whole pixels, widened outward: a pixel the rectangle touches is hidden, never half-blended.
  const QRect pixels = area.toAlignedRect() & source.rect();
  if (pixels.isEmpty()) return;
  const QString key = QStringLiteral("%1/%2,%3,%4,%5/%6/%7")
                          .arg(pictureKey.value_or(source.cacheKey()))
                          .arg(pixels.x())
                          .arg(pixels.y())
                          .arg(pixels.width())
                          .arg(pixels.height())
                          .arg(int(mode))
                          .arg(blockSize, 0, 'g', 17);
  QImage hidden = RedactionPixelsCache::shared().find(key);
  if (hidden.isNull()) {
    const QImage cutOut = source.copy(pixels);
    hidden = cutOut.isNull() ? QImage()
             : mode == RedactionMode::pixelate ? RedactionEffects::mosaic(cutOut, blockSize)
                                               : RedactionEffects::gaussianBlur(cutOut, blurRadius());
    if (!hidden.isNull()) RedactionPixelsCache::shared().insert(key, hidden);
  }
  painter.save();
  if (hidden.isNull()) {
    if (!g_pixelateFallbackLogged.exchange(true)) {
      qlog(QStringLiteral("⚠️ Markup: a redaction's %1 could not be made; covering it with its colour instead")
               .arg(mode == RedactionMode::pixelate ? QStringLiteral("mosaic") : QStringLiteral("blur")));
    }
    painter.setOpacity(1);
    painter.fillRect(pixels, style().color.color());
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, mode == RedactionMode::blur);
    painter.setOpacity(1);
    painter.drawImage(pixels, hidden);
  }
  painter.restore();
}

void PixelateObject::translate(qreal dx, qreal dy) { rect.translate(dx, dy); }

AnnotationObjectPtr PixelateObject::duplicate() const { return AnnotationObjectPtr(new PixelateObject(*this)); }
