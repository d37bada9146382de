#pragma once

#include "recording/engine/mobility_core_state.h"

#include <QList>
#include <QString>
#include <functional>

class AppSettings;

// The calls the hot-key dispatcher makes on the subsystems above this one (screenshots, the
// recording orchestration, browsers, tools, windows). The application fills them in at
// start-up; tests install recording fakes. A call left empty is logged as not wired and skipped;
// the recording guard and the notification fall back to this area's own implementations.
struct HotkeyActionTargets {
  template <class... A>
  using Call = std::function<void(A...)>;
  using Query = std::function<bool()>;

  // Screenshot service.
  Query isScreenshotBlocked;  // a recording runs and screenshots during recording are off
  Call<const QString&> takeScreenshotWithInstructions;  // "selection" or "full"
  Call<bool> takeWindowScreenshot;                       // includeShadow
  Call<bool> takeMultiWindowScreenshot;                  // includeShadow
  Call<> takeFocusDisplayScreenshot;
  // All displays: refresh the layout and return the displays in capture order; then start the
  // capture of those displays with the all-displays save flow as its completion.
  std::function<QList<quint32>()> refreshedOrderedDisplays;
  Call<const QList<quint32>&> captureDisplays;

  // Browsers.
  Call<> openWebCapture;
  Call<> openWebRecording;
  Query canOpenAnotherWebCaptureWindow;
  Call<> openNewWebCaptureWindow;
  Query canOpenAnotherWebRecordingWindow;
  Call<> openNewRecordingBrowserWindow;

  // Recording orchestration.
  Query hasRunningWebTabCapture;
  // Stops the tab recording of the frontmost web-recording window; false when no such window.
  Query stopWebRecordingInFrontmostWindow;
  Call<> startScreenRecordingFromHotkey;
  Call<> stopRecording;
  // True when the manager took the request (ran it, or held a pause for a recording that starts).
  Query pauseRecording;
  Query resumeRecording;
  std::function<MobilityCoreState()> screenEngineState;
  Call<> showAudioOnlyWindow;
  Call<> showCameraCoreWindow;  // the CameraCore capture window, created when absent
  Call<> bringCameraWindowsForward;  // the visible camera windows only, the primary one as key
  Call<bool, const QString&> setMobilityCoreCameraEnabled;  // value, reason
  Call<bool, const QString&> setAppCoreCameraEnabled;
  Call<> presentMicrophoneStatus;

  // Selections in progress.
  Query isWindowPickerActive;
  Call<> dismissWindowPicker;
  Query isRegionSelectionActive;
  Call<> cancelRegionSelection;
  Query isDesktopWindowChoiceOpen;  // the desktop's own window chooser, open for a still
  Call<> withdrawDesktopWindowChoice;
  Query isRecordingWaitingOnDesktop;  // a recording's start, the desktop's chooser open for it
  Query isScreenshotSelectionRunning;  // our selection tool, up for a screenshot of an area
  Call<> cancelScreenshotSelection;  // ends it as a cancelled selection, as Escape in it does

  // Application windows and tools.
  Call<> activateApplication;  // brings the application to the front
  Call<> openSettingsWindow;
  Call<> toggleFloatingToolkit;
  Call<> openMediaStudioArchive;
  Query magnifierAvailable;  // the magnifier is among the enabled tool capabilities
  Call<> toggleMagnifier;
  Call<> showMagnifierControls;
  Call<double> magnifierZoomIn;
  Call<double> magnifierZoomOut;
  Call<> magnifierToggleFocusMode;
  Query isMagnifierEnabled;
  Call<> magnifierToggleFreeze;  // freeze toggle, then lens placement refresh while enabled
  Call<> showSettingsPopoutLauncher;
  Call<> presentSettingsWindowsManager;  // the retained manager window, created when absent
  Call<> showToolsLauncher;              // the retained tools hub, created when it has no window
  // Before a capture from the Quick Actions launcher: closes the full settings window (logging
  // "🚨 AGGRESSIVE CANCEL: Closing settings window") and a visible Settings Sections launcher.
  Call<> closeSettingsWindowsForCapture;

  // User notifications about captures; empty: the application's showCaptureNotification.
  Call<const QString&, const QString&> showCaptureNotification;  // title, body

  // Every call above by name, with whether it is filled in: visit(const char* name, bool wired).
  // A member added above must be added here too (the size check below the struct says so).
  template <class Visit>
  void forEachCall(Visit&& visit) const;
  static constexpr int kCallCount = 52;
};

static_assert(sizeof(HotkeyActionTargets) == HotkeyActionTargets::kCallCount * sizeof(std::function<void()>),
              "every member of HotkeyActionTargets is a call listed in forEachCall");

template <class Visit>
void HotkeyActionTargets::forEachCall(Visit&& visit) const {
#define QUILLORA_VISIT_CALL(member) visit(#member, bool(member))
  QUILLORA_VISIT_CALL(isScreenshotBlocked);
  QUILLORA_VISIT_CALL(takeScreenshotWithInstructions);
  QUILLORA_VISIT_CALL(takeWindowScreenshot);
  QUILLORA_VISIT_CALL(takeMultiWindowScreenshot);
  QUILLORA_VISIT_CALL(takeFocusDisplayScreenshot);
  QUILLORA_VISIT_CALL(refreshedOrderedDisplays);
  QUILLORA_VISIT_CALL(captureDisplays);
  QUILLORA_VISIT_CALL(openWebCapture);
  QUILLORA_VISIT_CALL(openWebRecording);
  QUILLORA_VISIT_CALL(canOpenAnotherWebCaptureWindow);
  QUILLORA_VISIT_CALL(openNewWebCaptureWindow);
  QUILLORA_VISIT_CALL(canOpenAnotherWebRecordingWindow);
  QUILLORA_VISIT_CALL(openNewRecordingBrowserWindow);
  QUILLORA_VISIT_CALL(hasRunningWebTabCapture);
  QUILLORA_VISIT_CALL(stopWebRecordingInFrontmostWindow);
  QUILLORA_VISIT_CALL(startScreenRecordingFromHotkey);
  QUILLORA_VISIT_CALL(stopRecording);
  QUILLORA_VISIT_CALL(pauseRecording);
  QUILLORA_VISIT_CALL(resumeRecording);
  QUILLORA_VISIT_CALL(screenEngineState);
  QUILLORA_VISIT_CALL(showAudioOnlyWindow);
  QUILLORA_VISIT_CALL(showCameraCoreWindow);
  QUILLORA_VISIT_CALL(bringCameraWindowsForward);
  QUILLORA_VISIT_CALL(setMobilityCoreCameraEnabled);
  QUILLORA_VISIT_CALL(setAppCoreCameraEnabled);
  QUILLORA_VISIT_CALL(presentMicrophoneStatus);
  QUILLORA_VISIT_CALL(isWindowPickerActive);
  QUILLORA_VISIT_CALL(dismissWindowPicker);
  QUILLORA_VISIT_CALL(isRegionSelectionActive);
  QUILLORA_VISIT_CALL(cancelRegionSelection);
  QUILLORA_VISIT_CALL(isDesktopWindowChoiceOpen);
  QUILLORA_VISIT_CALL(withdrawDesktopWindowChoice);
  QUILLORA_VISIT_CALL(isRecordingWaitingOnDesktop);
  QUILLORA_VISIT_CALL(isScreenshotSelectionRunning);
  QUILLORA_VISIT_CALL(cancelScreenshotSelection);
  QUILLORA_VISIT_CALL(activateApplication);
  QUILLORA_VISIT_CALL(openSettingsWindow);
  QUILLORA_VISIT_CALL(toggleFloatingToolkit);
  QUILLORA_VISIT_CALL(openMediaStudioArchive);
  QUILLORA_VISIT_CALL(magnifierAvailable);
  QUILLORA_VISIT_CALL(toggleMagnifier);
  QUILLORA_VISIT_CALL(showMagnifierControls);
  QUILLORA_VISIT_CALL(magnifierZoomIn);
  QUILLORA_VISIT_CALL(magnifierZoomOut);
  QUILLORA_VISIT_CALL(magnifierToggleFocusMode);
  QUILLORA_VISIT_CALL(isMagnifierEnabled);
  QUILLORA_VISIT_CALL(magnifierToggleFreeze);
  QUILLORA_VISIT_CALL(showSettingsPopoutLauncher);
  QUILLORA_VISIT_CALL(presentSettingsWindowsManager);
  QUILLORA_VISIT_CALL(showToolsLauncher);
  QUILLORA_VISIT_CALL(closeSettingsWindowsForCapture);
  QUILLORA_VISIT_CALL(showCaptureNotification);
#undef QUILLORA_VISIT_CALL
}

// The settings the hot-key subsystem reads. The application points these at the shared
// settings object; the defaults are the settings' factory values.
struct HotkeySettings {
  std::function<QString()> recordingEngine = [] { return QStringLiteral("sc"); };
  std::function<QString()> recordingTarget = [] { return QStringLiteral("main"); };
  std::function<QString()> displayMode = [] { return QStringLiteral("multi"); };
  std::function<bool()> webCaptureNetworkEnabled = [] { return true; };
  std::function<bool()> webRecordingNetworkEnabled = [] { return true; };
  std::function<bool()> cameraEnabled = [] { return false; };
  std::function<bool()> appCoreCameraEnabled = [] { return false; };
  std::function<bool()> showInformationNotes = [] { return true; };
  std::function<bool()> showSettingsWindowsManagerOnSettingsSections = [] { return false; };
  std::function<bool()> isAppCoreAudioOnlyCapture = [] { return false; };
  std::function<bool()> isScreenRecordingEnabled = [] { return true; };
  // Consulted only while the screenshot service's own guard is not wired.
  std::function<bool()> allowScreenshotsDuringRecording = [] { return false; };
  // At least one settings card is parked (read under the parked-cards store's lock).
  std::function<bool()> hasParkedCards = [] { return false; };
  // Subscribes to the parked-card list: the handler gets "the list is not empty", at once and
  // on every change. Empty: nothing to observe.
  std::function<void(std::function<void(bool)>)> observeParkedCards;
};

// The hot-key settings read live from a settings object (which must outlive them). The
// parked-cards flag is left at its default: the area that owns the parked cards fills it in.
HotkeySettings hotkeySettingsFrom(AppSettings& settings);
