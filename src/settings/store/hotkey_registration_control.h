#pragma once

#include "platform/foundation/service_slot.h"

// Re-registration of single global hot keys after a setting that governs them changed. The
// hot-key manager implements and installs it.
class HotkeyRegistrationControl : public ServiceSlot<HotkeyRegistrationControl> {
 public:
  virtual ~HotkeyRegistrationControl() = default;

  // Registers the "web_capture" shortcut again when web capture networking is on and a shortcut
  // is saved for it; unregisters it otherwise.
  virtual void refreshWebCaptureHotkey() = 0;
};
