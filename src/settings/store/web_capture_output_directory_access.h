#pragma once

#include "platform/foundation/service_slot.h"

class UserDefaults;

// The web-capture output folder's stored access grants, cleared by the settings store when a
// folder path setting is cleared. The web-capture library implements and installs it.
class WebCaptureOutputDirectoryAccess : public ServiceSlot<WebCaptureOutputDirectoryAccess> {
 public:
  virtual ~WebCaptureOutputDirectoryAccess() = default;

  // Stops using the chosen folder, removes "WebCaptureOutputDirectoryBookmark" and sets
  // "WebCaptureOutputDirectoryRePickNoticeShown" to false.
  virtual void clearBookmark() = 0;
  // Removes "WebCapturePreferredDefaultOutputDirectoryBookmark".
  virtual void clearPreferredDefaultBookmark() = 0;
  // After a preferences import: for each of the two bookmark keys that holds data in `defaults`,
  // gives up the folder's access and takes it again from that bookmark. A key without data
  // leaves its folder as it is.
  virtual void reloadBookmarks(UserDefaults& defaults) = 0;
};
