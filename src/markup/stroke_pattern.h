#pragma once

#include <QList>
#include <QString>
#include <optional>

class QPen;

// How lines and arrows are stroked. Stored by its raw value, the case name.
enum class StrokePattern { solid, dashed, dotted };

namespace StrokePatterns {

QList<StrokePattern> allCases();
QString rawValue(StrokePattern pattern);
std::optional<StrokePattern> fromRawValue(const QString& rawValue);

// Painted and gap lengths in image units for line width w: dashed 3w/2w, dotted 0 then the larger
// of 6 and 2w (the dots come from round caps), solid none.
QList<qreal> dashLengths(StrokePattern pattern, qreal lineWidth);

}  // namespace StrokePatterns

// Sets the pen's dash as the pattern says (phase 0); solid clears it. Qt measures dashes in pen
// widths, so the lengths are converted; a zero-length dash stays a dot under the round cap.
void applyStrokePattern(QPen& pen, StrokePattern pattern, qreal lineWidth);
