#include "app/recording_manager_wiring.h"

#include "colour_vision/colour_vision_mapping.h"
#include "app/menu_bar/menu_bar_manager.h"
#include "notifications/capture_save_completion_feedback.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera/model/camera_core_sound_manager.h"
#include "camera_windows/pip/camera_overlay_manager.h"
#include "camera_windows/camera_core_icon_manager.h"
#include "camera_windows/views/camera_core_overlay_open_panel.h"
#include "camera_windows/views/camera_core_window_controller.h"
#include "capture/screenshot/window_selection_eligibility.h"
#include "capture_targets/display_picker_result.h"
#include "capture_targets/display_recording_picker_controller.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "diagnostics/capture_run.h"
#include "diagnostics/capture_run_observer.h"
#include "hardware/game_mode_detector.h"
#include "hardware/hardware_encoding_optimizer.h"
#include "platform/capture/capture_share.h"
#include "platform/capture/display_helpers.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "hotkeys/capture_notifications.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/microphone_source_watcher.h"
#include "platform/media/movie_writer.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording_windows/appcore/views/app_core_audio_only_window_controller.h"
#include "recording/engine/sck/pip/camera_pip_compositor_service.h"
#include "recording/manager/recording_engine_adapter.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "recording/manager/recording_orchestrator.h"
#include "settings/store/recording_output_directory_access.h"
#include "recording/overlays/mobility_core_recording_overlay_controller.h"
#include "recording/overlays/views/mobility_core_recording_overlay_presenter.h"
#include "recording/overlays/views/mobility_core_region_selector.h"
#include "recording/overlays/views/region_kill_switch_panels.h"
#include "recording/overlays/views/recording_paused_overlay_controller.h"
#include "recording/overlays/views/recording_overlay_size_preview_controller.h"
#include "tools/speech/views/text_to_speech_window_controller.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"
#include "web/browser/browser_window_directory.h"
#include "web/module/web_module_doors.h"

#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QList>

namespace {

CaptureRunKind wiredRunKind(const QString& name) {
  return captureRunKindFromName(name).value_or(CaptureRunKind::recording);
}

CaptureRunPhase wiredRunPhase(const QString& name) {
  for (CaptureRunPhase phase : {CaptureRunPhase::started, CaptureRunPhase::configuration, CaptureRunPhase::paused,
                                CaptureRunPhase::resumed, CaptureRunPhase::stopping, CaptureRunPhase::verify,
                                CaptureRunPhase::completed, CaptureRunPhase::failed, CaptureRunPhase::ended})
    if (captureRunPhaseName(phase) == name) return phase;
  return CaptureRunPhase::configuration;
}

SubsystemDiagnosticsBuffer& wiredDiagnosticsBuffer(bool appCore) {
  return appCore ? SubsystemDiagnosticsBuffer::appCore() : SubsystemDiagnosticsBuffer::mobilityCore();
}

void endWiredDiagnosticsSession(bool appCore, const QString& detail) {
  if (appCore) SubsystemDiagnosticsBuffer::endAppCoreSession(detail);
  else SubsystemDiagnosticsBuffer::endMobilityCoreSession(detail);
}

}  // namespace

void installRecordingManagerServices() {
  // A recording whose folder is removed while it runs is kept where the next one would go.
  MovieWriter::setRescueFolderProvider([] { return RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(); });
  RecordingManagerEnvironment env;
  env.beginRun = [](const QString& kind, const std::optional<QString>& note) {
    CaptureRunObserver::shared().beginRun(wiredRunKind(kind), note);
  };
  env.appendRunEvent = [](const QString& kind, const QString& phase, const QString& message) {
    CaptureRunObserver& runs = CaptureRunObserver::shared();
    const CaptureRunEvent event{Scheduler::main().now(), wiredRunKind(kind), wiredRunPhase(phase), message};
    if (std::optional<CaptureRunSnapshot> snapshot = runs.buffer().append(event)) runs.publishSnapshot(*snapshot);
  };
  env.noteRunFrames = [](const RecordingFrameCounts& counts) {
    CaptureRunObserver::shared().buffer().setFrames(
        CaptureRunFrames{counts.written, counts.skipped, counts.requestedFps, counts.seconds});
  };
  env.endRun = [](const QString& finalMessage) {
    CaptureRunObserver& runs = CaptureRunObserver::shared();
    if (std::optional<FinishedCaptureRun> finished = runs.buffer().endSession(finalMessage)) runs.completeRun(*finished);
  };
  env.showCaptureNotification = [](const QString& title, const QString& body) { showCaptureNotification(title, body); };
  env.addRecordingToHistory = [](const QUrl& file) {
    LogManager::shared().addEvent(file.toLocalFile(), LogManager::EventType::recording);
  };
  env.addIncompleteRecordingToHistory = [](const QUrl& file) {
    LogManager::shared().addEvent(file.toLocalFile(), LogManager::EventType::recording, true);
  };
  env.revealSavedFiles = [](const QList<QUrl>& files) { CaptureSaveCompletionFeedback::revealSavedFiles(files); };
  env.appendDiagnosticsError = [](bool appCore, const QString& tag, const QString& message, const QString& detail) {
    wiredDiagnosticsBuffer(appCore).append(SubsystemDiagnosticsBuffer::Level::error, tag, message, detail);
  };
  env.endDiagnosticsSession = [](bool appCore, const QString& detail, bool onlyWhenActive) {
    if (onlyWhenActive && !wiredDiagnosticsBuffer(appCore).isSessionActive()) return;
    endWiredDiagnosticsSession(appCore, detail);
  };

  env.presentWindowRecordingPicker = [](bool appCore, std::function<void(std::optional<quint32>)> done) {
    // Where our picker cannot list the desktop's windows, the desktop's own chooser picks one as
    // the recording starts.
    if (CaptureShare::desktopChoosesWindows()) return done(CaptureShare::kWindowChosenByDesktop);
    WindowManagerOverlayController::shared().presentWindowRecordingPicker(
        WindowSelectionEligibility::Context::mobilityCoreRecording, !appCore, std::move(done));
  };
  env.presentMultiWindowRecordingPicker =
      [](std::function<void(std::optional<RecordingManagerEnvironment::MultiWindowPick>)> done) {
        if (CaptureShare::desktopChoosesWindows()) {
          // The desktop's chooser (which may allow several) shows as the recording starts.
          done(RecordingManagerEnvironment::MultiWindowPick{{CaptureShare::kWindowChosenByDesktop}, 1});
          return;
        }
        WindowManagerOverlayController::shared().presentMultiWindowRecordingPicker(
            [done](std::optional<WindowManagerOverlayController::MultiRecordingPick> pick) {
              if (!pick) return done(std::nullopt);
              RecordingManagerEnvironment::MultiWindowPick chosen;
              chosen.windowIDs.assign(pick->windowIDs.begin(), pick->windowIDs.end());
              chosen.micSlot = pick->micSelectionIndex;
              done(chosen);
            });
      };
  env.presentDisplayRecordingPicker = [](std::function<void(std::optional<RecordingManagerEnvironment::DisplayPick>)> done) {
    DisplayRecordingPickerController::shared().present(
        DisplayRecordingPickerIntent::recordStart, [done](std::optional<DisplayPickerResult> result) {
          if (!result) return done(std::nullopt);
          done(RecordingManagerEnvironment::DisplayPick{result->displayID, result->outputFileNameSegment});
        });
  };
  env.cancelDisplayRecordingPicker = [] {
    DisplayRecordingPickerController& picker = DisplayRecordingPickerController::shared();
    if (picker.isPresenting()) picker.cancelSelection();
  };
  env.isWindowPickerActive = [] { return WindowManagerOverlayController::shared().isSelectionActive(); };
  env.dismissWindowPicker = [] { WindowManagerOverlayController::shared().dismissPicker(); };
  // The region selections and their kill switches: the selector installs itself as the window
  // picker's region-selector hook, the panels as the kill switches' presentation.
  MobilityCoreRegionSelector& regions = MobilityCoreRegionSelector::shared();
  regions.setWindowPicker([] { return WindowManagerOverlayController::shared().isSelectionActive(); },
                          [] { WindowManagerOverlayController::shared().dismissPicker(); });
  RegionKillSwitchPanels::shared();
  env.startRegionSelection = [](std::function<void(std::optional<RecordingManagerEnvironment::RegionPick>)> done) {
    MobilityCoreRegionSelector::shared().startSelection([done](std::optional<std::pair<QRectF, quint32>> pick) {
      if (!pick) return done(std::nullopt);
      done(RecordingManagerEnvironment::RegionPick{pick->second, pick->first});
    });
  };
  env.startMultiRegionSelection =
      [](std::function<void(std::optional<RecordingManagerEnvironment::MultiRegionPick>)> done) {
        MobilityCoreRegionSelector::shared().startMultiRegionSelection(
            [done](std::optional<std::vector<RegionTarget>> regions, int micSlot) {
              if (!regions) return done(std::nullopt);
              done(RecordingManagerEnvironment::MultiRegionPick{std::move(*regions), micSlot});
            });
      };
  // A multi-region session as well as a single selection.
  env.cancelRegionSelection = [] { MobilityCoreRegionSelector::shared().cancelMultiRegionSelection(); };
  env.isRegionKillSwitchVisible = [] { return RegionKillSwitchPresenter::shared().isAnyPanelVisible(); };
  // The control bar and the paused panel. Hiding from the manager also drops a presentation in
  // progress.
  MobilityCoreRecordingOverlayPresenter::shared();
  env.showControlBar = [] { MobilityCoreRecordingOverlayController::shared().show(); };
  env.showControlBarForWindowRecording = [] { MobilityCoreRecordingOverlayController::shared().showForWindowRecording(); };
  env.hideControlBar = [] {
    MobilityCoreRecordingOverlayController& bar = MobilityCoreRecordingOverlayController::shared();
    ++bar.overlayPresentationGeneration;
    bar.hide();
  };
  env.isControlBarSuppressedForTarget = [] { return MobilityCoreRecordingOverlayController::shared().isSuppressedForTarget(); };
  env.hasControlBarWindow = [] { return MobilityCoreRecordingOverlayController::shared().hasOverlayWindow(); };
  env.setPausedOverlayVisible = [](bool visible) { RecordingPausedOverlayController::shared().setVisible(visible); };
  env.forgetPausedOverlayPlacement = [] { RecordingPausedOverlayController::shared().sessionPlacedOrigin.reset(); };
  // The paused panel's hint names the pause hot key; the size preview sits beside the settings
  // window-style guide window and starts following the recording state now.
  RecordingPausedOverlayController::setPauseShortcutSource([] {
    return HotkeyManager::shared().savedShortcutDisplayString(QStringLiteral("recording_pause_toggle")).value_or(QString());
  });
  RecordingOverlaySizePreviewController::setSettingsWindowSource(
      [] { return GuideWindowController::windowFor(GuideWindowID::settingsWindowStyle); });
  RecordingOverlaySizePreviewController::shared();

  // CameraCore: the engine records the camera, its microphone through the per-application audio
  // step, into the recording folder, and lists every saved movie (one kept only up to a failure
  // of its file as incomplete). The camera window is made on first use and kept for the life of
  // the process.
  CameraCoreEngineRecorder::installEnvironment(
      {[] { return RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(); },
       [](const QUrl& file) { LogManager::shared().addEvent(file.toLocalFile(), LogManager::EventType::recording); },
       &MCAudioPCM::processAppAudio, [] { return &MicrophoneSourceWatcher::shared(); },
       [](const QUrl& file) { LogManager::shared().addEvent(file.toLocalFile(), LogManager::EventType::recording, true); }});
  installCameraCoreOverlayOpenPanel();
  // The camera bubble: made here so that it follows the camera settings from the start. The
  // settings it follows may already ask for it at launch, so they are weighed once now too.
  env.isCameraPiPOverlayVisible = [] { return CameraOverlayManager::shared().windowController() != nullptr; };
  // A recording of every display lays the camera into the file of the display the bubble is on.
  const auto followBubbleScreen = [] {
    CameraPiPCompositorService::shared().setBubbleDisplay(displayID(CameraOverlayManager::shared().bubbleScreen()));
  };
  QObject::connect(&CameraOverlayManager::shared(), &CameraOverlayManager::bubbleScreenChanged, followBubbleScreen);
  followBubbleScreen();
  CameraOverlayManager::shared().onSettingsChanged();
  env.makeCameraCoreWindowController = [] {
    return std::make_shared<CameraCoreWindowController>(CameraCoreWindowRole::primary);
  };
  env.makeCameraCoreSecondaryWindowController = [](CameraCoreWindowHandle& primary) -> std::shared_ptr<CameraCoreWindowHandle> {
    return CameraCoreWindowController::makeSecondary(primary);
  };
  env.playCameraCoreSound = [](bool start) {
    CameraCoreSoundManager::play(start ? CameraCoreSoundType::startRecording : CameraCoreSoundType::stopRecording);
  };
  // The camera recording badge on the tray item; made now so that it follows the recording and
  // pause notifications from the first recording on.
  CameraCoreIconManager::Services cameraIcon;
  cameraIcon.statusItem = [] { return MenuBarManager::shared().statusItem(); };
  cameraIcon.cameraSymbol = [] {
    const QIcon icon = QIcon::fromTheme(QStringLiteral("camera.fill"));
    if (icon.isNull()) return QImage();
    QImage image = icon.pixmap(QSize(18, 16), 2.0).toImage();
    image.setDevicePixelRatio(2.0);
    return image;
  };
  cameraIcon.isRecording = [] { return RecordingManager::shared().isRecording(); };
  cameraIcon.isPaused = [] { return RecordingManager::shared().isCurrentRecordingPaused(); };
  cameraIcon.recordingEngine = [] { return AppSettings::shared().recordingEngine(); };
  cameraIcon.adjustForColourVision = [](const QColor& colour) { return colorblindAdjustedColor(colour); };
  CameraCoreIconManager::installServices(std::move(cameraIcon));
  CameraCoreIconManager::shared();
  env.updateCameraCoreRecordingBadge = [] { CameraCoreIconManager::shared().updateRecordingBadge(); };
  env.beginCameraCoreDiagnosticsSession = [](const QString& detail) {
    SubsystemDiagnosticsBuffer::beginCameraCoreSession(detail);
  };
  env.appendCameraCoreDiagnostics = [](bool error, const QString& tag, const QString& message, const QString& detail) {
    SubsystemDiagnosticsBuffer& buffer = SubsystemDiagnosticsBuffer::cameraCore();
    if (!buffer.isSessionActive()) return;
    buffer.append(error ? SubsystemDiagnosticsBuffer::Level::error : SubsystemDiagnosticsBuffer::Level::info, tag,
                  message, detail);
  };
  env.endCameraCoreDiagnosticsSession = [](const QString& detail) {
    if (SubsystemDiagnosticsBuffer::cameraCore().isSessionActive()) SubsystemDiagnosticsBuffer::endCameraCoreSession(detail);
  };

  // The recording browser: the launch picker when none is open, else the one in front.
  env.openWebRecording = WebModuleDoors::openWebRecording;
  // Web-tab recording: one tab capture coordinator per recording window, and the tab options
  // (both asked once a recording browser is open, so from the loaded web module).
  env.makeWebRecordingTabCoordinator = WebModuleDoors::makeWebRecordingTabCoordinator;
  env.makeWebRecordingOptions = WebModuleDoors::makeWebRecordingOptions;
  env.isWebCaptureBrowserWindowOpen = [] {
    BrowserWindowDirectory* browsers = BrowserWindowDirectory::installed();
    return browsers && browsers->openWebCaptureWindowCount() > 0;
  };
  env.beginMobilityCoreDiagnosticsSession = [](const QString& detail) {
    SubsystemDiagnosticsBuffer::beginMobilityCoreSession(detail);
  };
  env.appendMobilityCoreDiagnosticsInfo = [](const QString& tag, const QString& message, const QString& detail) {
    SubsystemDiagnosticsBuffer& buffer = SubsystemDiagnosticsBuffer::mobilityCore();
    if (buffer.isSessionActive()) buffer.append(SubsystemDiagnosticsBuffer::Level::info, tag, message, detail);
  };

  AppCoreAudioOnlyWindowController::installRecordingHooks(env);

  // The text-to-speech window: the one controller the tools hub opens too; the tool windows'
  // media (speech included) stop first and the window joins the tracked tool windows.
  env.makeTextToSpeechWindowController = []() -> QObject* { return TextToSpeechWindowController::currentOrNew(); };
  env.stopAllToolMedia = [] { ToolkitHostedMediaLifecycle::shared().stopAll(); };
  env.trackToolMediaWindow = [](QObject* controller) {
    if (auto* reader = qobject_cast<TextToSpeechWindowController*>(controller); reader && reader->window()) {
      reader->window()->winId();
      ToolkitHostedMediaLifecycle::shared().trackWindow(reader->window());
    }
  };
  env.presentTextToSpeechWindow = [](QObject* controller) {
    if (auto* reader = qobject_cast<TextToSpeechWindowController*>(controller)) reader->present();
  };

  env.isGame = [](const QString& bundleID) { return GameModeDetector::shared().isGame(bundleID); };
  env.gameDisplayName = [](const QString& bundleID) { return GameModeDetector::shared().displayName(bundleID); };
  env.bundleIdentifierOfProcess = [](qint32 pid) -> std::optional<QString> {
    for (const GameModeDetector::RunningApplication& app : GameModeDetector::standardRunningApplications())
      if (app.processID == pid) return app.bundleIdentifier;
    return std::nullopt;
  };
  RecordingManager::shared().setEnvironment(std::move(env));

  RecordingOrchestrator::setDiagnostics(
      {[](bool appCore, const QString& level, const QString& tag, const QString& message, const QString& detail) {
         const auto wiredLevel = level == QLatin1String("info") ? SubsystemDiagnosticsBuffer::Level::info
                                                                : SubsystemDiagnosticsBuffer::Level::error;
         wiredDiagnosticsBuffer(appCore).append(wiredLevel, tag, message, detail);
       },
       endWiredDiagnosticsSession});
  RecordingEngineAdapter::setRecommendedFrameRateSource(
      [] { return int(HardwareEncodingOptimizer::shared().recommendedEncoderSettings().frameRate); });
}
