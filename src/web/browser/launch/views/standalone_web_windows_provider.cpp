#include "web/browser/launch/views/standalone_web_windows_provider.h"

#include "web/browser/launch/views/standalone_web_capture_window_controller.h"
#include "web/browser/launch/views/standalone_web_recording_window_controller.h"

StandaloneWebWindowsProvider& StandaloneWebWindowsProvider::shared() {
  static StandaloneWebWindowsProvider provider;
  return provider;
}

void StandaloneWebWindowsProvider::closeAllWebCaptureWindows() {
  StandaloneWebCaptureWindowController::closeAllWindows();
}

void StandaloneWebWindowsProvider::closeAllWebRecordingWindows() {
  StandaloneWebRecordingWindowController::closeAllWindows();
}
