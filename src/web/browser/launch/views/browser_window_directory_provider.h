#pragma once

#include "web/browser/browser_window_directory.h"

class BrowserLaunchPickerCoordinator;

// The open capture and recording browsers (tabbed and standalone) as the status menu and the application's
// doors see them: every request goes through the launch coordinator, whose capture family this
// installs on first use. Interface thread only.
class BrowserWindowDirectoryProvider final : public BrowserWindowDirectory {
 public:
  static BrowserWindowDirectoryProvider& shared();
  explicit BrowserWindowDirectoryProvider(BrowserLaunchPickerCoordinator& coordinator);

  int openWebCaptureWindowCount() const override;
  int openWebRecordingWindowCount() const override;
  bool canOpenAnotherWebRecordingWindow() const override;
  bool isSoleWebRecordingWindowFrontmost() const override;
  bool canOpenAnotherWebCaptureWindow() const override;
  bool isSoleWebCaptureWindowFrontmost() const override;

  void openWebCapture() override;
  void openNewWebCaptureWindow() override;
  void bringCaptureBrowserToFront() override;
  void bringRecordingBrowserToFront() override;

 private:
  BrowserLaunchPickerCoordinator& m_coordinator;
};

// Gives the coordinator the tabbed and standalone capture window classes as its capture family,
// and the standalone windows' "open another" button its picker.
void installWebCaptureLaunchFamily(BrowserLaunchPickerCoordinator& coordinator);
// Gives the coordinator the tabbed and standalone recording window classes as its recording
// family, and the standalone windows' "open another" button its picker.
void installWebRecordingLaunchFamily(BrowserLaunchPickerCoordinator& coordinator);
