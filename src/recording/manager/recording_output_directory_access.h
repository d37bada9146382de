#pragma once

#include "platform/foundation/service_slot.h"

// The recording output folder's stored access grants. The settings store clears a grant when
// its folder path setting is cleared; the output-folder component implements and installs this.
class RecordingOutputDirectoryAccess : public ServiceSlot<RecordingOutputDirectoryAccess> {
 public:
  virtual ~RecordingOutputDirectoryAccess() = default;

  // Stops using the chosen folder, removes "RecordingOutputDirectoryBookmark" and sets
  // "RecordingOutputDirectoryRePickNoticeShown" to false.
  virtual void clearBookmark() = 0;
  // Removes "RecordingPreferredDefaultOutputDirectoryBookmark".
  virtual void clearPreferredDefaultBookmark() = 0;
};
