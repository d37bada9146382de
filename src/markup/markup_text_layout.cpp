#include "markup/markup_text_layout.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPathStroker>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int kDotsPerMeterAt72Dpi = 2835;  // 72 / 0.0254
constexpr qreal kUnwrappedLineWidth = 1e6;

QImage& seventyTwoDpiImage() {
  static QImage image = [] {
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
    device.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
    return device;
  }();
  return image;
}

// The text's own line breaks start new lines, also when not wrapping.
QString shownText(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return shown;
}

// Lays out every line; returns the size taken. The layout was made with the 72-dpi device so that
// its font is resolved for it (setting the font afterwards would lose that).
QSizeF layOut(QTextLayout& layout, std::optional<qreal> wrapWidth) {
  QTextOption option;
  option.setWrapMode(wrapWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  qreal y = 0, width = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLeadingIncluded(true);
    // Unwrapped lines still need a width to be laid out; only the text's own breaks end them.
    line.setLineWidth(wrapWidth ? std::max<qreal>(0, *wrapWidth) : kUnwrappedLineWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
    width = std::max(width, line.naturalTextWidth());
  }
  layout.endLayout();
  return QSizeF(width, y);
}

// One text laid out: its glyph runs (positions from the top-left), its size, and, made when first
// asked for, its glyph outlines and their strokes.
// A stroke rasterised once for one scale and sub-pixel offset: drawn again as an image.
struct StrokeRaster {
  QImage image;
  QPoint offset;  // of the image's top-left from the whole device pixel the text starts at
};

struct LaidOutText {
  QList<QGlyphRun> runs;
  QSizeF size;
  std::optional<QPainterPath> outline;
  QHash<qreal, QPainterPath> strokes;      // by stroke width
  QHash<QString, StrokeRaster> rasters;  // by width, colour, scale and sub-pixel offset
};

// Laying text out resolves fonts through the system's font configuration and shapes every glyph;
// an annotation is drawn many times (every frame of a drag, every export) with the same text, so
// the results are kept. Per thread, as glyph runs and raw fonts are not shared between threads.
class LayoutCache {
 public:
  static LayoutCache& current() {
    thread_local LayoutCache cache;
    return cache;
  }
  LaidOutText& get(const QString& text, const QFont& font, std::optional<qreal> wrapWidth) {
    const QString key = font.key() + QLatin1Char('\x1f') + (wrapWidth ? QString::number(*wrapWidth, 'g', 17) : QString()) +
                        QLatin1Char('\x1f') + text;
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
      if (m_entries.size() >= kCapacity) {
        m_entries.remove(m_order.takeFirst());
      }
      QTextLayout layout(shownText(text), font, &seventyTwoDpiImage());
      LaidOutText laidOut;
      laidOut.size = layOut(layout, wrapWidth);
      laidOut.runs = layout.glyphRuns();
      it = m_entries.insert(key, std::move(laidOut));
      m_order.append(key);
    }
    return *it;
  }

 private:
  static constexpr qsizetype kCapacity = 256;
  QHash<QString, LaidOutText> m_entries;
  QList<QString> m_order;  // oldest first
};

const QPainterPath& outlineOf(LaidOutText& laidOut) {
  if (!laidOut.outline) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QGlyphRun& run : laidOut.runs) {
      const QRawFont raw = run.rawFont();
      const QList<quint32> indexes = run.glyphIndexes();
      const QList<QPointF> positions = run.positions();
      for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
        path.addPath(raw.pathForGlyph(indexes.at(i)).translated(positions.at(i)));
    }
    laidOut.outline = path;
  }
  return *laidOut.outline;
}

}  // namespace

namespace MarkupTextLayout {

QPaintDevice* metricsDevice() { return &seventyTwoDpiImage(); }

QString systemFontFamily() {
  // Asked for every counter and text drawn; the answer does not change while the process runs.
  static const QString family = [] {
    QString found = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (found.isEmpty() || !QFontDatabase::hasFamily(found)) found = QStringLiteral("Sans Serif");
    return found;
  }();
  return family;
}

QFont systemFont(qreal size, QFont::Weight weight) {
  QFont result(systemFontFamily());
  result.setPointSizeF(std::max<qreal>(size, 0.01));
  result.setWeight(weight);
  return result;
}

QFont font(const QString& family, qreal size, QFont::Weight fallbackWeight) {
  thread_local QHash<QString, bool> known;
  auto it = known.find(family);
  if (it == known.end()) it = known.insert(family, !family.isEmpty() && QFontDatabase::hasFamily(family));
  if (*it) {
    QFont result(family);
    result.setPointSizeF(std::max<qreal>(size, 0.01));
    return result;
  }
  return systemFont(size, fallbackWeight);
}

QSizeF measure(const QString& text, const QFont& font, std::optional<qreal> wrapWidth) {
  return LayoutCache::current().get(text, font, wrapWidth).size;
}

void draw(QPainter& painter, const QString& text, const QFont& font, QPointF topLeft, std::optional<qreal> wrapWidth) {
  // Glyph runs carry the font resolved for the 72-dpi device, whatever the painter's device is.
  for (const QGlyphRun& run : LayoutCache::current().get(text, font, wrapWidth).runs) painter.drawGlyphRun(topLeft, run);
}

QPainterPath outline(const QString& text, const QFont& font, QPointF topLeft, std::optional<qreal> wrapWidth) {
  return outlineOf(LayoutCache::current().get(text, font, wrapWidth)).translated(topLeft);
}

void strokeOutline(QPainter& painter, const QString& text, const QFont& font, QPointF topLeft,
                   std::optional<qreal> wrapWidth, const QColor& color, qreal width) {
  LaidOutText& laidOut = LayoutCache::current().get(text, font, wrapWidth);
  auto stroke = laidOut.strokes.find(width);
  if (stroke == laidOut.strokes.end()) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outlined = stroker.createStroke(outlineOf(laidOut));
    outlined.setFillRule(Qt::WindingFill);
    stroke = laidOut.strokes.insert(width, outlined);
  }
  // Filling a stroked outline of many curves costs as much as drawing it afresh; on a raster
  // device at a plain scale it is rasterised once, at that scale and sub-pixel offset (to a
  // sixteenth of a pixel), and then drawn as an image: the glyph cache's own trick.
  const QTransform transform = painter.combinedTransform();
  const bool plainScale = transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
  if (!plainScale || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster ||
      !painter.testRenderHint(QPainter::Antialiasing)) {
    painter.save();
    painter.translate(topLeft);
    painter.fillPath(*stroke, color);
    painter.restore();
    return;
  }
  const QPointF origin = transform.map(topLeft);
  const QPoint whole(int(std::floor(origin.x())), int(std::floor(origin.y())));
  const QPointF fraction(std::round((origin.x() - whole.x()) * 16) / 16, std::round((origin.y() - whole.y()) * 16) / 16);
  const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(width, 0, 'g', 17)
                          .arg(color.rgba64().toArgb32())
                          .arg(transform.m11(), 0, 'g', 17)
                          .arg(transform.m22(), 0, 'g', 17)
                          .arg(fraction.x())
                          .arg(fraction.y());
  auto raster = laidOut.rasters.find(key);
  if (raster == laidOut.rasters.end()) {
    if (laidOut.rasters.size() >= 8) laidOut.rasters.clear();  // a text dragged about: keep a few
    const QTransform scale = QTransform::fromScale(transform.m11(), transform.m22());
    const QPainterPath device = scale.map(*stroke).translated(fraction);
    const QRect box = device.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    StrokeRaster made;
    made.offset = box.topLeft();
    if (!box.isEmpty() && qint64(box.width()) * box.height() <= 64ll * 1024 * 1024) {
      made.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
      made.image.fill(Qt::transparent);
      QPainter p(&made.image);
      p.setRenderHint(QPainter::Antialiasing);
      p.translate(-box.topLeft());
      p.fillPath(device, color);
    }
    raster = laidOut.rasters.insert(key, made);
  }
  if (raster->image.isNull()) return;
  painter.save();
  painter.resetTransform();
  painter.drawImage(whole + raster->offset, raster->image);
  painter.restore();
}

}  // namespace MarkupTextLayout
