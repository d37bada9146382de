#pragma once

#include "settings/store/capture_run_history_reset.h"

class CaptureRunJournal;
class CaptureRunObserver;

// Clears the capture-run journal and the live transcript for the settings' factory reset.
class CaptureRunHistoryResetService final : public CaptureRunHistoryReset {
 public:
  // Null collaborators mean the shared journal and observer, reached when first needed.
  explicit CaptureRunHistoryResetService(CaptureRunJournal* journal = nullptr, CaptureRunObserver* observer = nullptr);

  // Installs one service over the shared journal and observer (at start-up).
  static void installShared();

  void removeAllRuns() override;
  void resetLiveTranscript() override;

 private:
  CaptureRunJournal* m_journal;
  CaptureRunObserver* m_observer;
};
