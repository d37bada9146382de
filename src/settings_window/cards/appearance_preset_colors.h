#pragma once

#include <QColor>
#include <QList>
#include <array>
#include <optional>

class AppSettings;

// One swatch of the colour cards' preset grid. Swatches compare by id alone: the hash of the
// colour's key, stable within one run.
struct AppearancePresetColor {
  size_t id = 0;
  QColor color;
  friend bool operator==(const AppearancePresetColor& a, const AppearancePresetColor& b) { return a.id == b.id; }
};

namespace AppearancePresetColors {

// sRGB red, green, blue and alpha scaled to 0–255 and rounded; nothing for an invalid colour.
using ColorKey = std::array<int, 4>;
std::optional<ColorKey> presetColorKey(const QColor& color);

// The twelve base colours and the ten that fill a list cut short by de-duplication.
const QList<QColor>& basePresetColors();
const QList<QColor>& extraPresetColors();

// The colour-vision settings the presets follow.
struct ColorVisionChoice {
  bool redGreen = false;
  bool blueYellow = false;
  QString blueYellowPreference;  // "orange" or anything else (purple)
  bool changeRedToBlue = false;
  bool keepGreenAsGreen = false;
  static ColorVisionChoice of(const AppSettings& settings);
};

// The base list with the colour-vision replacements; red-green wins when both modes are on.
QList<QColor> colorVisionAdjustedPresetBase(const ColorVisionChoice& choice);
// First of each key kept, order unchanged.
QList<QColor> uniquePresetColors(const QList<QColor>& colors);
// Cut to twelve, or filled from the extras whose key is not yet present.
QList<QColor> fillPresetColorsToTwelve(const QList<QColor>& colors);

// The twelve swatches for the current colour-vision settings, never brown.
QList<AppearancePresetColor> appearancePresetColors(const ColorVisionChoice& choice);
inline QList<AppearancePresetColor> appearancePresetColors(const AppSettings& settings) {
  return appearancePresetColors(ColorVisionChoice::of(settings));
}

// The icon colour before any was chosen.
QColor defaultMenuBarIconColor();
// Essential keeps its own neutral; every other theme the blue.
QColor defaultWindowHighlightColor(const AppSettings& settings);
// A brown colour is stored as orange: brown never marks a window.
void storeHighlightColor(AppSettings& settings, const QColor& color);

}  // namespace AppearancePresetColors
