#include "markup/text_object.h"

#include "markup/markup_text_layout.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

TextObject::TextAttributes TextObject::textAttributes() const {
  QColor color = style().color.color();
  color.setAlphaF(float(std::clamp<qreal>(style().opacity, 0, 1)));
  return {MarkupTextLayout::font(fontName, fontSize, QFont::Medium), color};
}

std::optional<TextObject::GlyphStrokeAttributes> TextObject::glyphStrokeAttributes() const {
  if (!glyphStrokeColor) return std::nullopt;
  return GlyphStrokeAttributes{textAttributes(), glyphStrokeColor->color(), 0.03 * fontSize};
}

QSizeF TextObject::textSize() const {
  if (boxSize) return *boxSize;
  return MarkupTextLayout::measure(text, textAttributes().font);
}

qreal TextObject::decorationPadding() const {
  if (glyphStrokeColor) return std::max<qreal>(4, std::ceil(0.03 * fontSize));
  if (fillColor || outlineColor) return 4;
  return 0;
}

QRectF TextObject::decoratedRect() const {
  const qreal pad = decorationPadding();
  return QRectF(origin, textSize()).normalized().adjusted(-pad, -pad, pad, pad);
}

QRectF TextObject::bounds() const { return decoratedRect(); }

bool TextObject::hitTest(QPointF point, qreal tolerance) const {
  return bounds().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point);
}

void TextObject::draw(QPainter& painter) const {
  painter.save();
  if (fillColor || outlineColor) {
    QPainterPath box;
    box.addRoundedRect(decoratedRect(), 4, 4);
    if (fillColor) {
      QColor fill = fillColor->color();
      fill.setAlphaF(0.5f);
      painter.fillPath(box, fill);
    }
    if (outlineColor) painter.strokePath(box, QPen(outlineColor->color(), 2));
  }
  const TextAttributes attributes = textAttributes();
  QPointF topLeft = origin;
  std::optional<qreal> wrapWidth;
  if (boxSize) {
    const QRectF inset = QRectF(origin, *boxSize).normalized().adjusted(boxInset, boxInset, -boxInset, -boxInset);
    topLeft = inset.topLeft();
    wrapWidth = std::max<qreal>(0, inset.width());
  }
  if (const auto stroke = glyphStrokeAttributes()) {
    // Outlines first, unfilled, so the glyphs' fill lies over their inner half.
    MarkupTextLayout::strokeOutline(painter, text, attributes.font, topLeft, wrapWidth, stroke->strokeColor,
                                    stroke->strokeWidth);
  }
  painter.setPen(attributes.color);
  MarkupTextLayout::draw(painter, text, attributes.font, topLeft, wrapWidth);
  painter.restore();
}

void TextObject::translate(qreal dx, qreal dy) { origin += QPointF(dx, dy); }

AnnotationObjectPtr TextObject::duplicate() const { return AnnotationObjectPtr(new TextObject(*this)); }
