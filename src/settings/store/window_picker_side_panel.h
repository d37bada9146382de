#pragma once

#include "platform/foundation/service_slot.h"

// The window picker's selection side panel, reset by the settings store's factory reset. The
// window-picker overlay controller implements and installs it.
class WindowPickerSidePanel : public ServiceSlot<WindowPickerSidePanel> {
 public:
  virtual ~WindowPickerSidePanel() = default;
  // When a picker model exists: expands its side panel, removes
  // "QuilloraWindowManagerSelectionSidePanelCollapsed" and returns true. Without a model: false.
  virtual bool resetSelectionSidePanelOfOpenPicker() = 0;
};
