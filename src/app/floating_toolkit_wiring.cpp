#include "app/floating_toolkit_wiring.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "capture_targets/quillora_own_window_recording_resolver.h"
#include "guide_windows/views/guide_window_controller.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/notification_center.h"
#include "recording_windows/appcore/views/app_core_audio_only_window_controller.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/unpublished_settings.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "tools/floating_toolkit/views/floating_panel_controller.h"
#include "web/browser/browser_window_directory.h"
#include "web/module/web_module_doors.h"
#include "recording/manager/web_recording_browser_host.h"

namespace floating_toolkit_wiring_detail {

int openWebRecordingWindows() {
  RecordingManager& manager = RecordingManager::shared();
  int count = 0;
  for (WebRecordingBrowserHost* host : manager.webRecordingWindowControllers() + manager.standaloneWebRecordingWindowControllers())
    if (host && host->isWindowOpen()) ++count;
  return count;
}

FloatingToolkitDoors floatingToolkitDoors() {
  FloatingToolkitDoors doors;
  doors.executeAction = [](const QString& action) { HotkeyManager::shared().executeAction(action); };
  doors.isRecording = [] { return RecordingManager::shared().isRecording(); };
  doors.startScreenRecording = [] {
    RecordingManager::shared().startScreenRecording(RecordingManager::RecordingSource::floatingToolkit);
  };
  doors.stopRecording = [] { RecordingManager::shared().stopRecording(); };
  doors.stopFrontmostWebRecording = [] {
    RecordingManager& manager = RecordingManager::shared();
    WebRecordingBrowserHost* host = manager.frontmostWebRecordingHost();
    if (!host) return false;
    manager.stopWebRecordingFromShortcut(host);
    return true;
  };
  doors.showAudioOnlyWindow = [] { AppCoreAudioOnlyWindowController::shared().showWindow(); };
  doors.openWebCaptureWindowCount = [] {
    const BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed();
    return browsers ? browsers->openWebCaptureWindowCount() : 0;
  };
  doors.openWebCapture = [] {
    if (BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed()) browsers->openWebCapture();
  };
  doors.bringWebCaptureWindowForward = [] {
    if (BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed()) browsers->bringCaptureBrowserToFront();
  };
  doors.openWebRecordingWindowCount = openWebRecordingWindows;
  doors.openWebRecording = WebModuleDoors::openWebRecording;
  doors.bringWebRecordingWindowForward = [] {
    if (BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed()) browsers->bringRecordingBrowserToFront();
  };
  doors.postOwnWindowsVisibilityChanged = [] { NotificationCenter::defaultCenter().post(QuilloraOwnWindowRecordingResolver::kOwnWindowsVisibilityChanged); };
  doors.openSettingsWindowOnTab = [](SettingsTab tab) { MenuBarManager::shared().openSettingsWindow(tab); };
  doors.openMediaStudioArchive = [] { openMediaStudioWindow(MediaStudioMode::archive); };
  doors.toggleMagnifier = toggleToolkitMagnifier;
  doors.showToolsLauncher = [] { QuilloraToolsLauncherWindowController::sharedOrNew().present(); };
  doors.showSettingsPopoutLauncher = [] { MenuBarManager::shared().showSettingsPopoutLauncher(); };
  doors.openGuideWindow = [](GuideWindowID id) { GuideWindowController::show(id); };
  doors.showTextToSpeechWindow = [] { RecordingManager::shared().showTextToSpeechWindow(); };
  return doors;
}

}  // namespace floating_toolkit_wiring_detail

namespace FloatingToolkitWiring {

void setUp() {
  FloatingPanelController& controller = FloatingPanelController::shared();
  controller.setDoors(floating_toolkit_wiring_detail::floatingToolkitDoors());
  QObject::connect(&RecordingManager::shared(), &RecordingManager::isRecordingChanged, &controller,
                   [&controller](bool) { controller.recordingStateChanged(); });
  controller.setUp();
}

void toggleFromHotkey() { FloatingPanelController::shared().toggleVisibilityFromHotkey(); }

}  // namespace FloatingToolkitWiring
