#pragma once

// What importing a decoded backup would do, worked out before anything is written: which entries
// the running application takes, which it refuses and why, and which of the taken values differ
// from the current ones (the output folders first), so that the user can see them and decide.
//
// An entry is taken when its key is one this application keeps as a preference (a setting of
// the settings object, the update checker's channel and schedule, the shortcut table, the output
// folders' access grants, or a key this installation already stores with the same kind of value)
// and its value is one the store keeps as it is: of the setting's kind, within its closed list
// and range (a value the store would load as something else is refused), and for a folder an
// existing folder the user can write to.

#include "settings/store/app_settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class UserDefaults;

struct PreferencesImportChange {
  QString key;
  QString label;   // what the user calls it ("Recording engine"), else the key
  QString before;  // the current value as shown, "Not set" when none
  QString after;
  bool folder = false;  // an output folder or its access
};

struct PreferencesImportRefusal {
  QString key;
  QString reason;  // "not a Quillora preference", "wrong kind of value", "value not accepted", ...
};

struct PreferencesImportReview {
  QVariantMap accepted;                    // what the import writes
  QList<PreferencesImportChange> changes;  // accepted values that differ, folders first
  QList<PreferencesImportRefusal> refused;  // by key
  // What of the refused the settings could not take now (a recording runs or starts): the import
  // says so in one alert.
  QList<AppSettings::HeldSetting> held;

  bool changesFolders() const;
  // "RecordingEngine (value not accepted)", one per refused key, in key order.
  QStringList refusedDescriptions() const;
};

PreferencesImportReview reviewPreferencesImport(const QVariantMap& decoded, const UserDefaults& domain,
                                                AppSettings& settings);

// Takes out of what the review accepts (and of its changes) every value the settings refuse now:
// what a recording that runs or is on its way has fixed (AppSettings::changeRefusedNow). Each is
// refused with its reason, kept in `held`, and never stored. Main thread.
void holdBackWhatCannotChangeNow(PreferencesImportReview& review, AppSettings& settings);

// The four output-folder paths and their access grants.
bool isFolderPreference(const QString& key);
