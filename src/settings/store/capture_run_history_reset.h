#pragma once

#include "platform/foundation/service_slot.h"

// What the settings store's factory reset asks of the capture-run journal and observer. The
// diagnostics component implements and installs it.
class CaptureRunHistoryReset : public ServiceSlot<CaptureRunHistoryReset> {
 public:
  virtual ~CaptureRunHistoryReset() = default;
  // Deletes the journal folder (a failure is ignored) and empties the published records.
  virtual void removeAllRuns() = 0;
  // Empties the live ring buffer and publishes its empty snapshot.
  virtual void resetLiveTranscript() = 0;
};
