#pragma once

#include "platform/foundation/service_slot.h"

// What the settings store asks of the recording control centre before it lets the recording
// engine change, and the memory watchers (hardware) before they weigh the process's workload
// (heavy while recording, light while the camera window shows). The recording manager implements
// it and installs itself when it is created; with nothing installed, no recording can be running,
// so a change is allowed.
class RecordingActivity : public ServiceSlot<RecordingActivity> {
 public:
  virtual ~RecordingActivity() = default;

  virtual bool isRecording() const = 0;
  // Whether the installed activity records; false while nothing is installed.
  static bool recordingRuns() {
    const RecordingActivity* activity = installed();
    return activity && activity->isRecording();
  }
  virtual bool isCameraCoreWindowVisible() const { return false; }
  // Whether the installed activity shows the camera window; false while nothing is installed.
  static bool cameraWindowShows() {
    const RecordingActivity* activity = installed();
    return activity && activity->isCameraCoreWindowVisible();
  }
  // False, with the reason logged, while a camera window is up or any capture runs.
  virtual bool canChangeEngine() const = 0;
  // A start asked for and not yet settled (handed to its engine and not answered, or waiting for
  // the last recording to be saved).
  virtual bool isStartPending() const { return false; }
  // Whether a recording runs or is on its way; false while nothing is installed. What it records
  // and films was fixed when it started: the target and the cameras stay as they are until then.
  static bool recordingRunsOrStarts() {
    const RecordingActivity* activity = installed();
    return activity && (activity->isRecording() || activity->isStartPending());
  }
  // A stop asked for whose file is not saved yet: the recording's camera streams until its
  // pictures are all in, and is let go of only afterwards.
  virtual bool isStopUnderWay() const { return false; }
  static bool stopIsUnderWay() {
    const RecordingActivity* activity = installed();
    return activity && activity->isStopUnderWay();
  }
  static bool startIsPending() {
    const RecordingActivity* activity = installed();
    return activity && activity->isStartPending();
  }
};
