#pragma once

#include <QColor>

// The standard named colours views use for accents, and the colour tests the settings store and
// the colour-vision mapping share. A colour "is" a named colour only when it equals that value
// exactly (same components, alpha and colour model); anything derived from it is another colour.
namespace SystemColors {
QColor red();
QColor orange();
QColor yellow();
QColor green();
QColor mint();
QColor teal();
QColor cyan();
QColor blue();
QColor indigo();
QColor purple();
QColor pink();
QColor brown();
QColor gray();
QColor white();
// The adaptive text colour: the application palette's window text, black without an application.
QColor primary();
inline QColor label() { return primary(); }
}  // namespace SystemColors

// The neutral accent the Essential theme shows in place of the stored accent colours.
QColor essentialAccentColor();

// Both converted to sRGB, every component (alpha included) within the tolerance; false when
// either colour is invalid.
bool isApproximatelyEqual(const QColor& a, const QColor& b, double tolerance);

// Brown has no place among highlight and accent colours: the system brown within 0.03, or an
// sRGB colour in the brown band (alpha not considered there).
bool isBrownColor(const QColor& color);
