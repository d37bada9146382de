#pragma once

// What creating the settings object does beyond reading each key: the one-time migrations that
// run before the reads, the retired keys removed at every load, the load rules of settings whose
// stored form changed over time, and the steps after the reads and after creation. Registered
// with the load sequence by describeLoadingSettings (see app_settings.h).

#include <QStringList>

class AppSettings;
class SettingDescriptorTable;
class UserDefaults;

// One-time migrations, each guarded by its flag (or, for the shortcuts clean-up, by the key it
// removes). Idempotent across launches.
void migrateMediaStudioPlacementKeys(UserDefaults& defaults);
void migrateExtensionHostedShortcutKeys(UserDefaults& defaults);
void migrateInAppToolsMenuBarDefault(UserDefaults& defaults);
void removeRetiredWebCaptureKeys(UserDefaults& defaults);
// Runs on the created object: shows the Settings Windows manager on the launcher once.
void migrateSettingsWindowsManagerDefault(AppSettings& settings);

// Keys that are no longer settings, removed at every load, in removal order.
const QStringList& retiredSettingsKeys();
void removeRetiredSettingsKeys(UserDefaults& defaults);

// The Media Studio choices written under the keys older releases read.
void syncLegacyMediaToolKeys(AppSettings& settings);

// Lens shape names as stored: "circle", "square" or "rounded_rectangle"; anything else "circle".
QString normalizedMagnifierLensShape(const QString& stored);

// The flags of the one-time migrations; never cleared, not even by the factory reset.
const QStringList& migrationFlagKeys();

// Adds the steps above to the load sequence and gives the load rules to settings whose group
// did not give them one. Must be described after every key group.
void describeLoadingSettings(SettingDescriptorTable& table);
