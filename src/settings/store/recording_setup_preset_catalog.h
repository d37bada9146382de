#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>

// What the settings store asks of the recording preset catalogue: whether a remembered preset
// identifier still names a preset of that engine. The presets component implements and
// installs it.
class RecordingSetupPresetCatalog : public ServiceSlot<RecordingSetupPresetCatalog> {
 public:
  virtual ~RecordingSetupPresetCatalog() = default;

  // appCore: the AppCore catalogue; otherwise the MobilityCore one.
  virtual bool isKnownID(const QString& presetID, bool appCore) const = 0;
};
