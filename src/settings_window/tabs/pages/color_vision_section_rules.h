#pragma once

#include <QColor>
#include <QString>

class AppSettings;

// What the colour-vision section does with the settings. It only assigns: keeping the two modes
// exclusive and switching them off under themes without colour-vision support are the store's
// rules, run by every assignment.
namespace ColorVisionSectionRules {

enum class Mode { off, redGreen, blueYellow };
// Red-green is tested first, as everywhere.
Mode mode(const AppSettings& settings);

// "Off": false to red-green, then false to blue-yellow; each assignment stores and posts.
void selectStandardColors(AppSettings& settings);
// "Red–Green" or "Blue–Yellow": true to that flag and nothing else.
void enableColorVisionMode(AppSettings& settings, Mode mode);

// The "Use Orange Instead of Purple" switch: on exactly while the preference is "orange".
bool isOrangePreferred(const AppSettings& settings);
void setOrangePreferred(AppSettings& settings, bool orange);

// The five settings as text ("false-true-orange-false-true"), the mode row's identity.
QString colorVisionStateKey(const AppSettings& settings);

// The label colour on a swatch: black at 0.85 on light fills, white at 0.92 on dark ones, by the
// Rec. 709 luminance of the sRGB components (no linearisation). An invalid fill follows the
// scheme: white under dark, black otherwise.
QColor swatchLabelColor(const QColor& fill, bool darkScheme);

}  // namespace ColorVisionSectionRules
