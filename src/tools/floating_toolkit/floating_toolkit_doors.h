#pragma once

#include <QString>
#include <functional>

enum class GuideWindowID;
enum class SettingsTab : quint8;

// The calls the floating toolkit makes on the subsystems above it: the start-up wiring fills them
// from the hot-key targets, the recording manager, the browser windows, the guide and the settings
// window; tests install fakes. A call left empty is logged as not wired and skipped.
struct FloatingToolkitDoors {
  template <class... A>
  using Call = std::function<void(A...)>;

  // Hot-key actions ("show_settings", the screenshot ids).
  Call<const QString&> executeAction;

  // Recording.
  std::function<bool()> isRecording;
  Call<> startScreenRecording;  // from the toolkit
  Call<> stopRecording;
  // Stops the recording of the frontmost web-recording window (standalone, else tabbed); false
  // when there is no such window.
  std::function<bool()> stopFrontmostWebRecording;
  Call<> showAudioOnlyWindow;

  // Browser windows (tabbed and standalone together).
  std::function<int()> openWebCaptureWindowCount;
  Call<> openWebCapture;              // through the launch picker
  Call<> bringWebCaptureWindowForward;  // the frontmost one, key and in front
  std::function<int()> openWebRecordingWindowCount;
  Call<> openWebRecording;
  Call<> bringWebRecordingWindowForward;
  Call<> postOwnWindowsVisibilityChanged;

  // Windows and tools.
  Call<SettingsTab> openSettingsWindowOnTab;
  Call<> openMediaStudioArchive;
  Call<> toggleMagnifier;
  Call<> showToolsLauncher;  // only when the tools launcher is enabled
  Call<> showSettingsPopoutLauncher;
  Call<GuideWindowID> openGuideWindow;
  Call<> showTextToSpeechWindow;
};
