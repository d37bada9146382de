#pragma once

// Export and import of the preferences backup, the two operations behind the Preferences card.
// The card chooses the file and reads or writes its bytes (atomically); these turn preferences
// into the backup's bytes and a backup's bytes back into preferences the running application
// takes up at once. An import first works out what it would do (preferences_import_review.h):
// the card shows that and asks; only the entries the application accepts are written, after the
// preferences they replace were saved as a backup of their own.

#include "support/preferences/preferences_import_review.h"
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
  // A backup is a few kilobytes: anything over this is refused before it is read.
  static constexpr qint64 kMaxBackupBytes = 1024 * 1024;
  // The "Before import" copies kept in the safety-copy folder; older ones go.
  static constexpr int kKeptSafetyCopies = 5;

  // `settings` is the settings object over `defaults`; `reloadHotkeys` re-reads the hot-key
  // table from "CustomHotkeys" (the hot-key manager's loadHotkeys). The copies of the preferences
  // an import replaces go into `safetyCopyFolder` (empty: "Preferences Backups" in the
  // configuration folder).
  PreferencesTransfer(UserDefaults& defaults, AppSettings& settings, std::function<void()> reloadHotkeys,
                      QString safetyCopyFolder = {});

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

  // Decodes the whole backup and reviews it against the running application; an error when the
  // data is over the size limit or is no backup. Main thread (it reads the settings object).
  struct ImportPlan {
    std::optional<QuilloraPreferencesTransferError> error;
    PreferencesImportReview review;
  };
  ImportPlan planImport(const QByteArray& data);

  // What applying a plan did: where the replaced preferences were saved, or why nothing was
  // applied (the copy could not be written).
  struct ApplyOutcome {
    bool applied = false;
    QString safetyCopyPath;  // empty when nothing changed, so no copy was needed
    QString error;
    // The review as applied: what the settings refused at that moment (a recording had started
    // since the review) moved to its refused.
    PreferencesImportReview review;
  };
  // Holds back what cannot change now (holdBackWhatCannotChangeNow), saves the current
  // preferences as a backup in the safety-copy folder (only when the plan still changes
  // something; the newest kKeptSafetyCopies are kept), then writes the accepted values, and tells
  // the user of what was held back in one alert. Main thread.
  ApplyOutcome applyReviewedImport(const PreferencesImportReview& review);
  // The one alert of an import for what it held back (none when nothing was). Main thread.
  void sayHeldBack(const PreferencesImportReview& review);

  // Without asking: decodes and reviews on the calling thread's behalf, then applies the accepted
  // entries (after the safety copy) on the main thread; a caller on another thread waits until
  // the settings and hot keys have been reloaded. On an error nothing is written.
  std::optional<QuilloraPreferencesTransferError> importPreferencesBackup(const QByteArray& data);
  // Writes every value under its key (adding and replacing; only a folder key "not set" is
  // removed, back to its default), synchronises the store, reloads the settings object, the
  // update choices and then the hot keys. Main thread.
  void applyPreferencesBackup(const QVariantMap& values);

  QString safetyCopyFolder() const;

 private:
  UserDefaults& m_defaults;
  AppSettings& m_settings;
  std::function<void()> m_reloadHotkeys;
  QString m_safetyCopyFolder;
};
