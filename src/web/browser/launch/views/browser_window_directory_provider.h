#pragma once

#include "web/browser/browser_window_directory.h"

// The open capture browsers (tabbed and standalone) as the status menu and the application's
// doors see them. Interface thread only.
class BrowserWindowDirectoryProvider final : public BrowserWindowDirectory {
 public:
  static BrowserWindowDirectoryProvider& shared();

  int openWebCaptureWindowCount() const override;
  int openWebRecordingWindowCount() const override { return 0; }
  bool canOpenAnotherWebCaptureWindow() const override;
  bool isSoleWebCaptureWindowFrontmost() const override;

  void openWebCapture() override;
  void openNewWebCaptureWindow() override;
  void bringCaptureBrowserToFront() override;
  void bringRecordingBrowserToFront() override {}
};
