#pragma once

#include "platform/foundation/service_slot.h"

// What the window picker needs of the region selector before it opens: whether a multi-region
// selection is pending or a region selection is open, and cancelling it (a pending multi-region
// selection completes with no regions). The region selector installs itself here; until it
// exists nothing is ever open.
class MobilityCoreRegionSelectorHook : public ServiceSlot<MobilityCoreRegionSelectorHook> {
 public:
  virtual ~MobilityCoreRegionSelectorHook() = default;
  virtual bool isSelectionPendingOrOpen() const = 0;
  virtual void cancelMultiRegionSelection() = 0;
};
