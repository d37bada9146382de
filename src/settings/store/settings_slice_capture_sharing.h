#pragma once

#include "platform/foundation/service_slot.h"

// The borderless-window mover's registrations of popped-out settings windows: the settings store
// asks it to apply the "keep popped-out settings out of captures" choice. Every registered
// window that applies the choice and still exists is then excluded from captures while `hidden`
// is true, and gets back the capture visibility it had when it was registered otherwise; windows
// registered without the choice are left alone. The window chrome implements and installs it.
class SettingsSliceCaptureSharing : public ServiceSlot<SettingsSliceCaptureSharing> {
 public:
  virtual ~SettingsSliceCaptureSharing() = default;
  virtual void applySettingsSliceCaptureSharing(bool hidden) = 0;
};
