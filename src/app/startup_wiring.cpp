#include "app/startup_wiring.h"

#include "app/feature_guide_doors.h"
#include "app/menu_bar/menu_bar_manager.h"
#include "app/quit_protection/quit_decision.h"
#include "app/shortcuts/quillora_actions_bus_service.h"
#include "app/single_instance_manager.h"
#include "app/system/application_relauncher.h"
#include "app/system/login_launch_manager.h"
#include "app/system/quillora_uninstaller.h"
#include "app/system/staging_leftovers_sweep.h"
#include "app/quit_protection/quit_work_finisher.h"
#include "app/quit_protection/views/quit_protection_help_view.h"
#include "app/quit_protection/views/quit_protection_overlay.h"
#include "app/recording_manager_wiring.h"
#include "app/camera_cards_wiring.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "camera/engine/camera_headless_capture_service.h"
#include "camera/engine/camera_power_controller.h"
#include "camera_windows/views/camera_core_window_controller.h"
#include "capture_targets/recording_target_windows_service.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "recording/engine/core/recording_target_windows.h"
#include "recording_windows/audio/views/audio_input_guide_contents.h"
#include "recording/presets/recording_preset_lists.h"
#include "settings_window/presets/recording_quick_setup_sheet_view.h"
#include "settings/store/unpublished_settings.h"
#include "app/toolkit_setting_services_bridge.h"
#include "colour_vision/colour_vision_settings.h"
#include "app/floating_toolkit_wiring.h"
#include "hardware/hardware_detector.h"
#include "platform/capture/portal/desktop_screenshot_request.h"
#include "platform/capture/portal/portal_screenshot.h"
#include "platform/capture/portal/portal_still_source.h"
#include "platform/capture/portal/screenshot_permission.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/desktop/x11_taskbar_presence.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "capture/screenshot/all_displays_capture.h"
#include "capture/screenshot/desktop_capture_notice.h"
#include "capture/screenshot/display_layout_analyzer.h"
#include "capture/screenshot/screenshot_manager.h"
#include "capture_targets/capture_targets_startup.h"
#include "capture_targets/display_recording_picker_controller.h"
#include "capture_targets/recognized_game_apps_settings.h"
#include "capture_targets/views/own_window_views.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "diagnostics/capture_run_journal.h"
#include "hardware/memory_optimization_manager.h"
#include "hardware/memory_pressure_monitor.h"
#include "guide/contents/guide_window_contents.h"
#include "guide/panels/views/guide_panels_installer.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/capture_history_damage_notice.h"
#include "history/capture_history_output_directory_watcher.h"
#include "history/log_manager.h"
#include "history/truv_format_migration.h"
#include "history_windows/capture_history_sheet_contents.h"
#include "hotkeys/capture_notifications.h"
#include "notifications/notification_helper.h"
#include "hotkeys/hotkey_manager.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "platform/foundation/log.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/termination_signals.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/audio_input_device_catalog.h"
#include "platform/media/crash_left_movie_recovery.h"
#include "platform/media/unfinished_movie_journal.h"
#include "recording/appcore/app_core_session_audio.h"
#include "recording/appcore/engine/mobility_core_app_core_engine.h"
#include "recording_windows/appcore/views/app_core_audio_only_window_controller.h"
#include "recording/engine/integration/quillora_mobility_core_integration.h"
#include "recording/engine/integration/screen_capture_kit_recording_engine.h"
#include "recording/engine/primitives/workload_detector.h"
#include "recording/engine/sck/mobility_core_sck_engine_backend.h"
#include "recording/engine/sck/pip/camera_pip_compositor_service.h"
#include "recording/manager/quit_protection_reasons.h"
#include "recording/manager/recording_manager.h"
#include "platform/capture/capture_share.h"
#include "platform/desktop/portal_request.h"
#include "recording/manager/recording_orchestrator.h"
#include "settings/store/recording_output_directory_access.h"
#include "recording/overlays/views/microphone_status_overlay.h"
#include "recording/overlays/views/mobility_core_region_selector.h"
#include "settings_window/cards/settings_popout_card_id_catalog.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/cardwindows/views/settings_card_windows_startup.h"
#include "settings_window/cardwindows/views/settings_popout_launcher_window.h"
#include "settings_window/cardwindows/views/settings_windows_manager_window.h"
#include "app/settings_window_sources.h"
#include "settings_window/tabs/exclusions/views/exclusion_editors_startup.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_startup.h"
#include "settings_window/tabs/pages/views/tab_pages_startup.h"
#include "settings_window/tabs/recording/views/recording_tab_startup.h"
#include "support/account/support_account_model.h"
#include "support/account/support_sign_in.h"
#include "support/backend/support_account_presence.h"
#include "app/settings_trouble_notices.h"
#include "support/updates/app_update_checker.h"
#include "support/updates/app_update_download.h"
#include "support/updates/views/app_update_menu_check.h"
#include "settings_window/support_cards/support_cards_startup.h"
#include "tools/conversion/views/batch_capture_history_picker_sheet.h"
#include "tools/conversion/views/recent_capture_convert_sheet_contents.h"
#include "archiver/engine/archiver_staging_registry.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/views/archiver_main_menu_controller.h"
#include "ui/kit/views/toolkit_components_info_sheet.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"
#include "tools/magnifier/toolkit_magnifier_state.h"
#include "ui/windows/toolkit_host_capability.h"
#include "ui/theme/views/themed_alert_look.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "web/capture/web_capture_history_file_store.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"
#include "web/capture/web_capture_output_folder.h"
#include "web/browser/browser_window_directory.h"
#include "web/module/web_module_doors.h"
#include "recording/manager/web_recording_browser_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <utility>

namespace {

// Lists each movie a killed run left once: one already in the history (kept after a full disk,
// or found by an earlier launch when it could not be rewritten) is not listed again.
void listRecoveredRecordings(const QList<CrashLeftMovieRecovery::Recovered>& found) {
  LogManager& history = LogManager::shared();
  for (const CrashLeftMovieRecovery::Recovered& movie : found) {
    const QString path = QFileInfo(movie.path).absoluteFilePath();
    bool listed = false;
    for (const HistoryFileRecord& record : history.events())
      if (QFileInfo(record.filePath()).absoluteFilePath() == path) listed = true;
    if (listed) continue;
    if (history.addEvent(path, LogManager::EventType::recording, true))
      qlog(QStringLiteral("🗂️ Listed a recording a run that ended early left behind: ") + QFileInfo(path).fileName());
  }
}

void bringWindowsForward() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    // Overlays that never take the focus (the magnifier's) stay out of it.
    if (!window->isVisible() || window->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) continue;
    window->raise();
    window->requestActivate();
  }
}

// "Bring Camera Window to Front": the camera windows only (a second camera's too), the primary
// one last and as the key window, or only to the front while it is pinned.
void bringCameraWindowsForward() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<CameraCoreWindow*>(widget);
    if (window && window->isVisible()) window->raise();
  }
  CameraCoreWindowHandle* primary = RecordingManager::shared().cameraCoreWindowController();
  if (primary && primary->isWindowVisible()) primary->present();
}

}  // namespace

// The calls the dispatcher makes upward, every one filled in (a start-up test checks).
HotkeyActionTargets startupHotkeyActionTargets() {
  HotkeyActionTargets targets;
  targets.activateApplication = bringWindowsForward;
  targets.showCaptureNotification = [](const QString& title, const QString& body) { ::showCaptureNotification(title, body); };
  targets.openSettingsWindow = [] { MenuBarManager::shared().openSettingsWindow(std::nullopt); };
  targets.setMobilityCoreCameraEnabled = [](bool enabled, const QString& reason) {
    CameraPowerController::shared().setMobilityCoreCameraEnabled(enabled, reason);
  };
  targets.setAppCoreCameraEnabled = [](bool enabled, const QString& reason) {
    CameraPowerController::shared().setAppCoreCameraEnabled(enabled, reason);
  };

  targets.isScreenshotBlocked = [] { return ScreenshotManager::shared().isScreenshotBlocked(); };
  targets.takeScreenshotWithInstructions = [](const QString& type) {
    ScreenshotManager::shared().takeScreenshotWithInstructions(type);
  };
  // A newer window still takes the place of one waiting in the desktop's chooser, whose chooser
  // goes now: the newer one's own work may wait for a free thread before it can say so itself.
  const auto giveWayToANewerWindowStill = [] {
    if (PortalStillSource::isChoosingWindows() && PortalRequest::closesOpenDialogsSafely())
      PortalStillSource::withdrawWindowChoice();
  };
  targets.takeWindowScreenshot = [giveWayToANewerWindowStill](bool shadow) {
    giveWayToANewerWindowStill();
    ScreenshotManager::shared().takeWindowScreenshot(shadow);
  };
  targets.takeMultiWindowScreenshot = [giveWayToANewerWindowStill](bool shadow) {
    giveWayToANewerWindowStill();
    ScreenshotManager::shared().takeMultiWindowScreenshot(shadow);
  };
  targets.takeFocusDisplayScreenshot = [] { ScreenshotManager::shared().takeFocusDisplayScreenshot(); };
  targets.refreshedOrderedDisplays = [] {
    DisplayLayoutAnalyzer& layout = DisplayLayoutAnalyzer::shared();
    layout.refreshDisplays();
    QList<quint32> ids;
    for (const DisplayInfo& display : layout.orderedDisplays()) ids << display.displayID;
    return ids;
  };
  targets.captureDisplays = [](const QList<quint32>& ids) { AllDisplaysCapture::shared().captureDisplaysFromHotkey(ids); };
  // Hot keys and the Quick Actions rows start, stop, pause and resume through the recording manager.
  targets.startScreenRecordingFromHotkey = [] {
    RecordingManager::shared().startScreenRecording(RecordingManager::RecordingSource::hotkey);
  };
  targets.stopRecording = [] { RecordingManager::shared().stopRecording(); };
  // The recording toggle with the web target stops the selected tab of the frontmost recording
  // browser while a tab records.
  targets.hasRunningWebTabCapture = [] { return RecordingManager::shared().hasWebRecordingTabInProgress(); };
  targets.stopWebRecordingInFrontmostWindow = [] {
    RecordingManager& manager = RecordingManager::shared();
    WebRecordingBrowserHost* host = manager.frontmostWebRecordingHost();
    if (!host) return false;
    manager.stopWebRecordingFromShortcut(host);
    return true;
  };
  targets.showAudioOnlyWindow = [] { AppCoreAudioOnlyWindowController::shared().showWindow(); };
  targets.showCameraCoreWindow = [] { RecordingManager::shared().presentCameraCoreWindow(); };
  targets.bringCameraWindowsForward = bringCameraWindowsForward;
  targets.pauseRecording = [] { return RecordingManager::shared().pauseRecording(); };
  targets.resumeRecording = [] { return RecordingManager::shared().resumeRecording(); };
  targets.screenEngineState = [] { return QuilloraMobilityCoreIntegration::shared().engine().state(); };
  targets.presentMicrophoneStatus = [] { MicrophoneStatusOverlay::show(); };
  targets.isWindowPickerActive = [] { return WindowManagerOverlayController::shared().isSelectionActive(); };
  targets.dismissWindowPicker = [] { WindowManagerOverlayController::shared().dismissPicker(); };
  targets.isRegionSelectionActive = [] { return MobilityCoreRegionSelector::shared().isSelectionPendingOrOpen(); };
  targets.cancelRegionSelection = [] { MobilityCoreRegionSelector::shared().cancelMultiRegionSelection(); };
  targets.isDesktopWindowChoiceOpen = [] { return PortalStillSource::isChoosingWindows(); };
  targets.withdrawDesktopWindowChoice = [] { PortalStillSource::withdrawWindowChoice(); };
  targets.isRecordingWaitingOnDesktop = [] {
    return RecordingManager::shared().isStartAwaitingEngine() && CaptureShare::isPending();
  };
  // A still waiting for the desktop's question is cancelled the same way.
  targets.isScreenshotSelectionRunning = [] {
    return ScreenshotManager::shared().isInteractiveCaptureRunning() || StillSource::forSession().isAskingUser();
  };
  // Stopped as Escape stops it: the helper by its PID, a selection waiting to be retried with it.
  targets.cancelScreenshotSelection = [] { ScreenshotManager::shared().cancelAllScreenshotOperations(); };

  targets.openMediaStudioArchive = [] { openMediaStudioWindow(MediaStudioMode::archive); };
  // The hot key opens the launcher whatever its setting; the status menu checks the setting first.
  targets.showToolsLauncher = [] { QuilloraToolsLauncherWindowController::sharedOrNew().present(); };
  targets.magnifierAvailable = [] { return ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI); };
  targets.toggleMagnifier = toggleToolkitMagnifier;
  targets.showMagnifierControls = [] { GuideWindowController::show(GuideWindowID::magnifierControls); };
  targets.magnifierZoomIn = [](double step) { ToolkitMagnifierState::shared().zoomIn(step); };
  targets.magnifierZoomOut = [](double step) { ToolkitMagnifierState::shared().zoomOut(step); };
  targets.magnifierToggleFocusMode = [] { ToolkitMagnifierState::shared().toggleFocusMode(); };
  targets.isMagnifierEnabled = [] { return ToolkitMagnifierState::shared().isEnabled(); };
  targets.magnifierToggleFreeze = [] {
    toggleToolkitMagnifierFreeze();
    ToolkitMagnifierOverlayController& magnifier = ToolkitMagnifierOverlayController::shared();
    if (magnifier.state().isEnabled()) magnifier.updateOverlay(magnifier.lastImage());
  };
  // The browser doors go through the one directory the status menu asks too.
  // The browsers are the web module's: the directory's stand-in loads it when a window opens.
  targets.openWebCapture = [] {
    if (BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed()) browsers->openWebCapture();
  };
  targets.openNewWebCaptureWindow = [] {
    if (BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed()) browsers->openNewWebCaptureWindow();
  };
  targets.canOpenAnotherWebCaptureWindow = [] {
    const BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed();
    return browsers && browsers->canOpenAnotherWebCaptureWindow();
  };
  targets.openWebRecording = WebModuleDoors::openWebRecording;
  targets.canOpenAnotherWebRecordingWindow = [] {
    const BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed();
    return browsers && browsers->canOpenAnotherWebRecordingWindow();
  };
  targets.openNewRecordingBrowserWindow = WebModuleDoors::openNewWebRecordingWindow;
  targets.toggleFloatingToolkit = FloatingToolkitWiring::toggleFromHotkey;
  targets.showSettingsPopoutLauncher = [] { SettingsPopoutLauncherWindowController::show(); };
  targets.presentSettingsWindowsManager = [] { SettingsWindowsManagerWindowController::show(); };
  targets.closeSettingsWindowsForCapture = [] {
    if (QWidget* settings = MenuBarManager::shared().settingsWindow(); settings && settings->isVisible()) {
      qlog(QStringLiteral("🚨 AGGRESSIVE CANCEL: Closing settings window"));
      settings->close();
    }
    SettingsPopoutLauncherWindowController::closeIfVisible();
  };
  return targets;
}

namespace {

// The actions other programs run (the session bus, the launcher's desktop actions).
QuilloraActionsBusService& actionsService() {
  static QuilloraActionsBusService* service = [] {
    QuilloraAppIntents::Targets targets;
    targets.executeAction = [](const QString& action) { HotkeyManager::shared().executeAction(action); };
    targets.activateApplication = bringWindowsForward;
    targets.openArchive = [] { openMediaStudioWindow(MediaStudioMode::archive); };
    targets.magnifierAvailable = [] { return ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI); };
    targets.showMagnifierControls = [] { GuideWindowController::show(GuideWindowID::magnifierControls); };
    return new QuilloraActionsBusService(AppSettings::shared(), std::move(targets), QCoreApplication::instance());
  }();
  return *service;
}

// The high-memory alert's "Restart Now": a new copy, then this one quits as the Quit item would.
void relaunchApplication() {
  ApplicationRelauncher::Environment env;
  env.program = LoginLaunchManager::runningProgram();
  env.quitHeldBackBecause = []() -> std::optional<QString> {
    const QuitProtectionVerdict verdict = quitProtectionReasons(RecordingManager::shared(), AppSettings::shared());
    if (!verdict.held) return std::nullopt;
    return verdict.reason.value_or(QStringLiteral("Quillora is busy"));
  };
  env.releaseLock = [] { SingleInstanceManager::shared().releaseLock(); };
  env.acquireLock = [] { SingleInstanceManager::shared().acquireLock(); };
  env.terminate = [] { MenuBarManager::shared().quit(); };
  ApplicationRelauncher(std::move(env)).relaunch();
}

// "Show in Dock" on Linux: whether our windows appear in the taskbar.
class WindowTaskbarPresence final : public TaskbarPresenceControl {
 public:
  void setShownInTaskbar(bool shown) override { X11TaskbarPresence::shared().setShownInTaskbar(shown); }
};

// The window picker's way to the recognised game apps card: the Recording tab, scrolled to it.
class RecognizedGameAppsSettingsOpener final : public RecognizedGameAppsSettings {
 public:
  void openRecognizedGameAppsSettings() override { MenuBarManager::shared().openSettingsToRecognizedGameApps(); }
};

// The screenshot service sits below the capture targets and reaches their picker through this.
void installWindowPicker() {
  ScreenshotEnvironment::installWindowPicker(
      {[](bool includeShadow, int maxCount, bool multiple, ScreenshotEnvironment::WindowPickCompletion completion) {
         WindowManagerOverlayController::shared().presentWindowScreenshotPicker(includeShadow, maxCount, multiple,
                                                                                std::move(completion));
       },
       [] { return WindowManagerOverlayController::shared().isSelectionActive(); },
       [] { WindowManagerOverlayController::shared().dismissPicker(); }});
  // The Focus Display screenshot asks the display picker which display to capture.
  ScreenshotEnvironment::installDisplayPicker([](std::function<void(std::optional<quint32>)> completion) {
    DisplayRecordingPickerController::shared().present(
        DisplayRecordingPickerIntent::screenshotStart, [completion](std::optional<DisplayPickerResult> result) {
          completion(result ? std::optional<quint32>(result->displayID) : std::nullopt);
        });
  });
}

void installSettingsServices() {
  // A settings file that could not be read (at the first read of a setting, before this) or
  // cannot be saved is told by a notice.
  SettingsTroubleNotices::install();
  installWindowPicker();
  // The user has a dialog of the desktop's to deal with before any still can go on; the word is
  // taken back once no still waits for it.
  static QString otherDialogNotice;  // main thread
  ScreenshotPermission::setOtherDialogNotice(
      [] {
        Scheduler::main().async([] {
          otherDialogNotice = NotificationHelper::shared().showPassingNotification(
              DesktopCaptureNotice::earlierQuestionOpenTitle(), DesktopCaptureNotice::earlierQuestionOpen(), false);
        });
      },
      [] {
        Scheduler::main().async([] {
          if (otherDialogNotice.isEmpty()) return;
          NotificationHelper::shared().withdrawNotification(std::exchange(otherDialogNotice, QString()));
        });
      });
  installSettingsWindowSources();
  MemoryOptimizationHooks memoryHooks;
  memoryHooks.relaunch = relaunchApplication;
  MemoryOptimizationManager::setSharedHooks(std::move(memoryHooks));
  CaptureTargetsStartup::installGameClientRules();
  OwnWindowViews::installOwnWindowRenderer();
  OwnWindowViews::installVisibilityNotices();
  static WindowTaskbarPresence taskbar;
  static RecognizedGameAppsSettingsOpener recognizedGameApps;
  RecognizedGameAppsSettings::install(&recognizedGameApps);
  GuideWindowContents::registerAll();
  // The feature guide's inline actions and "Change setting…" buttons open their windows.
  FeatureGuideDoors::install();
  GuidePanels::install();
  BatchCaptureHistoryPickerSheet::registerContent();
  // The recent-captures rows open these: preview (with the markup editor), rename, delete, convert.
  CaptureHistorySheetContents::registerContents();
  RecentCaptureConvertSheetContents::registerContents();
  AudioInputGuideContents::registerContents();
  RecordingQuickSetupSheetContent::registerContent();
  RecentCapturePreviewMarkup::install();
  // The toolkit's "Toolkit components" guide shows the kit's components sheet.
  GuideWindowController::registerContentFactory(
      GuideWindowID::toolkitComponents, [](GuideWindowID, GuideWindowSession&) { return new ToolkitComponentsInfoSheet; });
  GuideWindowController::registerContentFactory(
      GuideWindowID::quitProtection, [](GuideWindowID, GuideWindowSession&) { return new QuitProtectionHelpView; });
  // The working folders of archive runs that were killed (in the user's folders) go, off the
  // interface thread.
  QThreadPool::globalInstance()->start([] { ArchiverStagingRegistry::sweep(); });
  // The archiver's menu bar reaches the settings window, Quit and the feature guide.
  ArchiverMainMenuController::setApplicationCommands(
      {[] { MenuBarManager::shared().openSettingsWindow(std::nullopt); }, [] { MenuBarManager::shared().quit(); },
       [] { GuideWindowController::show(GuideWindowID::quilloraFeatures); }});
  // The status menu's camera toggles and the target rules switch the overlay cameras through it.
  CameraPowerControl::install(&CameraPowerController::shared());
  // Screen and AppCore recordings lay the headless camera stream over their frames.
  PipCameraFeed::install(&CameraHeadlessCaptureService::shared());
  // The recording engines ask the capture targets about our own windows and close the picker.
  RecordingTargetWindows::install(&RecordingTargetWindowsService::shared());
  TaskbarPresenceControl::install(&taskbar);
  // The store tells the window mover when popped-out settings windows change capture visibility.
  SettingsSliceCaptureSharing::install(&QuilloraBorderlessWindowMovementController::shared());
  // The web module's doors: the browser-theme catalogue checks the stored theme id as the settings
  // load; switching web networking off closes the browser windows and forgets their sessions; the
  // web-capture library's sheets; the support pages' engine and windows. The first that needs a
  // web page loads the module, which then answers them itself.
  WebModuleDoors::install();
  // A factory reset forgets remembered preset identifiers the catalogue no longer holds.
  installRecordingSetupPresetCatalog();
  // The store keeps "card:" quit-protection identifiers only for real cards.
  SettingsPopoutCardCatalog::install(&SettingsPopoutCardIDCatalog::shared());
  // Clearing a web-capture folder setting gives up its access.
  WebCaptureOutputDirectoryAccess::install(&WebCaptureOutputFolder::shared());
  // "Delete diagnostics" also empties the web-capture scan log and the page images it kept.
  WebCaptureScanLog::installDiagnosticsCleanup();
  // The same for the recording folders; a preferences import re-opens both from its bookmarks.
  RecordingOutputDirectoryAccess::install(&RecordingOutputDirectoryAccess::standard());
  // The status menu's update check and the factory reset's update choices reach the checker.
  AppUpdateMenuCheck::installShared();
  // The stored reader voice is checked against the installed voices when the reader first starts
  // (its presenter falls back to the preferred voice), not as the settings load: listing the
  // voices loads the speech module, which an idle tray copy never needs.
  // The colour mapping reads the shared settings from here on (loading them).
  useSettingsForColorVision(AppSettings::shared());
}

// Authenticates and, once authenticated, removes Quillora's files and quits in a way nothing can
// cancel (the signal handler's clean termination): quit protection must not keep a half-removed
// installation running.
void uninstallApplication(AboutUninstallSection::Completion done) {
  QuilloraUninstaller::Environment env = QuilloraUninstaller::standardEnvironment();
  env.terminate = [] { QTimer::singleShot(0, [] { ::raise(SIGTERM); }); };
  auto* uninstaller = new QuilloraUninstaller(std::move(env), QCoreApplication::instance());
  uninstaller->performUninstall([uninstaller, done = std::move(done)](UninstallAuthenticationResult result) {
    uninstaller->deleteLater();
    done(result == UninstallAuthenticationResult::authenticated ? UninstallOutcome::authenticated
         : result == UninstallAuthenticationResult::cancelled   ? UninstallOutcome::cancelled
                                                                 : UninstallOutcome::unavailable);
  });
}

// The capture facade's engines, the integration the orchestration reaches and the screen engine
// the recording manager reaches; the workload announcements start with them.
void installRecordingEngines() {
  MobilityCoreSCKEngineBackend::installFactory();
  MobilityCoreAppCoreEngine::installFactory();
  // The camera picture-in-picture fills its settings cache here, on the main thread.
  CameraPiPCompositorService::shared();
  // AppCore starts get their audio plan. The audio inputs load at the first lookup: held from
  // start-up, the catalogue's sound-server connection kept a thread and woke the idle tray copy
  // whenever any program started or stopped a sound.
  RecordingOrchestrator::setAppCoreSessionAudioBuilder(
      [](const AppSettings& settings, const MobilityCoreOptions& options) {
        return AppCoreSessionAudioBuilder::buildSessionAudio(settings, options);
      });
  QuilloraMobilityCoreIntegration::shared();
  ScreenCaptureKitRecordingEngine::shared();
  installRecordingManagerServices();
  WorkloadDetector::shared();
  // Settings cards open alone in card windows; the exclusion editors' cards and removal windows.
  SettingsCardWindowsStartup::install(AppSettings::shared(), RecordingManager::shared(),
                                      NotificationCenter::defaultCenter(), SettingsCardSliceWindows::shared(),
                                      [](SettingsTab tab) { MenuBarManager::shared().openSettingsWindow(tab); });
  SettingsCardWindowsStartup::installParkedCards();
  installCameraCards();
  ExclusionEditorsStartup::install(AppSettings::shared(), RecordingManager::shared(), SettingsCardSliceWindows::shared());
  HotkeysTabStartup::install(AppSettings::shared(), HotkeyManager::shared(), SettingsCardSliceWindows::shared());
  // The Screenshots, Save Location, Appearance and App Behavior pages; "Remove Quillora" runs the uninstaller.
  TabPagesStartup::install(AppSettings::shared(), RecordingManager::shared(), NotificationCenter::defaultCenter(),
                           SettingsCardSliceWindows::shared(), uninstallApplication);
  // The Support tab's page and the support cards shown alone in their card windows.
  SupportCardsStartup::install();
  // The Recording tab's page, the AppCore audio guide and the session bar size section.
  RecordingTabStartup::install(AppSettings::shared(), RecordingManager::shared(), NotificationCenter::defaultCenter());
}

// What the factory reset asks of the support account, with the account made when it first asks:
// the account reads its tokens from the keyring (a thread of its own) and checks a remembered
// session as it is made, which an idle tray copy never needs.
class DeferredSupportAccountReset final : public SupportAccountReset {
 public:
  QString currentAccessToken() const override { return account().currentAccessToken(); }
  void signOut(bool resetWindows) override { account().signOut(resetWindows); }
  void wipeSupportWebsiteData(std::function<void()> completion) override {
    account().wipeSupportWebsiteData(std::move(completion));
  }
  void resetSupportWindowsAfterSignOut(bool reload) override { account().resetSupportWindowsAfterSignOut(reload); }

 private:
  static SupportAccountReset& account() { return SupportAccountModel::shared(); }
};

// The running copy's support account: the factory reset reaches it, and a remembered session is
// checked when the account is first used (the model's launch check), never in a copy that hands
// over and quits. The support windows answer the account model's show, reload and reset requests
// (the factory reset's too).
void installSupportAccount() {
  // Quit protection counts the support windows open now by their "support:" identifiers.
  QuitProtectionWindowSelection::setSupportWindowsQuery(WebModuleDoors::openSupportWindowIdentifiers);
  static DeferredSupportAccountReset accountReset;
  SupportAccountReset::install(&accountReset);
}

// The folders captures, recordings, web captures and update downloads are written to, where a
// run killed mid-write leaves its hidden staging files.
QStringList outputFolders() {
  const UserDefaults& defaults = UserDefaults::standard();
  return {RecordingOutputDirectoryAccess::currentOutputDirectoryPath(),
          RecordingOutputDirectoryAccess::defaultOutputDirectoryPath(),
          StandardFolders::movies(),
          defaults.stringOr(QStringLiteral("WebCaptureOutputDirectoryPath"), QString()),
          defaults.stringOr(QStringLiteral("WebCapturePreferredDefaultOutputDirectoryPath"), QString()),
          WebCaptureOutputFolder::defaultFolder(),
          StandardFolders::downloads()};
}

}  // namespace

StartupHooks makeStartupHooks() {
  // Before anything of this run can write: staging files older than this are an earlier run's.
  const QDateTime startedAt = QDateTime::currentDateTimeUtc();
  installToolkitSettingServices();
  StartupHooks hooks;
  hooks.installServices = installSettingsServices;
  hooks.applyDockVisibility = [] { AppearanceSettings::applyDockVisibility(AppSettings::shared()); };
  hooks.startMemoryMonitoring = [] { MemoryPressureMonitor::shared().startMonitoring(); };
  hooks.stopMemoryMonitoring = [] { MemoryPressureMonitor::shared().stopMonitoring(); };
  hooks.reloadCaptureRunJournal = [] { CaptureRunJournal::shared().reload(); };

  hooks.initializeHotkeys = [] {
    // A file of the user's a desktop's screenshot took the name of, or wrote over for good, is
    // said where the user looks, whichever still asked for that screenshot.
    PortalScreenshot::setTroubleTeller([](const QString& body) {
      const bool lost = body.startsWith(QLatin1String("The desktop's screenshot was written over"));
      NotificationHelper::shared().showNotification(
          lost ? QStringLiteral("Your File Was Written Over") : QStringLiteral("Your File Was Moved Aside"), body, true);
    });
    // What a run that ended mid-request (killed, a lost session, a quit that could not wait any
    // longer) left is settled now, not at some later still that may never come: the desktop's file
    // for that request goes, known by the request's record, and the user's files moved aside are
    // back at their names.
    QThreadPool::globalInstance()->start([] { DesktopScreenshotRequest::finishEndedRuns(true); });
    // And a run that leaves takes away what the desktop wrote for it so far, and puts every file
    // of the user's back at its name, whatever is still under way.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { DesktopScreenshotRequest::settleForExit(); });
    CaptureTargetsStartup::installWindowPicker();
    HotkeyManager& hotkeys = HotkeyManager::shared();
    hotkeys.setActionTargets(startupHotkeyActionTargets());
    // "Open Parked Settings Cards" is registered only while a card is parked.
    HotkeySettings hotkeySettings = hotkeySettingsFrom(AppSettings::shared());
    SettingsCardWindowsStartup::connectParkedCards(hotkeySettings);
    hotkeys.setSettings(std::move(hotkeySettings));
    hotkeys.start();
  };
  hooks.verifyHotkeyRegistration = [] { HotkeyManager::shared().verifyHotkeyRegistration(); };
  hooks.setupFloatingPanel = FloatingToolkitWiring::setUp;

  // Output-folder access first; the migration's reading of the history creates the store, which
  // then reconciles once and is kept in step by the watcher.
  // The recording engines resolve their output folder once its access is ready.
  hooks.prepareRecordingOutputAccess = [] {
    RecordingOutputDirectoryAccess::setOpenSaveLocation(
        [] { MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation); });
    RecordingOutputDirectoryAccess::prepareAtLaunch();
    installRecordingEngines();
  };
  hooks.prepareWebCaptureOutputAccess = [] {
    WebCaptureOutputFolder& folder = WebCaptureOutputFolder::shared();
    folder.setOpenSaveLocation([] { MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation); });
    folder.prepareAtLaunch();
    // The library is read once the folder's access is ready, and reconciled once at once.
    WebCaptureHistoryFileStore& history = WebCaptureHistoryFileStore::shared();
    WebCaptureHistoryStore::install(&history);
    history.finishInitializationAfterOutputAccess();
  };
  // Termination gives up both output folder pairs.
  hooks.stopWebCaptureOutputAccess = [] {
    WebCaptureOutputFolder::shared().stopAtTerminate();
    RecordingOutputDirectoryAccess::stopAtTerminate();
    // The capture history's last change reaches the disk before the process ends.
    LogManager::flushSharedWrites();
  };
  hooks.runLegacyCaptureFormatMigration = [] { TRUVFormatMigration::run(); };
  hooks.finishCaptureHistoryInitialization = [startedAt] {
    LogManager& history = LogManager::shared();
    history.finishInitializationAfterOutputAccess();
    // A history file read only in part was repaired as it loaded: the user hears of it once.
    CaptureHistoryDamageNotice::presentIfRepaired(history, UserNotificationCenter::current());
    // Saves a killed process never finished leave hidden staging files in the output folders and
    // in every folder the history's captures were saved to.
    QStringList folders = outputFolders();
    for (const HistoryFileRecord& record : history.events()) folders.append(record.saveLocation);
    folders.removeDuplicates();
    StagingLeftoversSweep::start(folders, startedAt);
  };
  hooks.startCaptureOutputWatcher = [] { CaptureHistoryOutputDirectoryWatcher::shared().start(); };
  hooks.recoverCrashLeftRecordings = [] {
    // Every movie this run writes is marked from here on, so that the next start can tell its
    // unfinished recordings from other programs' files; the marks this run holds are never taken.
    UnfinishedMovieJournal::setFolder(UnfinishedMovieJournal::defaultFolder());
    CrashLeftMovieRecovery::recoverInBackground(
        [](const QList<CrashLeftMovieRecovery::Recovered>& found) { listRecoveredRecordings(found); });
  };

  hooks.initializeMenuBar = [] {
    MenuBarManager::shared().initializeImmediate();
    installSupportAccount();
  };
  hooks.startUpdateChecker = [] { AppUpdateChecker::shared().startAutomaticChecks(); };
  hooks.openSettingsWindow = [] { MenuBarManager::shared().openSettingsWindow(std::nullopt); };
  hooks.persistSettingsWindowFrame = [] { MenuBarManager::shared().persistSettingsWindowFrame(); };
  hooks.observeQuitCommand = [](std::function<void()> requestTermination) {
    QObject::connect(&MenuBarManager::shared(), &MenuBarManager::quitRequested, &MenuBarManager::shared(),
                     [requestTermination] { requestTermination(); });
  };
  hooks.endAccountPresence = [] { SupportAccountPresence::retireAtTermination(); };
  hooks.handleSignInCallback = [](const QUrl& url) { SupportSignIn::shared().handleOpenURL(url); };
  hooks.bringWindowsForward = bringWindowsForward;
  hooks.syncLoginLaunch = [] { LoginLaunchManager::shared().syncWithSystem(); };
  hooks.updateAppShortcutParameters = [] { actionsService().publish(QDBusConnection::sessionBus()); };
  hooks.withdrawAppShortcuts = [] { actionsService().withdraw(QDBusConnection::sessionBus()); };
  hooks.performLaunchAction = [](const QString& name) {
    if (const std::optional<QuilloraAppIntents::LaunchAction> action = QuilloraAppIntents::launchAction(name))
      actionsService().perform(*action);
  };
  hooks.shouldTerminate = [] {
    AppSettings& settings = AppSettings::shared();
    const QuitProtectionVerdict verdict = quitProtectionReasons(RecordingManager::shared(), settings);
    return QuitDecision::decide(verdict, settings.quitProtectionEnabled(),
                                [](const QString& reason) { QuitProtectionOverlay::show(reason); }) ==
           QuitDecision::Answer::terminateNow;
  };
  hooks.finishWorkBeforeQuit = [](std::function<void()> terminate) {
    // A Save waiting on the question about what it would lose cannot wait for an answer: it is
    // written as a copy beside the original, the answer that loses nothing, and the quit waits for it.
    PendingSaves::settleForQuit();
    // What the quit itself keeps (the open settings window's frame) and any change not yet on
    // disk are saved now: a failure is told while the loop can still deliver its notice, which
    // the quit then waits for; the last save at exit would only reach the log.
    MenuBarManager::shared().persistSettingsWindowFrame();
    SettingsTroubleNotices::saveAndTellNow();
    // An update download stops here, its hidden staging file removed before the quit goes on:
    // once the event loop has ended nothing would report back to remove it.
    if (const int stopped = cancelUpdateDownloadsForQuit())
      qlog(QStringLiteral("🛑 Updates: the quit stopped %1 download(s); nothing of them stays in Downloads").arg(stopped));
    // An archive operation whose window is closed or minimised is stopped now, while the loop can
    // still tell the user: once it has ended, a notice says that the quit stopped it.
    if (const int stopped = ArchiverStore::stopUnseenOperationsForQuit())
      qlog(QStringLiteral("🛑 Archiver: the quit stopped %1 operation(s) no window showed").arg(stopped));
    // Screenshots under way are finished too, and the notices they (or a recording) posted.
    QuitWorkFinisher::OtherWork other;
    other.stoppedWorkEnding = [] { return ArchiverStore::operationsStoppingForQuit(); };
    // A markup Save pressed counts as a still: its picture is what the user asked to keep.
    other.stillsInProgress = [] { return ScreenshotManager::shared().stillsInProgress() + PendingSaves::count(); };
    other.noticesInFlight = [] { return UserNotificationCenter::current().requestsInFlight(); };
    // A Save of a very large picture may outlast the stills' bound on a busy processor: it is
    // waited for while its render and writing advance.
    other.stillsProgress = [] { return PendingSaves::progress(); };
    other.stillsFailed = [] { return PendingSaves::failedCount(); };
    // A signal's sender counts its grace from the signal, not from when the loop got to it.
    other.askedMsAgo = std::max<qint64>(0, TerminationSignals::msSinceFirstSignal());
    // A still the quit stopped leaves the desktop writing its picture all the same: it is waited
    // for, to be taken away, rather than left in Pictures. So is one a window of ours asked for (a
    // picker's thumbnails, the magnifier), which no still in progress counts: left unanswered, the
    // user's files would be put back at KDE's names before KDE writes over one of them.
    other.desktopFilesOwed = [] { return DesktopScreenshotRequest::openCount(); };
    // Stills the quit cannot wait for any longer are not written at all (a file nothing would
    // list), from this moment, and the user is told which way it went.
    other.stillsLeft = [](int count) {
      PendingSaves::leaveUnfinished();
      NotificationHelper::shared().showNotification(
          count == 1 ? QStringLiteral("Screenshot Not Saved") : QStringLiteral("Screenshots Not Saved"),
          count == 1 ? QStringLiteral("Quillora quit before the screenshot was finished, so it was not saved.")
                     : QStringLiteral("Quillora quit before %1 screenshots were finished, so they were not saved.").arg(count),
          true);
    };
    // Whatever is still under way once the quit lets go is left: a still finishing later would
    // be a file nothing lists, so it is not published.
    QuitWorkFinisher::finishThen(
        RecordingManager::shared(), Scheduler::main(),
        [terminate = std::move(terminate)] {
          PendingSaves::leaveUnfinished();
          terminate();
        },
        QuitWorkFinisher::kDefaultBoundMs, std::move(other));
  };
  return hooks;
}

void installInterfaceTheme() {
  // The colour-vision mapping already reads the shared settings (installSettingsServices).
  AppSettings& settings = AppSettings::shared();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  ThemedRoot::installOnEveryWindow(settings);
  ThemedAlertLook::install();
}

