#include "support/preferences/preferences_key_groups.h"

#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_reload.h"
#include "settings/store/app_update_preferences.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_token_store.h"
#include "support/preferences/preferences_backup_format.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

const QStringList& excludedKeyMarkers() {
  static const QStringList markers{QStringLiteral("capturehistory"),     QStringLiteral("webcapturehistory"),
                                   QStringLiteral("recentcapturehistory"), QStringLiteral("capturerunjournal"),
                                   QStringLiteral("diagnosticsjournal"), QStringLiteral("webcapture.session"),
                                   QStringLiteral("webrecording.session")};
  return markers;
}

// The legacy token keys are copied into the keyring at the next launch; the service settings
// decide where tokens are sent; the archiver runs the program at the 7-Zip path.
const QSet<QString>& excludedKeys() {
  static const QSet<QString> keys = [] {
    // The account's e-mail belongs to the signed-in session, not to the preferences: a backup
    // from another account must not name this one.
    QSet<QString> set{SupportTokenStore::kAccessAccount, SupportTokenStore::kRefreshAccount,
                      QStringLiteral("SupportAccountEmail"), QStringLiteral("SevenZipExecutableCustomPath")};
    for (const QString& key : SupportServiceConfiguration::settingKeys()) set.insert(key);
    return set;
  }();
  return keys;
}

}  // namespace

bool isExcludedFromPreferencesBackup(const QString& key) {
  if (excludedKeys().contains(key)) return true;
  const QString lower = key.toLower();
  return std::any_of(excludedKeyMarkers().cbegin(), excludedKeyMarkers().cend(),
                     [&lower](const QString& marker) { return lower.contains(marker); });
}

std::optional<QString> preferencesBackupExclusionReason(const QString& key) {
  if (!isExcludedFromPreferencesBackup(key)) return std::nullopt;
  if (key == SupportTokenStore::kAccessAccount || key == SupportTokenStore::kRefreshAccount ||
      key == QLatin1String("SupportAccountEmail"))
    return QStringLiteral("belongs to the signed-in support account");
  if (SupportServiceConfiguration::settingKeys().contains(key))
    return QStringLiteral("support service setting, never taken from a backup");
  if (key == QLatin1String("SevenZipExecutableCustomPath"))
    return QStringLiteral("names a program to run, never taken from a backup");
  return QStringLiteral("history, journal or browser session");
}

QVariantMap interfaceGroupPreferences(const AppSettings& settings) {
  QVariantMap values;
  for (SettingId id : interfacePreferenceSettings()) values.insert(AppSettings::keyOf(id), settings.value(id));
  return values;
}

QVariantMap captureGroupPreferences(const AppSettings& settings) {
  QVariantMap values;
  for (SettingId id : capturePreferenceSettings()) {
    const QVariant value = settings.value(id);
    switch (AppSettings::kindOf(id)) {
      case SettingKind::StringList: {
        QStringList sorted = value.toStringList();
        std::sort(sorted.begin(), sorted.end());
        values.insert(AppSettings::keyOf(id), sorted);
        break;
      }
      case SettingKind::OptionalString:
        if (value.isValid() && !value.toString().isEmpty()) values.insert(AppSettings::keyOf(id), value.toString());
        break;
      case SettingKind::OptionalDisplayID:
        if (value.isValid()) values.insert(AppSettings::keyOf(id), qint64(value.toLongLong()));
        break;
      default: values.insert(AppSettings::keyOf(id), value); break;
    }
  }
  return values;
}

QVariantMap otherSettingPreferences(const AppSettings& settings) {
  QVariantMap values;
  for (int i = 0; i < int(SettingId::count); ++i) {
    const SettingId id = SettingId(i);
    if (interfacePreferenceSettings().contains(id) || capturePreferenceSettings().contains(id)) continue;
    const QVariant value = settings.value(id);
    switch (AppSettings::kindOf(id)) {
      case SettingKind::OptionalString:
        if (value.isValid()) values.insert(AppSettings::keyOf(id), value.toString());
        break;
      case SettingKind::OptionalDisplayID:
        if (value.isValid()) values.insert(AppSettings::keyOf(id), qint64(value.toLongLong()));
        break;
      default: values.insert(AppSettings::keyOf(id), value); break;
    }
  }
  return values;
}

QVariantMap updatePreferences(const UserDefaults& domain) {
  QString schedule;
  QString channel;
  if (const AppUpdatePreferences* updates = AppUpdatePreferences::installed()) {
    schedule = updates->scheduleName();
    channel = updates->channelName();
  }
  // The checker's own reading of what is stored: an unknown schedule is automatic, anything but
  // "beta" is stable.
  static const QStringList schedules{QStringLiteral("never"), QStringLiteral("daily"), QStringLiteral("weekly"),
                                     QStringLiteral("monthly"), QStringLiteral("automatic")};
  if (schedule.isEmpty()) {
    schedule = domain.stringOr(AppUpdatePreferences::kScheduleKey, {});
    if (!schedules.contains(schedule)) schedule = QStringLiteral("automatic");
  }
  if (channel.isEmpty())
    channel = domain.stringOr(AppUpdatePreferences::kChannelKey, {}) == QLatin1String("beta") ? QStringLiteral("beta")
                                                                                               : QStringLiteral("stable");
  return {{AppUpdatePreferences::kScheduleKey, schedule}, {AppUpdatePreferences::kChannelKey, channel}};
}

const QStringList& folderPathPreferenceKeys() {
  static const QStringList keys{QStringLiteral("RecordingOutputDirectoryPath"),
                                QStringLiteral("RecordingPreferredDefaultOutputDirectoryPath"),
                                QStringLiteral("WebCaptureOutputDirectoryPath"),
                                QStringLiteral("WebCapturePreferredDefaultOutputDirectoryPath")};
  return keys;
}

const QStringList& folderGrantPreferenceKeys() {
  static const QStringList keys{QStringLiteral("RecordingOutputDirectoryBookmark"),
                                QStringLiteral("RecordingPreferredDefaultOutputDirectoryBookmark"),
                                QStringLiteral("WebCaptureOutputDirectoryBookmark"),
                                QStringLiteral("WebCapturePreferredDefaultOutputDirectoryBookmark")};
  return keys;
}

QVariant notSetFolderPreference(const QString& key) {
  if (folderPathPreferenceKeys().contains(key)) return QString();
  if (folderGrantPreferenceKeys().contains(key)) return QByteArray();
  return {};
}

bool isNotSetFolderPreference(const QString& key, const QVariant& value) {
  if (folderPathPreferenceKeys().contains(key)) return value.typeId() == QMetaType::QString && value.toString().isEmpty();
  if (folderGrantPreferenceKeys().contains(key)) return value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty();
  return false;
}

void mergeEncodedPreferences(QJsonObject& into, const QVariantMap& source) {
  for (auto it = source.cbegin(); it != source.cend(); ++it) {
    if (isExcludedFromPreferencesBackup(it.key())) continue;
    if (const auto entry = encodePreferenceValue(it.value())) into.insert(it.key(), *entry);
  }
}

QJsonObject collectPreferencesForBackup(const UserDefaults& domain, const AppSettings& settings) {
  QVariantMap stored;
  for (const QString& key : domain.storedKeys()) stored.insert(key, domain.object(key));
  QJsonObject preferences;
  mergeEncodedPreferences(preferences, stored);
  mergeEncodedPreferences(preferences, otherSettingPreferences(settings));
  mergeEncodedPreferences(preferences, updatePreferences(domain));
  mergeEncodedPreferences(preferences, interfaceGroupPreferences(settings));
  mergeEncodedPreferences(preferences, captureGroupPreferences(settings));
  QVariantMap notSet;
  for (const QStringList* keys : {&folderPathPreferenceKeys(), &folderGrantPreferenceKeys()})
    for (const QString& key : *keys)
      if (!preferences.contains(key)) notSet.insert(key, notSetFolderPreference(key));
  mergeEncodedPreferences(preferences, notSet);
  return preferences;
}
