#pragma once

#include "platform/foundation/service_slot.h"

// What the settings store needs of web-tab recording when web recording networking is switched
// off. The web-recording subsystem implements and installs it.
class WebRecordingServices : public ServiceSlot<WebRecordingServices> {
 public:
  virtual ~WebRecordingServices() = default;

  // Closes every tabbed recording-browser window.
  virtual void closeAllWindows() = 0;
  // Forgets the saved recording-browser session and removes its stored key.
  virtual void clearSavedSession() = 0;
  // Stops a running web-tab recording when the recording target is "webRecording".
  virtual void stopRunningWebTargetRecording() = 0;
};
