#include "support/preferences/preferences_transfer.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "support/preferences/preferences_backup_format.h"
#include "support/preferences/preferences_key_groups.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/standard_folders.h"
#include "settings/store/app_update_preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

PreferencesTransfer::PreferencesTransfer(UserDefaults& defaults, AppSettings& settings,
                                         std::function<void()> reloadHotkeys, QString safetyCopyFolder)
    : m_defaults(defaults),
      m_settings(settings),
      m_reloadHotkeys(std::move(reloadHotkeys)),
      m_safetyCopyFolder(std::move(safetyCopyFolder)) {}

QString PreferencesTransfer::safetyCopyFolder() const {
  if (!m_safetyCopyFolder.isEmpty()) return m_safetyCopyFolder;
  return QDir(StandardFolders::configuration()).filePath(QStringLiteral("Preferences Backups"));
}

PreferencesTransfer& PreferencesTransfer::shared() {
  static PreferencesTransfer transfer(UserDefaults::standard(), AppSettings::shared(),
                                      [] { reloadHotkeys(HotkeyManager::shared()); });
  return transfer;
}

void PreferencesTransfer::reloadHotkeys(HotkeyManager& manager) {
  manager.unregisterAllHotkeys();
  manager.loadHotkeys();
  manager.registerAllHotkeys();
}

QJsonObject PreferencesTransfer::collectPreferencesForBackup() const {
  return ::collectPreferencesForBackup(m_defaults, m_settings);
}

QByteArray PreferencesTransfer::exportPreferencesBackup() const {
  return serializePreferencesBackup(collectPreferencesForBackup());
}

PreferencesTransfer::ImportPlan PreferencesTransfer::planImport(const QByteArray& data) {
  ImportPlan plan;
  if (data.size() > kMaxBackupBytes) {
    plan.error = QuilloraPreferencesTransferError::tooLarge;
    return plan;
  }
  const PreferencesBackupDecoding decoded = decodePreferencesBackup(data);
  if (decoded.error) {
    plan.error = decoded.error;
    return plan;
  }
  plan.review = reviewPreferencesImport(decoded.values, m_defaults, m_settings);
  // What the backup holds and no import writes is named too, so that nothing goes unmentioned.
  for (const QString& key : decoded.skippedKeys)
    plan.review.refused.append({key, preferencesBackupExclusionReason(key).value_or(QStringLiteral("not restored"))});
  std::stable_sort(plan.review.refused.begin(), plan.review.refused.end(),
                   [](const PreferencesImportRefusal& a, const PreferencesImportRefusal& b) { return a.key < b.key; });
  return plan;
}

namespace {

const QString kSafetyCopyPrefix = QStringLiteral("Before import ");

// The oldest of our own "Before import" copies beyond the newest `keep` go; nothing else in the
// folder is touched.
void pruneSafetyCopies(const QString& folder, int keep) {
  QFileInfoList copies;
  for (const QFileInfo& entry : QDir(folder).entryInfoList({kSafetyCopyPrefix + QStringLiteral("*.json")},
                                                           QDir::Files | QDir::NoSymLinks))
    copies << entry;
  std::sort(copies.begin(), copies.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.lastModified() != b.lastModified() ? a.lastModified() > b.lastModified() : a.fileName() > b.fileName();
  });
  for (qsizetype i = keep; i < copies.size(); ++i) QFile::remove(copies[i].absoluteFilePath());
}

}  // namespace

PreferencesTransfer::ApplyOutcome PreferencesTransfer::applyReviewedImport(const PreferencesImportReview& planned) {
  ApplyOutcome outcome;
  outcome.review = planned;
  // What the user confirmed may since have become what a recording fixed: asked again now.
  holdBackWhatCannotChangeNow(outcome.review, m_settings);
  const PreferencesImportReview& review = outcome.review;
  const auto tellHeld = [this, &review] { sayHeldBack(review); };
  // An import that changes nothing replaces nothing: there is nothing to keep a copy of.
  if (review.changes.isEmpty()) {
    applyPreferencesBackup(review.accepted);
    tellHeld();
    outcome.applied = true;
    return outcome;
  }
  // The preferences about to be replaced, as a backup the user can restore: without it nothing
  // is replaced.
  const QString folder = safetyCopyFolder();
  QString error;
  if (!QDir().mkpath(folder)) {
    outcome.error = QStringLiteral("The folder \u201c%1\u201d could not be created.").arg(folder);
    return outcome;
  }
  const QByteArray current = exportPreferencesBackup();
  const QString name = kSafetyCopyPrefix +
                       QStringLiteral("%1.json").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
  const QString written = NoClobberFile::createAtFreeName(
      QDir(folder).filePath(name), [&current](int fd, QString* why) { return AtomicFile::writeAllAndSync(fd, current, why); }, &error);
  if (written.isEmpty()) {
    outcome.error = error.isEmpty() ? QStringLiteral("The current preferences could not be saved first.") : error;
    return outcome;
  }
  pruneSafetyCopies(folder, kKeptSafetyCopies);
  applyPreferencesBackup(review.accepted);
  tellHeld();
  outcome.applied = true;
  outcome.safetyCopyPath = written;
  return outcome;
}

void PreferencesTransfer::sayHeldBack(const PreferencesImportReview& review) {
  // One alert for the whole import, however many of its entries were held back.
  for (const AppSettings::HeldSetting kind : review.held) m_settings.sayChangeRefused(kind);
}

std::optional<QuilloraPreferencesTransferError> PreferencesTransfer::importPreferencesBackup(const QByteArray& data) {
  if (data.size() > kMaxBackupBytes) return QuilloraPreferencesTransferError::tooLarge;
  const PreferencesBackupDecoding decoded = decodePreferencesBackup(data);
  if (decoded.error) return decoded.error;

  const QVariantMap values = decoded.values;
  const auto reviewAndApply = [this, values] {
    applyReviewedImport(reviewPreferencesImport(values, m_defaults, m_settings));
  };
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    reviewAndApply();
  } else {
    // Returns once the settings and hot keys have taken the backup up; a thread the main thread
    // itself waits for must not import.
    QMetaObject::invokeMethod(app, reviewAndApply, Qt::BlockingQueuedConnection);
  }
  return std::nullopt;
}

void PreferencesTransfer::applyPreferencesBackup(const QVariantMap& values) {
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    // A folder "not set" in the backup is at its default again.
    if (isNotSetFolderPreference(it.key(), it.value())) m_defaults.remove(it.key());
    else m_defaults.set(it.key(), it.value());
  }
  m_defaults.synchronize();
  m_settings.reloadFromUserDefaults(values.keys());
  // The update checker keeps its choices in memory: it takes them through its own change handling.
  if (AppUpdatePreferences* updates = AppUpdatePreferences::installed()) {
    if (values.contains(AppUpdatePreferences::kScheduleKey))
      updates->setSchedule(values.value(AppUpdatePreferences::kScheduleKey).toString());
    if (values.contains(AppUpdatePreferences::kChannelKey))
      updates->setChannel(values.value(AppUpdatePreferences::kChannelKey).toString());
  }
  if (m_reloadHotkeys) m_reloadHotkeys();
}
