#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One overlay document slot of the CameraCore window, stored as a JSON object whose member
// names are the field names ("bookmarkData" left out when absent, base64 otherwise).
struct CameraCoreOverlayDocumentSlot {
  std::optional<QByteArray> bookmarkData;
  QString displayName;
  double sizePercent = 0.25;
  double normalizedX = 0.7;
  double normalizedY = 0.02;
  double rotationDegrees = 0;
  bool flipHorizontal = false;

  bool operator==(const CameraCoreOverlayDocumentSlot&) const = default;
};

namespace CameraCoreOverlayDocuments {
constexpr int kSlotCount = 3;

QList<CameraCoreOverlayDocumentSlot> defaultSlots();
// The empty slot of an index (clamped to 0…2): staggered down and to the left from near the
// top-right corner, (0.7, 0.02), (0.64, 0.12), (0.58, 0.22), at size 0.25.
CameraCoreOverlayDocumentSlot defaultSlot(int index);
// The first three slots, sizes clamped to [0.15, 0.9], rotations folded into [0, 360), padded
// with default slots to three.
QList<CameraCoreOverlayDocumentSlot> normalizedSlots(const QList<CameraCoreOverlayDocumentSlot>& slotList);
// Ascending indices of the normalised list whose slot has (has not) a bookmark.
QList<int> loadedSlotIndices(const QList<CameraCoreOverlayDocumentSlot>& slotList);
QList<int> emptySlotIndices(const QList<CameraCoreOverlayDocumentSlot>& slotList);
double normalizedRotation(double degrees);
double clampedSizePercent(double percent);

// JSON array of slots; nothing when a number cannot be written as JSON (not finite).
std::optional<QByteArray> encode(const QList<CameraCoreOverlayDocumentSlot>& slotList);
// Nothing when the data is not a JSON array of slot objects.
std::optional<QList<CameraCoreOverlayDocumentSlot>> decode(const QByteArray& data);
}  // namespace CameraCoreOverlayDocuments
