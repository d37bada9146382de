#include "archiver/interface/archiver_destination.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QString> ArchiverDestination::resolvedURL() const {
  const QString trimmed = path.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (!QFileInfo::exists(trimmed)) return std::nullopt;
  return trimmed;
}

QByteArray ArchiverDestination::encodeList(const QList<ArchiverDestination>& destinations) {
  QJsonArray array;
  for (const ArchiverDestination& destination : destinations)
    array.append(QJsonObject{{QStringLiteral("id"), destination.id},
                             {QStringLiteral("label"), destination.label},
                             {QStringLiteral("path"), destination.path},
                             {QStringLiteral("isBuiltIn"), destination.isBuiltIn},
                             {QStringLiteral("symbolName"), destination.symbolName}});
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ArchiverDestination>> ArchiverDestination::decodeList(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  QList<ArchiverDestination> destinations;
  for (const QJsonValue& value : document.array()) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue label = object.value(QStringLiteral("label"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue builtIn = object.value(QStringLiteral("isBuiltIn"));
    const QJsonValue symbol = object.value(QStringLiteral("symbolName"));
    if (!id.isString() || !label.isString() || !path.isString() || !builtIn.isBool() || !symbol.isString())
      return std::nullopt;
    destinations.append({id.toString(), label.toString(), path.toString(), builtIn.toBool(), symbol.toString()});
  }
  return destinations;
}
