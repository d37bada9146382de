#include "colour_vision/colour_vision_settings.h"

#include "settings/store/app_settings.h"

#include <QPointer>

ColorVisionSettings colorVisionSettingsFrom(const AppSettings& s) {
  ColorVisionSettings c;
  c.essentialTheme = s.uiTheme() == QLatin1String("essential");
  c.redGreenColorblindModeEnabled = s.redGreenColorblindModeEnabled();
  c.changeRedToBlueInRedGreenMode = s.changeRedToBlueInRedGreenMode();
  c.blueYellowColorblindModeEnabled = s.blueYellowColorblindModeEnabled();
  c.blueYellowColorPreference = s.blueYellowColorPreference();
  c.keepGreenAsGreenInBlueYellowMode = s.keepGreenAsGreenInBlueYellowMode();
  c.useWhiteMenuIcons = s.useWhiteMenuIcons();
  return c;
}

void useSettingsForColorVision(const AppSettings& settings) {
  QPointer<const AppSettings> weak(&settings);
  setColorVisionSettingsSource([weak] { return weak ? colorVisionSettingsFrom(*weak) : ColorVisionSettings{}; });
}

QMetaObject::Connection colorVisionChangeObserver(AppSettings& settings, QObject* context,
                                                  std::function<void()> onChange) {
  return QObject::connect(&settings, &AppSettings::settingChanged, context,
                          [onChange = std::move(onChange)](SettingId id) {
                            switch (id) {
                              case SettingId::uiTheme:
                              case SettingId::redGreenColorblindModeEnabled:
                              case SettingId::blueYellowColorblindModeEnabled:
                              case SettingId::blueYellowColorPreference:
                              case SettingId::changeRedToBlueInRedGreenMode:
                              case SettingId::keepGreenAsGreenInBlueYellowMode:
                                onChange();
                                break;
                              default:
                                break;
                            }
                          });
}
