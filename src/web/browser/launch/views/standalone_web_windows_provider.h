#pragma once

#include "web/browser/standalone_web_windows.h"

// The standalone browser windows the settings store closes. The recording half waits for the
// standalone recording window; until then no such window exists to close.
class StandaloneWebWindowsProvider final : public StandaloneWebWindows {
 public:
  static StandaloneWebWindowsProvider& shared();
  void closeAllWebCaptureWindows() override;
  void closeAllWebRecordingWindows() override {}
};
