#include "settings_window/tabs/pages/appearance_tab_layout.h"

#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"

namespace AppearanceTabLayout {

QList<SettingsPopoutCardID> shownCards(const AppSettings& settings) {
  QList<SettingsPopoutCardID> cards{SettingsPopoutCardID::interfaceTheme};
  if (AppearanceSettings::themeSupportsColorblindMode(settings.uiTheme())) cards << SettingsPopoutCardID::colorVision;
  if (settings.webCaptureNetworkEnabled() || settings.webRecordingNetworkEnabled())
    cards << SettingsPopoutCardID::inAppBrowserTheme;
  if (settings.uiThemeCase() != QuilloraUITheme::essential)
    cards << SettingsPopoutCardID::menuBarIcon << SettingsPopoutCardID::windowHighlight;
  return cards;
}

}  // namespace AppearanceTabLayout
