#pragma once

#include "settings/store/standalone_web_windows.h"

// The standalone browser windows the settings store closes when a family's networking goes off.
class StandaloneWebWindowsProvider final : public StandaloneWebWindows {
 public:
  static StandaloneWebWindowsProvider& shared();
  void closeAllWebCaptureWindows() override;
  void closeAllWebRecordingWindows() override;
};
