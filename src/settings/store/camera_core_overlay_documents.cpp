#include "settings/store/camera_core_overlay_documents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace CameraCoreOverlayDocuments {

CameraCoreOverlayDocumentSlot defaultSlot(int index) {
  const int i = index < 0 ? 0 : (index > kSlotCount - 1 ? kSlotCount - 1 : index);
  CameraCoreOverlayDocumentSlot slot;
  slot.sizePercent = 0.25;
  slot.normalizedX = 0.7 - 0.06 * i;
  slot.normalizedY = 0.02 + 0.1 * i;
  return slot;
}

QList<CameraCoreOverlayDocumentSlot> defaultSlots() {
  QList<CameraCoreOverlayDocumentSlot> slotList;
  for (int i = 0; i < kSlotCount; ++i) slotList.append(defaultSlot(i));
  return slotList;
}

QList<int> loadedSlotIndices(const QList<CameraCoreOverlayDocumentSlot>& slotList) {
  const auto normal = normalizedSlots(slotList);
  QList<int> indices;
  for (int i = 0; i < normal.size(); ++i)
    if (normal[i].bookmarkData) indices.append(i);
  return indices;
}

QList<int> emptySlotIndices(const QList<CameraCoreOverlayDocumentSlot>& slotList) {
  const auto normal = normalizedSlots(slotList);
  QList<int> indices;
  for (int i = 0; i < normal.size(); ++i)
    if (!normal[i].bookmarkData) indices.append(i);
  return indices;
}

double normalizedRotation(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double folded = std::fmod(degrees, 360.0);
  if (folded < 0) folded += 360.0;
  return folded >= 359.999999999 ? 0 : folded;
}

double clampedSizePercent(double percent) {
  // A value that is not a number ends at the lower bound, like every clamp of the store.
  const double raised = percent >= 0.15 ? percent : 0.15;
  return raised <= 0.9 ? raised : 0.9;
}

QList<CameraCoreOverlayDocumentSlot> normalizedSlots(const QList<CameraCoreOverlayDocumentSlot>& slotList) {
  QList<CameraCoreOverlayDocumentSlot> result;
  for (const auto& slot : slotList.mid(0, kSlotCount)) {
    CameraCoreOverlayDocumentSlot normal = slot;
    normal.sizePercent = clampedSizePercent(slot.sizePercent);
    normal.rotationDegrees = normalizedRotation(slot.rotationDegrees);
    result.append(normal);
  }
  while (result.size() < kSlotCount) result.append(defaultSlot(int(result.size())));
  return result;
}

std::optional<QByteArray> encode(const QList<CameraCoreOverlayDocumentSlot>& slotList) {
  QJsonArray array;
  for (const auto& slot : slotList) {
    for (double number : {slot.sizePercent, slot.normalizedX, slot.normalizedY, slot.rotationDegrees})
      if (!std::isfinite(number)) return std::nullopt;
    QJsonObject object;
    if (slot.bookmarkData) object.insert(QStringLiteral("bookmarkData"), QString::fromLatin1(slot.bookmarkData->toBase64()));
    object.insert(QStringLiteral("displayName"), slot.displayName);
    object.insert(QStringLiteral("sizePercent"), slot.sizePercent);
    object.insert(QStringLiteral("normalizedX"), slot.normalizedX);
    object.insert(QStringLiteral("normalizedY"), slot.normalizedY);
    object.insert(QStringLiteral("rotationDegrees"), slot.rotationDegrees);
    object.insert(QStringLiteral("flipHorizontal"), slot.flipHorizontal);
    array.append(object);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<CameraCoreOverlayDocumentSlot>> decode(const QByteArray& data) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  QList<CameraCoreOverlayDocumentSlot> slotList;
  for (const QJsonValue& value : document.array()) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    // Every field but the bookmark is required, with its own type.
    if (!o.value(QLatin1String("displayName")).isString() || !o.value(QLatin1String("flipHorizontal")).isBool())
      return std::nullopt;
    for (const char* number : {"sizePercent", "normalizedX", "normalizedY", "rotationDegrees"})
      if (!o.value(QLatin1String(number)).isDouble()) return std::nullopt;
    CameraCoreOverlayDocumentSlot slot;
    const QJsonValue bookmark = o.value(QLatin1String("bookmarkData"));
    if (bookmark.isString()) {
      slot.bookmarkData = QByteArray::fromBase64(bookmark.toString().toLatin1());
    } else if (!bookmark.isUndefined() && !bookmark.isNull()) {
      return std::nullopt;
    }
    slot.displayName = o.value(QLatin1String("displayName")).toString();
    slot.sizePercent = o.value(QLatin1String("sizePercent")).toDouble();
    slot.normalizedX = o.value(QLatin1String("normalizedX")).toDouble();
    slot.normalizedY = o.value(QLatin1String("normalizedY")).toDouble();
    slot.rotationDegrees = o.value(QLatin1String("rotationDegrees")).toDouble();
    slot.flipHorizontal = o.value(QLatin1String("flipHorizontal")).toBool();
    slotList.append(slot);
  }
  return slotList;
}

}  // namespace CameraCoreOverlayDocuments
