#include "settings/store/settings_notifications.h"

#define QUILLORA_SETTINGS_NOTIFICATION(function, text) \
  const QString& function() {                          \
    static const QString name = QStringLiteral(text);  \
    return name;                                       \
  }

namespace SettingsNotifications {

QUILLORA_SETTINGS_NOTIFICATION(selectSettingsTab, "QuilloraSelectSettingsTab")
QUILLORA_SETTINGS_NOTIFICATION(settingsTabRawValueKey, "settingsTabRawValue")
QUILLORA_SETTINGS_NOTIFICATION(settingsTabChanged, "QuilloraSettingsTabChanged")
QUILLORA_SETTINGS_NOTIFICATION(scrollToRecordingTargetCard, "QuilloraScrollToRecordingTargetCard")
QUILLORA_SETTINGS_NOTIFICATION(scrollToRecognizedGameAppsCard, "QuilloraScrollToRecognizedGameAppsCard")
QUILLORA_SETTINGS_NOTIFICATION(settingsWindowStyleChanged, "QuilloraSettingsWindowStyleChanged")
QUILLORA_SETTINGS_NOTIFICATION(settingsWindowTabBarStyleWillChange, "QuilloraSettingsWindowTabBarStyleWillChange")
QUILLORA_SETTINGS_NOTIFICATION(settingsWindowTabBarStyleChanged, "QuilloraSettingsWindowTabBarStyleChanged")
QUILLORA_SETTINGS_NOTIFICATION(uiThemeChanged, "QuilloraUIThemeChanged")

}  // namespace SettingsNotifications

#undef QUILLORA_SETTINGS_NOTIFICATION
