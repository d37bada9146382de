#pragma once

#include "settings/store/camera_core_overlay_documents.h"

#include <QStringList>

class AppSettings;

// Typed access to CameraCore settings the store keeps as text or data.
namespace CameraCoreSettings {

// Filter names in case order; any other stored text is "none".
const QStringList& filterIDs();

QList<CameraCoreOverlayDocumentSlot> overlayDocumentSlots(const AppSettings& settings);
// Writes the list (normalised by the write). False, with nothing written, when the list
// cannot be encoded.
bool setOverlayDocumentSlots(AppSettings& settings, const QList<CameraCoreOverlayDocumentSlot>& slotList);

}  // namespace CameraCoreSettings
