#pragma once

// Which preferences a backup carries: everything the application stored in its own defaults
// domain, completed and overridden by the current value of every setting of the settings object
// (a setting still at its default included, so that restoring a backup also undoes a later change
// away from the default) and of the update checker's channel and schedule; never histories,
// journals, remembered browser sessions, the support account (its tokens and e-mail), the support
// service's addresses and keys, or the archiver's program path.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class AppSettings;
class UserDefaults;

// True for a key no backup carries and no import writes: a key whose lower-cased form contains
// a history, journal or browser-session marker, the support account's keys, and the keys that
// decide where a login is sent or which program runs (a backup from elsewhere must not plant
// them).
bool isExcludedFromPreferencesBackup(const QString& key);
// Why an import leaves such a key out, for its "Not restored" line; none for any other key.
std::optional<QString> preferencesBackupExclusionReason(const QString& key);

// The 38 interface settings' current values (Booleans, numbers and texts).
QVariantMap interfaceGroupPreferences(const AppSettings& settings);
// The 25 capture settings' current values, the two sets of applications as sorted lists, and
// the microphone tags, the all-displays audio display and the two web-capture folders when set.
QVariantMap captureGroupPreferences(const AppSettings& settings);

// Every other setting's current value (absent optional ones left out), by the setting's kind.
QVariantMap otherSettingPreferences(const AppSettings& settings);
// The update checker's channel and schedule as it uses them (from the installed checker, else
// the stored choice or the checker's default).
QVariantMap updatePreferences(const UserDefaults& domain);

// The four output-folder paths and their four access grants (bookmarks). A backup carries all
// eight, a folder at its default as "not set" (an empty text or empty data), so that restoring it
// also undoes a later move of that folder; importing "not set" removes the key.
const QStringList& folderPathPreferenceKeys();
const QStringList& folderGrantPreferenceKeys();
// "Not set" as a backup holds it for one of the eight: "" for a path, empty data for a grant.
QVariant notSetFolderPreference(const QString& key);
bool isNotSetFolderPreference(const QString& key, const QVariant& value);

// Encodes each value of `source` into `into` under its key, replacing an entry already there; an
// excluded key or a value the format has no kind for is skipped and leaves `into` as it was.
void mergeEncodedPreferences(QJsonObject& into, const QVariantMap& source);

// The backup's "preferences": the stored domain, then every other setting and the update
// choices, then the interface group, then the capture group; then "not set" for each of the eight
// folder keys none of them gave.
QJsonObject collectPreferencesForBackup(const UserDefaults& domain, const AppSettings& settings);
