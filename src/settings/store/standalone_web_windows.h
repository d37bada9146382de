#pragma once

#include "platform/foundation/service_slot.h"

// The standalone (untabbed) web-capture and web-recording windows, closed by the settings store
// when the matching networking setting is switched off.
class StandaloneWebWindows : public ServiceSlot<StandaloneWebWindows> {
 public:
  virtual ~StandaloneWebWindows() = default;

  virtual void closeAllWebCaptureWindows() = 0;
  // Also detaches each window from the recording manager.
  virtual void closeAllWebRecordingWindows() = 0;
};
