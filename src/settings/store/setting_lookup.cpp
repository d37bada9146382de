#include "settings/store/setting_lookup.h"

#include "platform/foundation/user_defaults.h"

std::optional<SettingId> declaredSetting(const QString& name) {
  const std::optional<SettingId> id = AppSettings::settingNamed(name);
  // settingNamed also answers user-defaults keys; only the property name counts here.
  if (id && AppSettings::nameOf(*id) == name) return id;
  return std::nullopt;
}

bool boolSettingOr(AppSettings& settings, const QString& name, const QString& key, bool fallback) {
  if (const auto id = declaredSetting(name)) return settings.value(*id).toBool();
  return settings.defaults().boolOr(key, fallback);
}

bool writeSettingOrKey(AppSettings& settings, const QString& name, const QString& key, const QVariant& value) {
  if (const auto id = declaredSetting(name)) {
    settings.setValue(*id, value);
    return true;
  }
  settings.defaults().set(key, value);
  return false;
}
