#include "settings_window/tabs/pages/color_vision_section_rules.h"

#include "settings/store/app_settings.h"

namespace ColorVisionSectionRules {

namespace {
QColor blackLabel() { return QColor::fromRgbF(0, 0, 0, 0.85f); }
QColor whiteLabel() { return QColor::fromRgbF(1, 1, 1, 0.92f); }
QString truthWord(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
}  // namespace

Mode mode(const AppSettings& settings) {
  if (settings.redGreenColorblindModeEnabled()) return Mode::redGreen;
  if (settings.blueYellowColorblindModeEnabled()) return Mode::blueYellow;
  return Mode::off;
}

void selectStandardColors(AppSettings& settings) {
  settings.setRedGreenColorblindModeEnabled(false);
  settings.setBlueYellowColorblindModeEnabled(false);
}

void enableColorVisionMode(AppSettings& settings, Mode mode) {
  if (mode == Mode::redGreen) settings.setRedGreenColorblindModeEnabled(true);
  if (mode == Mode::blueYellow) settings.setBlueYellowColorblindModeEnabled(true);
}

bool isOrangePreferred(const AppSettings& settings) {
  return settings.blueYellowColorPreference() == QLatin1String("orange");
}

void setOrangePreferred(AppSettings& settings, bool orange) {
  settings.setBlueYellowColorPreference(orange ? QStringLiteral("orange") : QStringLiteral("purple"));
}

QString colorVisionStateKey(const AppSettings& settings) {
  return QStringList{truthWord(settings.redGreenColorblindModeEnabled()),
                     truthWord(settings.blueYellowColorblindModeEnabled()), settings.blueYellowColorPreference(),
                     truthWord(settings.changeRedToBlueInRedGreenMode()),
                     truthWord(settings.keepGreenAsGreenInBlueYellowMode())}
      .join(QLatin1Char('-'));
}

QColor swatchLabelColor(const QColor& fill, bool darkScheme) {
  if (!fill.isValid()) return darkScheme ? whiteLabel() : blackLabel();
  const QColor srgb = fill.toRgb();
  const double luminance = 0.2126 * srgb.redF() + 0.7152 * srgb.greenF() + 0.0722 * srgb.blueF();
  return luminance > 0.55 ? blackLabel() : whiteLabel();
}

}  // namespace ColorVisionSectionRules
