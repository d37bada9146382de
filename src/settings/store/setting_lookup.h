#pragma once

// Reaching settings by property name, for the load steps, the factory reset and the list
// operations that work across every key group. A name that no group declares (a setting whose
// group is not part of this build) falls back to its user-defaults key, so that these steps
// keep their effect on the stored domain either way.

#include "settings/store/app_settings.h"

#include <QString>
#include <QVariant>
#include <optional>

// The declared setting of that property name, if any.
std::optional<SettingId> declaredSetting(const QString& name);

// The loaded value of the setting, else the stored value under `key` of the fallback's type,
// else the fallback.
bool boolSettingOr(AppSettings& settings, const QString& name, const QString& key, bool fallback);

// An ordinary write (hook, key, notifications) when the setting is declared; else the value is
// stored under `key` directly. Returns whether the setting was declared.
bool writeSettingOrKey(AppSettings& settings, const QString& name, const QString& key, const QVariant& value);
