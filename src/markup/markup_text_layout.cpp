#include "markup/markup_text_layout.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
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

}  // namespace

namespace MarkupTextLayout {

QPaintDevice* metricsDevice() { return &seventyTwoDpiImage(); }

QString systemFontFamily() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }

QFont systemFont(qreal size, QFont::Weight weight) {
  QString family = systemFontFamily();
  if (family.isEmpty() || !QFontDatabase::hasFamily(family)) family = QStringLiteral("Sans Serif");
  QFont result(family);
  result.setPointSizeF(std::max<qreal>(size, 0.01));
  result.setWeight(weight);
  return result;
}

QFont font(const QString& family, qreal size, QFont::Weight fallbackWeight) {
  if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
    QFont result(family);
    result.setPointSizeF(std::max<qreal>(size, 0.01));
    return result;
  }
  return systemFont(size, fallbackWeight);
}

QSizeF measure(const QString& text, const QFont& font, std::optional<qreal> wrapWidth) {
  QTextLayout layout(shownText(text), font, metricsDevice());
  return layOut(layout, wrapWidth);
}

void draw(QPainter& painter, const QString& text, const QFont& font, QPointF topLeft, std::optional<qreal> wrapWidth) {
  QTextLayout layout(shownText(text), font, metricsDevice());
  layOut(layout, wrapWidth);
  // Glyph runs carry the font resolved for the 72-dpi device, whatever the painter's device is.
  for (const QGlyphRun& run : layout.glyphRuns()) painter.drawGlyphRun(topLeft, run);
}

QPainterPath outline(const QString& text, const QFont& font, QPointF topLeft, std::optional<qreal> wrapWidth) {
  QTextLayout layout(shownText(text), font, metricsDevice());
  layOut(layout, wrapWidth);
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
      path.addPath(raw.pathForGlyph(indexes.at(i)).translated(topLeft + positions.at(i)));
    }
  }
  return path;
}

}  // namespace MarkupTextLayout
