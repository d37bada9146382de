#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>

// The chip generation of the hardware detector, which lives above the store; the application
// installs it before the settings are first loaded. Without it the store assumes a generic
// machine.
class HardwareGenerationSource : public ServiceSlot<HardwareGenerationSource> {
 public:
  virtual ~HardwareGenerationSource() = default;
  // The generation's printed form: "m1", "m2", ..., "unknown", "intel".
  virtual QString generationName() const = 0;
};
