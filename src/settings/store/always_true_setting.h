#pragma once

// Settings that cannot be turned off: a write of false stores nothing and posts nothing, and true
// is written back on a later turn of the main queue (loading forces them on, in
// settings_migrations.cpp). Included by settings_keys_*.cpp only.

#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"

#include <QPointer>

namespace AlwaysTrue {

// `notification` may be empty: the setting then posts nothing.
template <SettingId Id, const char* Notification>
void hook(AppSettings& settings, const QVariant&) {
  if (settings.value(Id).toBool()) {
    settings.defaults().set(AppSettings::keyOf(Id), true);
    if (Notification[0] != '\0') settings.post(QLatin1String(Notification));
    return;
  }
  QPointer<AppSettings> weak(&settings);
  settings.scheduler().async([weak] {
    if (weak) weak->setValue(Id, true);
  });
}

}  // namespace AlwaysTrue
