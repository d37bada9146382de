#pragma once

// The two groups of preferences that a preferences backup takes from the settings object's
// current values and that the reload after an import reads group by group
// (AppSettings::reloadInterfacePreferences / reloadCapturePreferences), in reading order.

#include "settings/store/app_settings.h"

#include <QList>

// 38 interface settings: colour vision, browser theme, menu presentation, toolkit, launchers,
// screen reader, notes and quit-protection overlay.
const QList<SettingId>& interfacePreferenceSettings();
// 29 capture settings: AppCore audio, exclusions, recording window, added applications, displays,
// web capture; the recording target last.
const QList<SettingId>& capturePreferenceSettings();
