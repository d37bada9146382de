#pragma once

#include "markup/annotation_color.h"
#include "markup/stroke_pattern.h"

// The style every annotation object carries. `lineWidth` also holds the block size of a
// redaction, the radius of a counter and the font size chosen for the text tool.
struct MarkupStrokeStyle {
  AnnotationColor color = AnnotationColor::red();
  qreal lineWidth = 3;
  qreal opacity = 1;
  bool filled = false;
  StrokePattern pattern = StrokePattern::solid;

  friend bool operator==(const MarkupStrokeStyle&, const MarkupStrokeStyle&) = default;
};
