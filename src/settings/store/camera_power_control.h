#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>

// Switching the overlay camera of each engine on or off, with the reason logged. The camera
// subsystem implements and installs it; the settings store calls it when a recording target
// that hides the camera is chosen.
class CameraPowerControl : public ServiceSlot<CameraPowerControl> {
 public:
  virtual ~CameraPowerControl() = default;

  virtual void setMobilityCoreCameraEnabled(bool enabled, const QString& reason) = 0;
  virtual void setAppCoreCameraEnabled(bool enabled, const QString& reason) = 0;
};
