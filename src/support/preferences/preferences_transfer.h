#pragma once

// Export and import of the preferences backup, the two operations behind the Preferences card.
// The card chooses the file and reads or writes its bytes (atomically); these turn preferences
// into the backup's bytes and a backup's bytes back into preferences the running application
// takes up at once.

#include "support/preferences/quillora_preferences_transfer_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class AppSettings;
class HotkeyManager;
class UserDefaults;

class PreferencesTransfer {
 public:
  // `settings` is the settings object over `defaults`; `reloadHotkeys` re-reads the hot-key
  // table from "CustomHotkeys" (the hot-key manager's loadHotkeys).
  PreferencesTransfer(UserDefaults& defaults, AppSettings& settings, std::function<void()> reloadHotkeys);

  // The standard defaults, the shared settings object and the shared hot-key manager.
  static PreferencesTransfer& shared();

  // The hot keys after an import: the table is read again from "CustomHotkeys" and the imported
  // shortcuts are grabbed in place of the old ones, which would otherwise keep firing.
  static void reloadHotkeys(HotkeyManager& manager);

  // The typed entries of every preference a backup carries (preferences_key_groups.h).
  QJsonObject collectPreferencesForBackup() const;
  // The backup document's bytes. Values the format cannot hold are left out; never fails.
  // Main thread (it reads the settings object).
  QByteArray exportPreferencesBackup() const;

  // Validates the whole backup on the calling thread, then applies it on the main thread; a
  // caller on another thread waits until the settings and hot keys have been reloaded. On an
  // error nothing is written.
  std::optional<QuilloraPreferencesTransferError> importPreferencesBackup(const QByteArray& data);
  // Writes every value under its key (adding and replacing, never removing), synchronises the
  // store, reloads the settings object and then the hot keys. Main thread.
  void applyPreferencesBackup(const QVariantMap& values);

 private:
  UserDefaults& m_defaults;
  AppSettings& m_settings;
  std::function<void()> m_reloadHotkeys;
};
