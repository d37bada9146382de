#pragma once

#include "platform/foundation/service_slot.h"

// What the settings store asks of the recording control centre before it lets the recording
// engine change. The recording manager implements it and installs itself when it is created;
// with nothing installed, no recording can be running, so a change is allowed.
class RecordingActivity : public ServiceSlot<RecordingActivity> {
 public:
  virtual ~RecordingActivity() = default;

  virtual bool isRecording() const = 0;
  // False, with the reason logged, while a camera window is up or any capture runs.
  virtual bool canChangeEngine() const = 0;
};
