#include "support/preferences/preferences_import_review.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "settings/store/app_update_preferences.h"
#include "support/preferences/preferences_key_groups.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

const QString kHotkeysKey = QStringLiteral("CustomHotkeys");

const QStringList& folderPathKeys() { return folderPathPreferenceKeys(); }
const QStringList& folderGrantKeys() { return folderGrantPreferenceKeys(); }

// Texts whose loaders keep whatever they are given: the cases the application knows.
const QHash<QString, QStringList>& closedLists() {
  static const QHash<QString, QStringList> lists{
      {QStringLiteral("RecordingEngine"), {QStringLiteral("sc"), QStringLiteral("appcore"), QStringLiteral("cameracore")}},
      {AppUpdatePreferences::kChannelKey, {QStringLiteral("stable"), QStringLiteral("beta")}},
      {AppUpdatePreferences::kScheduleKey,
       {QStringLiteral("never"), QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
        QStringLiteral("automatic")}},
  };
  return lists;
}

const QHash<QString, QString>& labels() {
  static const QHash<QString, QString> names{
      {QStringLiteral("RecordingOutputDirectoryPath"), QStringLiteral("Recording and screenshot folder")},
      {QStringLiteral("RecordingPreferredDefaultOutputDirectoryPath"), QStringLiteral("Default save folder")},
      {QStringLiteral("WebCaptureOutputDirectoryPath"), QStringLiteral("Web capture folder")},
      {QStringLiteral("WebCapturePreferredDefaultOutputDirectoryPath"), QStringLiteral("Default web capture folder")},
      {QStringLiteral("RecordingOutputDirectoryBookmark"), QStringLiteral("Access to the save folder")},
      {QStringLiteral("RecordingPreferredDefaultOutputDirectoryBookmark"),
       QStringLiteral("Access to the default save folder")},
      {QStringLiteral("WebCaptureOutputDirectoryBookmark"), QStringLiteral("Access to the web capture folder")},
      {QStringLiteral("WebCapturePreferredDefaultOutputDirectoryBookmark"),
       QStringLiteral("Access to the default web capture folder")},
      {QStringLiteral("RecordingEngine"), QStringLiteral("Recording engine")},
      {QStringLiteral("ScreenshotFormat"), QStringLiteral("Screenshot format")},
      {QStringLiteral("RecordingFormat"), QStringLiteral("Recording format")},
      {QStringLiteral("QuilloraUITheme"), QStringLiteral("Interface theme")},
      {AppUpdatePreferences::kChannelKey, QStringLiteral("Update channel")},
      {AppUpdatePreferences::kScheduleKey, QStringLiteral("Update schedule")},
      {kHotkeysKey, QStringLiteral("Keyboard shortcuts")},
  };
  return names;
}

std::optional<UserDefaults::Type> storeTypeOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool: return UserDefaults::Type::Bool;
    case QMetaType::LongLong: return UserDefaults::Type::Integer;
    case QMetaType::Double: return UserDefaults::Type::Double;
    case QMetaType::QString: return UserDefaults::Type::String;
    case QMetaType::QByteArray: return UserDefaults::Type::Data;
    case QMetaType::QDateTime: return UserDefaults::Type::Date;
    case QMetaType::QVariantList: return UserDefaults::Type::Array;
    case QMetaType::QVariantMap: return UserDefaults::Type::Dictionary;
    default: return std::nullopt;
  }
}

bool isNumberType(UserDefaults::Type type) {
  return type == UserDefaults::Type::Integer || type == UserDefaults::Type::Double;
}

// The decoded value when it is of the setting's kind, as the store writes that kind; none
// otherwise (no conversion between kinds: a text is never read as a number or a switch).
std::optional<QVariant> valueOfKind(SettingKind kind, const QVariant& value) {
  const int type = value.typeId();
  switch (kind) {
    case SettingKind::Bool:
      if (type == QMetaType::Bool) return value;
      break;
    case SettingKind::Int:
      if (type == QMetaType::LongLong && value.toLongLong() >= std::numeric_limits<int>::min() &&
          value.toLongLong() <= std::numeric_limits<int>::max())
        return QVariant(qint64(value.toLongLong()));
      break;
    case SettingKind::Double:
      if (type == QMetaType::Double && std::isfinite(value.toDouble())) return value;
      if (type == QMetaType::LongLong) return QVariant(double(value.toLongLong()));
      break;
    case SettingKind::String:
    case SettingKind::OptionalString:
      if (type == QMetaType::QString) return value;
      break;
    case SettingKind::StringList:
      if (type == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        if (std::all_of(list.cbegin(), list.cend(), [](const QVariant& v) { return v.typeId() == QMetaType::QString; }))
          return value;
      }
      break;
    case SettingKind::Data:
      if (type == QMetaType::QByteArray) return value;
      break;
    case SettingKind::OptionalDisplayID:
      if (type == QMetaType::LongLong && value.toLongLong() >= 0 &&
          value.toLongLong() <= qint64(std::numeric_limits<quint32>::max()))
        return value;
      break;
  }
  return std::nullopt;
}

bool sameSettingValue(SettingKind kind, const QVariant& a, const QVariant& b) {
  switch (kind) {
    case SettingKind::Bool: return a.toBool() == b.toBool();
    case SettingKind::Int:
    case SettingKind::OptionalDisplayID: return a.isValid() == b.isValid() && a.toLongLong() == b.toLongLong();
    case SettingKind::Double: return a.toDouble() == b.toDouble();
    case SettingKind::String: return a.toString() == b.toString();
    // An empty optional text is no text.
    case SettingKind::OptionalString: return a.toString() == b.toString();
    case SettingKind::StringList: return a.toStringList() == b.toStringList();
    case SettingKind::Data: return a.toByteArray() == b.toByteArray();
  }
  return false;
}

// An absolute path of an existing folder the user may write into; empty clears the setting.
bool isUsableFolder(const QString& path) {
  if (path.isEmpty()) return true;
  const QFileInfo info(path);
  return QDir::isAbsolutePath(path) && info.isDir() && info.isWritable() && info.isExecutable();
}

// The folder a path names, as the file system has it: ".." taken away and links followed, so
// that what is checked and shown is where files would go. Unchanged when it names nothing (the
// check then refuses it).
QString resolvedFolder(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return path;
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QString shownText(const QString& text) { return text.size() > 80 ? text.left(79) + QChar(0x2026) : text; }

// A folder grant is shown as the folder it points to.
QString shownGrant(const QByteArray& bookmark) {
  if (bookmark.isEmpty()) return QStringLiteral("Not set");
  const std::optional<FolderBookmark::Resolved> resolved = FolderBookmark::resolve(bookmark);
  if (!resolved || resolved->path.isEmpty()) return QStringLiteral("Set");
  return shownText(resolved->path) + (resolved->stale ? QStringLiteral(" (moved or replaced)") : QString());
}

QString shown(const QVariant& value) {
  if (!value.isValid()) return QStringLiteral("Not set");
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("On") : QStringLiteral("Off");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QString::number(value.toLongLong());
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 6);
    case QMetaType::QString: {
      const QString text = value.toString();
      if (text.isEmpty()) return QStringLiteral("Not set");
      return shownText(text);
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      const qsizetype count = value.toList().size();
      return count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count);
    }
    case QMetaType::QByteArray: return value.toByteArray().isEmpty() ? QStringLiteral("Not set") : QStringLiteral("Set");
    default: return QStringLiteral("Set");
  }
}

class Reviewer {
 public:
  Reviewer(const UserDefaults& domain, AppSettings& settings)
      : m_domain(domain), m_settings(settings), m_scratch(UserDefaults::makeScratch()),
        m_updates(updatePreferences(domain)) {}

  // Why the entry is refused, or none; `current` receives the value in force now.
  std::optional<QString> refusal(const QString& key, const QVariant& value, QVariant& current) {
    if (const std::optional<SettingId> id = AppSettings::settingNamed(key); id && AppSettings::keyOf(*id) == key)
      return settingRefusal(*id, value, current);
    if (closedLists().contains(key)) {
      if (value.typeId() != QMetaType::QString) return QStringLiteral("wrong kind of value");
      if (!closedLists().value(key).contains(value.toString())) return QStringLiteral("value not accepted");
      current = m_updates.value(key);
      return std::nullopt;
    }
    if (key == kHotkeysKey || folderGrantKeys().contains(key)) {
      if (value.typeId() != QMetaType::QByteArray) return QStringLiteral("wrong kind of value");
      current = m_domain.object(key);
      return std::nullopt;
    }
    // Any other key only where this installation keeps it already, with the same kind of value.
    const std::optional<UserDefaults::Type> stored = m_domain.storedType(key);
    if (!stored) return QStringLiteral("not a Quillora preference");
    const std::optional<UserDefaults::Type> given = storeTypeOf(value);
    if (!given || (*given != *stored && !(isNumberType(*given) && isNumberType(*stored))))
      return QStringLiteral("wrong kind of value");
    current = m_domain.object(key);
    return std::nullopt;
  }

  bool differs(const QString& key, const QVariant& value, const QVariant& current) const {
    // A folder grant "not set" changes nothing where none is stored.
    if (isNotSetFolderPreference(key, value) && (!current.isValid() || isNotSetFolderPreference(key, current)))
      return false;
    if (const std::optional<SettingId> id = AppSettings::settingNamed(key); id && AppSettings::keyOf(*id) == key)
      return !sameSettingValue(AppSettings::kindOf(*id), value, current);
    return value != current;
  }

 private:
  std::optional<QString> settingRefusal(SettingId id, const QVariant& value, QVariant& current) {
    const SettingKind kind = AppSettings::kindOf(id);
    const QString key = AppSettings::keyOf(id);
    const std::optional<QVariant> typed = valueOfKind(kind, value);
    if (!typed) return QStringLiteral("wrong kind of value");
    current = m_settings.value(id);
    if (closedLists().contains(key) && !closedLists().value(key).contains(typed->toString()))
      return QStringLiteral("value not accepted");
    if (folderPathKeys().contains(key)) {
      if (!isUsableFolder(typed->toString())) return QStringLiteral("folder does not exist or cannot be written");
      return std::nullopt;
    }
    // The target's loader follows the engine and remembers targets in the settings object; the
    // correction after the reload fits any target to the engine.
    if (id == SettingId::recordingTarget) return std::nullopt;
    // What loading makes of the value alone: a value it changes (another case of a closed list, a
    // number out of range) is not one the store keeps.
    m_scratch->set(key, *typed);
    const QVariant loaded = m_settings.loadedValue(id, *m_scratch);
    m_scratch->remove(key);
    if (!sameSettingValue(kind, loaded, *typed)) return QStringLiteral("value not accepted");
    return std::nullopt;
  }

  const UserDefaults& m_domain;
  AppSettings& m_settings;
  std::unique_ptr<UserDefaults> m_scratch;
  QVariantMap m_updates;
};

}  // namespace

bool isFolderPreference(const QString& key) { return folderPathKeys().contains(key) || folderGrantKeys().contains(key); }

bool PreferencesImportReview::changesFolders() const {
  return std::any_of(changes.cbegin(), changes.cend(), [](const PreferencesImportChange& change) { return change.folder; });
}

QStringList PreferencesImportReview::refusedDescriptions() const {
  QStringList lines;
  for (const PreferencesImportRefusal& refusal : refused) lines << QStringLiteral("%1 (%2)").arg(refusal.key, refusal.reason);
  return lines;
}

PreferencesImportReview reviewPreferencesImport(const QVariantMap& decoded, const UserDefaults& domain,
                                                AppSettings& settings) {
  PreferencesImportReview review;
  Reviewer reviewer(domain, settings);
  for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) {
    if (isExcludedFromPreferencesBackup(it.key())) continue;
    QVariant value = it.value();
    if (folderPathKeys().contains(it.key()) && value.typeId() == QMetaType::QString)
      value = resolvedFolder(value.toString());
    QVariant current;
    if (const std::optional<QString> why = reviewer.refusal(it.key(), value, current)) {
      review.refused.append({it.key(), *why});
      continue;
    }
    review.accepted.insert(it.key(), value);
    if (!reviewer.differs(it.key(), value, current)) continue;
    const bool folder = isFolderPreference(it.key());
    const bool grant = folderGrantKeys().contains(it.key());
    review.changes.append({it.key(), labels().value(it.key(), it.key()),
                           grant && current.typeId() == QMetaType::QByteArray ? shownGrant(current.toByteArray()) : shown(current),
                           grant ? shownGrant(value.toByteArray()) : shown(value), folder});
  }
  std::stable_sort(review.changes.begin(), review.changes.end(),
                   [](const PreferencesImportChange& a, const PreferencesImportChange& b) {
                     if (a.folder != b.folder) return a.folder;
                     return a.label.localeAwareCompare(b.label) < 0;
                   });
  holdBackWhatCannotChangeNow(review, settings);
  return review;
}

void holdBackWhatCannotChangeNow(PreferencesImportReview& review, AppSettings& settings) {
  for (const QString& key : review.accepted.keys()) {
    const std::optional<SettingId> id = AppSettings::settingNamed(key);
    if (!id || AppSettings::keyOf(*id) != key) continue;
    const std::optional<AppSettings::ChangeRefusal> refusal = settings.changeRefusedNow(*id, review.accepted.value(key));
    if (!refusal) continue;
    review.accepted.remove(key);
    review.changes.removeIf([&key](const PreferencesImportChange& change) { return change.key == key; });
    review.refused.append({key, refusal->reason});
    if (!review.held.contains(refusal->kind)) review.held.append(refusal->kind);
  }
  std::stable_sort(review.refused.begin(), review.refused.end(),
                   [](const PreferencesImportRefusal& a, const PreferencesImportRefusal& b) { return a.key < b.key; });
}
