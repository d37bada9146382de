#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>

class UserDefaults;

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

  // The folder captures are saved into, resolved afresh at each call and never absent: the
  // bookmarked folder ("RecordingOutputDirectoryBookmark") when it still resolves and can be
  // written, else the stored path ("RecordingOutputDirectoryPath") when it is a folder, else the
  // user's Movies folder (created when missing). Fallbacks log under "[QuilloraTCC] ".
  static QString resolvedOutputDirectoryURL();
  static QString resolvedOutputDirectoryURL(const UserDefaults& defaults);
};
