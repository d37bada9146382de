#include "recording_windows/audio/per_app_audio_microphone_tags_payload.h"

#include "platform/foundation/uuid.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace {

double clampedComponent(double value) {
  if (std::isnan(value) || value < 0) return 0;
  return value > 1 ? 1 : value;
}

// Every listed key must be there and be a number.
std::optional<PerAppAudioMicrophoneTagColorComponents> decodeTagColor(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  double parts[4];
  const char* keys[4] = {"r", "g", "b", "a"};
  for (int i = 0; i < 4; ++i) {
    const QJsonValue part = object.value(QLatin1String(keys[i]));
    if (!part.isDouble()) return std::nullopt;
    parts[i] = part.toDouble();
  }
  return PerAppAudioMicrophoneTagColorComponents{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<PerAppAudioMicrophoneTagDefinition> decodeTagDefinition(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue id = object.value(QLatin1String("id"));
  const QJsonValue title = object.value(QLatin1String("title"));
  if (!id.isString() || !title.isString()) return std::nullopt;
  const std::optional<PerAppAudioMicrophoneTagColorComponents> color = decodeTagColor(object.value(QLatin1String("color")));
  if (!color) return std::nullopt;
  return PerAppAudioMicrophoneTagDefinition{id.toString(), title.toString(), *color};
}

}  // namespace

PerAppAudioMicrophoneTagColorComponents PerAppAudioMicrophoneTagColorComponents::clamped(double r, double g, double b,
                                                                                       double a) {
  return {clampedComponent(r), clampedComponent(g), clampedComponent(b), clampedComponent(a)};
}

PerAppAudioMicrophoneTagColorComponents PerAppAudioMicrophoneTagColorComponents::fromColor(const QColor& color) {
  // Converting an extended-range colour would clamp it first; read it as it is and clamp here.
  const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
  return clamped(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

QColor PerAppAudioMicrophoneTagColorComponents::color() const {
  return QColor::fromRgbF(float(clampedComponent(r)), float(clampedComponent(g)), float(clampedComponent(b)),
                          float(clampedComponent(a)));
}

std::optional<PerAppAudioMicrophoneTagsPayload> PerAppAudioMicrophoneTagsPayload::decode(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject root = document.object();
  const QJsonValue definitions = root.value(QLatin1String("definitions"));
  const QJsonValue devices = root.value(QLatin1String("deviceTagIDs"));
  if (!definitions.isArray() || !devices.isObject()) return std::nullopt;
  PerAppAudioMicrophoneTagsPayload payload;
  for (const QJsonValue& entry : definitions.toArray()) {
    const std::optional<PerAppAudioMicrophoneTagDefinition> definition = decodeTagDefinition(entry);
    if (!definition) return std::nullopt;
    payload.definitions.append(*definition);
  }
  const QJsonObject deviceObject = devices.toObject();
  for (auto it = deviceObject.begin(); it != deviceObject.end(); ++it) {
    if (!it.value().isArray()) return std::nullopt;
    QStringList ids;
    for (const QJsonValue& id : it.value().toArray()) {
      if (!id.isString()) return std::nullopt;
      ids.append(id.toString());
    }
    payload.deviceTagIDs.insert(it.key(), ids);
  }
  payload.pruneAssignments();
  return payload;
}

QByteArray PerAppAudioMicrophoneTagsPayload::encode() const {
  QJsonArray definitionArray;
  for (const PerAppAudioMicrophoneTagDefinition& definition : definitions) {
    definitionArray.append(QJsonObject{
        {QStringLiteral("id"), definition.id},
        {QStringLiteral("title"), definition.title},
        {QStringLiteral("color"), QJsonObject{{QStringLiteral("r"), definition.color.r},
                                              {QStringLiteral("g"), definition.color.g},
                                              {QStringLiteral("b"), definition.color.b},
                                              {QStringLiteral("a"), definition.color.a}}}});
  }
  QJsonObject deviceObject;
  for (auto it = deviceTagIDs.begin(); it != deviceTagIDs.end(); ++it)
    deviceObject.insert(it.key(), QJsonArray::fromStringList(it.value()));
  // QJsonObject keeps its keys sorted, so an equal payload always gives the same bytes.
  return QJsonDocument(QJsonObject{{QStringLiteral("definitions"), definitionArray},
                                   {QStringLiteral("deviceTagIDs"), deviceObject}})
      .toJson(QJsonDocument::Compact);
}

QList<PerAppAudioMicrophoneTagDefinition> PerAppAudioMicrophoneTagsPayload::tags(const QString& deviceUID) const {
  QHash<QString, const PerAppAudioMicrophoneTagDefinition*> byID;
  for (const PerAppAudioMicrophoneTagDefinition& definition : definitions)
    if (!byID.contains(definition.id)) byID.insert(definition.id, &definition);
  QList<PerAppAudioMicrophoneTagDefinition> found;
  for (const QString& id : deviceTagIDs.value(deviceUID))
    if (const PerAppAudioMicrophoneTagDefinition* definition = byID.value(id)) found.append(*definition);
  return found;
}

bool PerAppAudioMicrophoneTagsPayload::isTagAssigned(const QString& tagID, const QString& deviceUID) const {
  return deviceTagIDs.value(deviceUID).contains(tagID);
}

void PerAppAudioMicrophoneTagsPayload::pruneAssignments() {
  QSet<QString> defined;
  for (const PerAppAudioMicrophoneTagDefinition& definition : definitions) defined.insert(definition.id);
  for (auto it = deviceTagIDs.begin(); it != deviceTagIDs.end();) {
    QStringList kept;
    for (const QString& id : it.value())
      if (defined.contains(id) && !kept.contains(id)) kept.append(id);
    if (kept.isEmpty()) {
      it = deviceTagIDs.erase(it);
    } else {
      it.value() = kept;
      ++it;
    }
  }
}

void PerAppAudioMicrophoneTagsPayload::removeTagFromAllDevices(const QString& tagID) {
  for (auto it = deviceTagIDs.begin(); it != deviceTagIDs.end();) {
    it.value().removeAll(tagID);
    if (it.value().isEmpty()) it = deviceTagIDs.erase(it);
    else ++it;
  }
}

void PerAppAudioMicrophoneTagsPayload::addTag(const QString& title, const QColor& color) {
  const QString trimmed = title.trimmed();
  if (trimmed.isEmpty()) return;
  definitions.append({Uuid::make(), trimmed, PerAppAudioMicrophoneTagColorComponents::fromColor(color)});
  pruneAssignments();
}

void PerAppAudioMicrophoneTagsPayload::deleteTag(const QString& tagIDToDelete) {
  // A copy: callers pass a definition's own id, which the removal below overwrites.
  const QString tagID = tagIDToDelete;
  definitions.removeIf([&](const PerAppAudioMicrophoneTagDefinition& definition) { return definition.id == tagID; });
  removeTagFromAllDevices(tagID);
  pruneAssignments();
}

void PerAppAudioMicrophoneTagsPayload::setTagAssigned(const QString& tagID, const QString& deviceUID, bool assigned) {
  if (assigned) {
    QStringList list = deviceTagIDs.value(deviceUID);
    if (!list.contains(tagID)) list.append(tagID);
    deviceTagIDs.insert(deviceUID, list);
  } else if (deviceTagIDs.contains(deviceUID)) {
    QStringList& list = deviceTagIDs[deviceUID];
    list.removeAll(tagID);
    if (list.isEmpty()) deviceTagIDs.remove(deviceUID);
  }
  pruneAssignments();
}
