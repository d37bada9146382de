#pragma once

#include <optional>

#include "markup/annotation_object.h"
#include "markup/redaction_mode.h"

class QImage;

// A rectangle that hides the source pixels beneath it by mosaic, blur or an opaque fill.
class PixelateObject : public AnnotationObject {
 public:
  PixelateObject(const QRectF& rect, qreal blockSize, RedactionMode mode)
      : AnnotationObject(MarkupStrokeStyle{}), rect(rect), blockSize(blockSize), mode(mode) {}

  QRectF rect;
  qreal blockSize = 12;
  RedactionMode mode;

  // The blur's standard deviation: the largest of 0.9 × blockSize, 4 and half the rectangle's
  // shorter side.
  qreal blurRadius() const;

  QRectF bounds() const override;
  bool hitTest(QPointF point, qreal tolerance) const override;
  // The placeholder shown where the source image is not at hand.
  void draw(QPainter& painter) const override;
  // The redaction made from the unedited source image (in image units, one per pixel). Where the
  // mosaic or blur cannot be made, the part inside the image is filled opaque in the style colour
  // so the source never shows through.
  // `pictureKey` names the picture when `source` is a converted copy of it (its pixels are the
  // same): what was hidden once is found again by it.
  void render(QPainter& painter, const QImage& source, std::optional<qint64> pictureKey = std::nullopt) const;
  void translate(qreal dx, qreal dy) override;
  AnnotationObjectPtr duplicate() const override;

 protected:
  PixelateObject(const PixelateObject&) = default;
};
