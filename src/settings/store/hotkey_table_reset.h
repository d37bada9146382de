#pragma once

#include "platform/foundation/service_slot.h"

// Puts the built-in shortcut table back, as the settings store's factory reset asks. The
// implementation, in this order: unregister every global hot key and modifier-less binding, set
// the published table to the default table, publish the change, save the table, register every
// hot key again. The hot-key manager implements and installs it.
class HotkeyTableReset : public ServiceSlot<HotkeyTableReset> {
 public:
  virtual ~HotkeyTableReset() = default;
  virtual void restoreDefaultHotkeys() = 0;
};
