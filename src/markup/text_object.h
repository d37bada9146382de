#pragma once

#include "markup/annotation_object.h"

#include <QFont>
#include <QSizeF>
#include <QString>

#include <optional>

// A text with an optional background box, box outline and glyph outline. Without `boxSize` the
// text runs unwrapped from `origin`; with it, it wraps inside the box inset by 4.
class TextObject : public AnnotationObject {
 public:
  struct TextAttributes {
    QFont font;
    QColor color;  // the style colour at the style's opacity
  };
  struct GlyphStrokeAttributes {
    TextAttributes text;
    QColor strokeColor;
    qreal strokeWidth;  // in image units: 3 % of the font size
  };

  static constexpr qreal boxInset = 4;

  TextObject(const QString& text, QPointF origin, std::optional<QSizeF> boxSize, qreal fontSize, const QString& fontName,
             std::optional<AnnotationColor> fillColor, std::optional<AnnotationColor> outlineColor,
             std::optional<AnnotationColor> glyphStrokeColor, const MarkupStrokeStyle& style)
      : AnnotationObject(style),
        text(text),
        origin(origin),
        boxSize(boxSize),
        fontSize(fontSize),
        fontName(fontName),
        fillColor(fillColor),
        outlineColor(outlineColor),
        glyphStrokeColor(glyphStrokeColor) {}

  QString text;
  QPointF origin;
  std::optional<QSizeF> boxSize;
  qreal fontSize;
  QString fontName;
  std::optional<AnnotationColor> fillColor;
  std::optional<AnnotationColor> outlineColor;
  std::optional<AnnotationColor> glyphStrokeColor;

  TextAttributes textAttributes() const;
  std::optional<GlyphStrokeAttributes> glyphStrokeAttributes() const;
  // boxSize when set, else the size the unwrapped text takes.
  QSizeF textSize() const;
  // Room kept around the text for its box or glyph outline: 4 with a box colour, the larger of 4
  // and ⌈3 % of the font size⌉ with a glyph outline, else 0.
  qreal decorationPadding() const;
  QRectF decoratedRect() const;

  QRectF bounds() const override;
  bool hitTest(QPointF point, qreal tolerance) const override;
  void draw(QPainter& painter) const override;
  void translate(qreal dx, qreal dy) override;
  AnnotationObjectPtr duplicate() const override;

 protected:
  TextObject(const TextObject&) = default;
};
