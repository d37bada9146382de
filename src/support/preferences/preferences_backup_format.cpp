#include "support/preferences/preferences_backup_format.h"

#include "support/preferences/preferences_key_groups.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

const QString kKind = QStringLiteral("kind");

QJsonObject typedEntry(const QString& kind, const QString& payloadMember, const QJsonValue& payload) {
  return QJsonObject{{kKind, kind}, {payloadMember, payload}};
}

QJsonObject typedEntry(const QString& kind, const QJsonValue& payload) { return typedEntry(kind, kind, payload); }

// A JSON number, or a Boolean counted as 1 or 0.
std::optional<double> numberOrBoolean(const QJsonValue& value) {
  if (value.isBool()) return value.toBool() ? 1.0 : 0.0;
  if (value.isDouble()) return value.toDouble();
  return std::nullopt;
}

// The integer part, cut toward zero; exact for integers the JSON text held as such. Numbers
// beyond the 64-bit range end at its bounds.
qint64 integerPart(const QJsonValue& value, double number) {
  const double truncated = std::trunc(number);
  if (value.isDouble()) {
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    if (exact != std::numeric_limits<qint64>::min() && double(exact) == truncated) return exact;
  }
  if (truncated >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
  if (truncated <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  return qint64(truncated);
}

// Standard alphabet, "=" padding, one line: anything else (whitespace, line breaks, the URL
// alphabet, missing padding) is refused.
std::optional<QByteArray> strictBase64(const QString& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  for (const QChar c : text) {
    const bool allowed = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                         c == QLatin1Char('/') || c == QLatin1Char('=');
    if (!allowed) return std::nullopt;
  }
  const auto decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded;
}

}  // namespace

std::optional<QJsonObject> encodePreferenceValue(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::QByteArray:
      return typedEntry(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QString: return typedEntry(QStringLiteral("string"), value.toString());
    case QMetaType::QDateTime: {
      const QDateTime when = value.toDateTime();
      if (!when.isValid()) return std::nullopt;
      return typedEntry(QStringLiteral("date"), QStringLiteral("double"), double(when.toMSecsSinceEpoch()) / 1000.0);
    }
    // A Boolean is known by its type, never by a number's value.
    case QMetaType::Bool: return typedEntry(QStringLiteral("bool"), value.toBool());
    case QMetaType::Double:
    case QMetaType::Float: return typedEntry(QStringLiteral("double"), value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return typedEntry(QStringLiteral("int"), qint64(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong number = value.toULongLong();
      if (number > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
      return typedEntry(QStringLiteral("int"), qint64(number));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      QJsonArray elements;
      for (const QVariant& element : value.toList())
        if (const auto entry = encodePreferenceValue(element)) elements.append(*entry);
      return typedEntry(QStringLiteral("array"), elements);
    }
    case QMetaType::QVariantMap: {
      QJsonObject members;
      const QVariantMap map = value.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (const auto entry = encodePreferenceValue(it.value())) members.insert(it.key(), *entry);
      return typedEntry(QStringLiteral("dictionary"), members);
    }
    default: return std::nullopt;
  }
}

std::optional<QVariant> decodePreferenceEntry(const QJsonValue& entry) {
  if (!entry.isObject()) return std::nullopt;
  const QJsonObject object = entry.toObject();
  const QJsonValue kindValue = object.value(kKind);
  if (!kindValue.isString()) return std::nullopt;
  const QString kind = kindValue.toString();
  const QString payloadMember = kind == QLatin1String("date") ? QStringLiteral("double") : kind;
  if (!object.contains(payloadMember)) return std::nullopt;
  const QJsonValue payload = object.value(payloadMember);

  if (kind == QLatin1String("string")) {
    if (!payload.isString()) return std::nullopt;
    return QVariant(payload.toString());
  }
  if (kind == QLatin1String("bool")) {
    const auto number = numberOrBoolean(payload);
    if (!number) return std::nullopt;
    return QVariant(*number != 0.0);
  }
  if (kind == QLatin1String("int")) {
    const auto number = numberOrBoolean(payload);
    if (!number) return std::nullopt;
    return QVariant(integerPart(payload, *number));
  }
  if (kind == QLatin1String("double")) {
    const auto number = numberOrBoolean(payload);
    if (!number) return std::nullopt;
    return QVariant(*number);
  }
  if (kind == QLatin1String("date")) {
    const auto seconds = numberOrBoolean(payload);
    if (!seconds) return std::nullopt;
    return QVariant(QDateTime::fromMSecsSinceEpoch(std::llround(*seconds * 1000.0), QTimeZone::utc()));
  }
  if (kind == QLatin1String("data")) {
    if (!payload.isString()) return std::nullopt;
    const auto bytes = strictBase64(payload.toString());
    if (!bytes) return std::nullopt;
    return QVariant(*bytes);
  }
  if (kind == QLatin1String("array")) {
    if (!payload.isArray()) return std::nullopt;
    QVariantList elements;
    for (const QJsonValue& element : payload.toArray()) {
      const auto decoded = decodePreferenceEntry(element);
      if (!decoded) return std::nullopt;
      elements.append(*decoded);
    }
    return QVariant(elements);
  }
  if (kind == QLatin1String("dictionary")) {
    if (!payload.isObject()) return std::nullopt;
    QVariantMap members;
    const QJsonObject in = payload.toObject();
    for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
      const auto decoded = decodePreferenceEntry(it.value());
      if (!decoded) return std::nullopt;
      members.insert(it.key(), *decoded);
    }
    return QVariant(members);
  }
  return std::nullopt;
}

QByteArray serializePreferencesBackup(const QJsonObject& preferences) {
  const QJsonObject document{{QStringLiteral("schema"), PreferencesBackupFormat::kSchema},
                             {QStringLiteral("version"), PreferencesBackupFormat::kVersion},
                             {QStringLiteral("preferences"), preferences}};
  return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

PreferencesBackupDecoding decodePreferencesBackup(const QByteArray& data) {
  PreferencesBackupDecoding result;
  auto fail = [&result](QuilloraPreferencesTransferError error) {
    result.error = error;
    result.values.clear();
    return result;
  };

  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
  if (parseError.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray()))
    return fail(QuilloraPreferencesTransferError::unreadable);
  if (!document.isObject()) return fail(QuilloraPreferencesTransferError::invalidSchema);
  const QJsonObject top = document.object();

  const QJsonValue schema = top.value(QStringLiteral("schema"));
  if (!schema.isString() || schema.toString() != PreferencesBackupFormat::kSchema)
    return fail(QuilloraPreferencesTransferError::invalidSchema);

  const QJsonValue versionValue = top.value(QStringLiteral("version"));
  const auto version = numberOrBoolean(versionValue);
  if (!version) return fail(QuilloraPreferencesTransferError::invalidSchema);
  if (std::trunc(*version) != double(PreferencesBackupFormat::kVersion))
    return fail(QuilloraPreferencesTransferError::unsupportedVersion);

  const QJsonValue preferences = top.value(QStringLiteral("preferences"));
  if (!preferences.isObject()) return fail(QuilloraPreferencesTransferError::invalidSchema);
  const QJsonObject entries = preferences.toObject();
  for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
    // Skipped before the entry is looked at: an excluded key may hold anything.
    if (isExcludedFromPreferencesBackup(it.key())) {
      result.skippedKeys << it.key();
      continue;
    }
    const auto value = decodePreferenceEntry(it.value());
    if (!value) return fail(QuilloraPreferencesTransferError::invalidSchema);
    result.values.insert(it.key(), *value);
  }
  return result;
}
