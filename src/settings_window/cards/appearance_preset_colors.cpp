#include "settings_window/cards/appearance_preset_colors.h"

#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "settings/store/system_colors.h"

#include <QHash>
#include <cmath>

namespace AppearancePresetColors {

namespace {

QColor calibrated(float r, float g, float b) { return QColor::fromRgbF(r, g, b, 1.0f); }
QColor black() { return QColor(0, 0, 0); }

bool same(const QColor& a, const QColor& b) { return a == b; }

// A colour without a key is told apart from every other colour.
bool containsKey(const QList<QColor>& colors, const QColor& color) {
  const std::optional<ColorKey> key = presetColorKey(color);
  if (!key) return false;
  for (const QColor& c : colors)
    if (presetColorKey(c) == key) return true;
  return false;
}

}  // namespace

std::optional<ColorKey> presetColorKey(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QColor rgb = color.toRgb();
  const auto scaled = [](float component) { return int(std::lround(double(component) * 255.0)); };
  return ColorKey{scaled(rgb.redF()), scaled(rgb.greenF()), scaled(rgb.blueF()), scaled(rgb.alphaF())};
}

const QList<QColor>& basePresetColors() {
  using namespace SystemColors;
  static const QList<QColor> colors{blue(),   green(),  orange(), red(),    purple(), pink(),
                                    yellow(), teal(),   indigo(), cyan(),   gray(),   AppearancePresetColors::black()};
  return colors;
}

const QList<QColor>& extraPresetColors() {
  using namespace SystemColors;
  static const QList<QColor> colors{cyan(), orange(), teal(), indigo(), AppearancePresetColors::black(), gray(), mint(),
                                    calibrated(0.3f, 0.7f, 0.9f), calibrated(0.9f, 0.5f, 0.2f),
                                    calibrated(0.6f, 0.3f, 0.7f)};
  return colors;
}

ColorVisionChoice ColorVisionChoice::of(const AppSettings& s) {
  return {s.redGreenColorblindModeEnabled(), s.blueYellowColorblindModeEnabled(), s.blueYellowColorPreference(),
          s.changeRedToBlueInRedGreenMode(), s.keepGreenAsGreenInBlueYellowMode()};
}

QList<QColor> colorVisionAdjustedPresetBase(const ColorVisionChoice& choice) {
  using namespace SystemColors;
  QList<QColor> adjusted;
  const bool redGreen = choice.redGreen;
  const bool blueYellow = !redGreen && choice.blueYellow;
  const bool orangeChoice = choice.blueYellowPreference == QLatin1String("orange");
  for (const QColor& color : basePresetColors()) {
    QColor out = color;
    if (redGreen) {
      if (same(color, red())) out = choice.changeRedToBlue ? blue() : calibrated(1.0f, 0.4f, 0.3f);
      else if (same(color, green())) out = mint();
      else if (same(color, pink())) out = cyan();
    } else if (blueYellow) {
      if (same(color, blue())) out = orangeChoice ? orange() : purple();
      else if (same(color, yellow())) out = green();
      else if (same(color, green())) out = choice.keepGreenAsGreen ? green() : red();
      else if (same(color, purple()) && orangeChoice) out = orange();
    }
    adjusted << out;
  }
  return adjusted;
}

QList<QColor> uniquePresetColors(const QList<QColor>& colors) {
  QList<QColor> unique;
  for (const QColor& color : colors)
    if (!containsKey(unique, color)) unique << color;
  return unique;
}

QList<QColor> fillPresetColorsToTwelve(const QList<QColor>& colors) {
  constexpr qsizetype kCount = 12;
  if (colors.size() >= kCount) return colors.first(kCount);
  QList<QColor> filled = colors;
  for (const QColor& extra : extraPresetColors()) {
    if (filled.size() >= kCount) break;
    if (!containsKey(filled, extra)) filled << extra;
  }
  return filled;
}

QList<AppearancePresetColor> appearancePresetColors(const ColorVisionChoice& choice) {
  QList<AppearancePresetColor> swatches;
  const QList<QColor> colors = fillPresetColorsToTwelve(uniquePresetColors(colorVisionAdjustedPresetBase(choice)));
  for (qsizetype i = 0; i < colors.size(); ++i) {
    const QColor color = isBrownColor(colors.at(i)) ? SystemColors::orange() : colors.at(i);
    const std::optional<ColorKey> key = presetColorKey(color);
    const size_t id = key ? qHashMulti(0, (*key)[0], (*key)[1], (*key)[2], (*key)[3]) : qHash(i);
    swatches << AppearancePresetColor{id, color};
  }
  return swatches;
}

QColor defaultMenuBarIconColor() { return QColor::fromRgbF(1.0f, 0.98f, 0.98f, 1.0f); }

QColor defaultWindowHighlightColor(const AppSettings& settings) {
  if (settings.uiTheme() == QLatin1String("essential")) return QColor::fromRgbF(1.0f, 0.98f, 0.98f, 1.0f);
  return QColor::fromRgbF(0.0f, 0.6f, 1.0f, 1.0f);
}

void storeHighlightColor(AppSettings& settings, const QColor& color) {
  AppearanceSettings::setWindowHighlightColor(settings, isBrownColor(color) ? SystemColors::orange() : color);
}

}  // namespace AppearancePresetColors
