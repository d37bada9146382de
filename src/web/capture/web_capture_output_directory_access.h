#pragma once

#include "platform/foundation/service_slot.h"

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
};
