#pragma once

#include <QString>
#include <optional>

// The session bar size fields' reading of what was typed.
namespace OverlaySizeField {

// The whole trimmed text as one number, clamped to [lower, upper] (an infinite number lands on
// the nearer bound); none for an empty text, anything that is not one number, and not-a-number.
std::optional<double> parse(const QString& text, double lower, double upper);
// The value as the field shows it: rounded to a whole number, halves away from zero.
QString display(double value);

}  // namespace OverlaySizeField
