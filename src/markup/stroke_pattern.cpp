#include "markup/stroke_pattern.h"

#include <QPen>

#include <algorithm>

namespace StrokePatterns {

QList<StrokePattern> allCases() { return {StrokePattern::solid, StrokePattern::dashed, StrokePattern::dotted}; }

QString rawValue(StrokePattern pattern) {
  switch (pattern) {
    case StrokePattern::solid: return QStringLiteral("solid");
    case StrokePattern::dashed: return QStringLiteral("dashed");
    case StrokePattern::dotted: return QStringLiteral("dotted");
  }
  return {};
}

std::optional<StrokePattern> fromRawValue(const QString& value) {
  for (StrokePattern pattern : allCases()) {
    if (rawValue(pattern) == value) return pattern;
  }
  return std::nullopt;
}

QList<qreal> dashLengths(StrokePattern pattern, qreal lineWidth) {
  switch (pattern) {
    case StrokePattern::solid: return {};
    case StrokePattern::dashed: return {3 * lineWidth, 2 * lineWidth};
    case StrokePattern::dotted: return {0, std::max<qreal>(6, 2 * lineWidth)};
  }
  return {};
}

}  // namespace StrokePatterns

void applyStrokePattern(QPen& pen, StrokePattern pattern, qreal lineWidth) {
  const QList<qreal> lengths = StrokePatterns::dashLengths(pattern, lineWidth);
  if (lengths.isEmpty()) {
    pen.setStyle(Qt::SolidLine);
    return;
  }
  // A zero-width pen is a cosmetic one pixel wide: its dash unit is one pixel.
  const qreal unit = lineWidth > 0 ? lineWidth : 1;
  QList<qreal> pattern_;
  pattern_.reserve(lengths.size());
  // Qt drops dashes of no length; a hair of one is enough for the round cap to paint the dot.
  for (qreal length : lengths) pattern_ << std::max<qreal>(length / unit, 1e-3);
  pen.setDashPattern(pattern_);
  pen.setDashOffset(0);
}
