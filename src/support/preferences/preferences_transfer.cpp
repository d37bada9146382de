#include "support/preferences/preferences_transfer.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "support/preferences/preferences_backup_format.h"
#include "support/preferences/preferences_key_groups.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

PreferencesTransfer::PreferencesTransfer(UserDefaults& defaults, AppSettings& settings,
                                         std::function<void()> reloadHotkeys)
    : m_defaults(defaults), m_settings(settings), m_reloadHotkeys(std::move(reloadHotkeys)) {}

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

std::optional<QuilloraPreferencesTransferError> PreferencesTransfer::importPreferencesBackup(const QByteArray& data) {
  const PreferencesBackupDecoding decoded = decodePreferencesBackup(data);
  if (decoded.error) return decoded.error;

  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    applyPreferencesBackup(decoded.values);
  } else {
    // Returns once the settings and hot keys have taken the backup up; a thread the main thread
    // itself waits for must not import.
    const QVariantMap values = decoded.values;
    QMetaObject::invokeMethod(
        app, [this, values] { applyPreferencesBackup(values); }, Qt::BlockingQueuedConnection);
  }
  return std::nullopt;
}

void PreferencesTransfer::applyPreferencesBackup(const QVariantMap& values) {
  for (auto it = values.cbegin(); it != values.cend(); ++it) m_defaults.set(it.key(), it.value());
  m_defaults.synchronize();
  m_settings.reloadFromUserDefaults(values.keys());
  if (m_reloadHotkeys) m_reloadHotkeys();
}
