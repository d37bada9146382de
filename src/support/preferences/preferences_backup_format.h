#pragma once

// The preferences backup document: a JSON object {"schema", "version", "preferences"} whose
// preferences are typed entries ({"kind": "bool", "bool": true}, {"kind": "date", "double": …}),
// so that importing writes back the types that were exported.

#include "support/preferences/quillora_preferences_transfer_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace PreferencesBackupFormat {
inline const QString kSchema = QStringLiteral("quillora.preferences");
inline constexpr int kVersion = 1;
// The name the Preferences card offers for an export.
inline const QString kSuggestedFileName = QStringLiteral("Quillora Preferences.json");
}  // namespace PreferencesBackupFormat

// The typed entry of a stored value, or none for a type the format has no kind for. Inside an
// array or dictionary such an element or member is dropped and the rest kept.
std::optional<QJsonObject> encodePreferenceValue(const QVariant& value);
// The value of a typed entry, or none when the entry (at any depth) is invalid. Values are of
// the types the defaults store keeps: bool, qint64, double, QString, QByteArray, QDateTime (UTC),
// QVariantList, QVariantMap.
std::optional<QVariant> decodePreferenceEntry(const QJsonValue& entry);

// The document around the given typed entries, as written: UTF-8, indented, members sorted by
// name at every depth. The same preferences always give the same bytes.
QByteArray serializePreferencesBackup(const QJsonObject& preferences);

// All or nothing: the values of every key the exclusion rule does not skip, or the error of the
// first failed check.
struct PreferencesBackupDecoding {
  std::optional<QuilloraPreferencesTransferError> error;
  QVariantMap values;
  QStringList skippedKeys;  // the excluded keys the backup holds, in key order, never read
};
PreferencesBackupDecoding decodePreferencesBackup(const QByteArray& data);
