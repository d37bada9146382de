#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;
class QPaintDevice;

// Text in the markup editor is sized in image units: a font of size 20 has an em of 20 image
// pixels at every zoom. Fonts are resolved and measured against a 72-dpi device, where a point is
// one unit, so the same numbers hold on screen and in an exported image. Layouts are kept per
// thread (a few hundred texts), so drawing the same text again costs only its glyphs.
namespace MarkupTextLayout {

// The family that stands for the system interface font.
QString systemFontFamily();
// `family` when the font database knows it, else the system font at `fallbackWeight`, else the
// generic "Sans Serif".
QFont font(const QString& family, qreal size, QFont::Weight fallbackWeight = QFont::Normal);
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);

QPaintDevice* metricsDevice();

// Unwrapped text (its own line breaks start new lines) measured and drawn with its top-left at a
// point; wrapped text laid out in a box. The line spacing includes the font's leading.
QSizeF measure(const QString& text, const QFont& font, std::optional<qreal> wrapWidth = std::nullopt);
// The glyphs' fill.
void draw(QPainter& painter, const QString& text, const QFont& font, QPointF topLeft,
          std::optional<qreal> wrapWidth = std::nullopt);
// The glyph outlines as one path (for an outline pass).
QPainterPath outline(const QString& text, const QFont& font, QPointF topLeft, std::optional<qreal> wrapWidth = std::nullopt);
// The outlines stroked `width` wide (round caps and joins) in `color`: what strokePath of the
// outline draws, the stroke made once per text.
void strokeOutline(QPainter& painter, const QString& text, const QFont& font, QPointF topLeft,
                   std::optional<qreal> wrapWidth, const QColor& color, qreal width);

}  // namespace MarkupTextLayout
