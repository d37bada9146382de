#include "recording/manager/recording_manager.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_presets_store.h"
#include "settings/store/settings_keys_displays.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

bool isScreenEngine(const QString& engine) {
  return engine == QLatin1String("sc") || engine == QLatin1String("appcore");
}

}  // namespace

void RecordingManager::startScreenRecording(RecordingSource source) {
  qlog(QStringLiteral("🎯 Screen Recording triggered from: ") + recordingSourceName(source));
  if (refusedStart()) return;
  AppSettings& s = settings();
  const QString engine = s.recordingEngine();
  const QString target = s.recordingTarget();
  if (engine == QLatin1String("sc") && target == QLatin1String("webRecording")) {
    if (s.webRecordingNetworkEnabled()) {
      if (m_env.openWebRecording) m_env.openWebRecording();
      else qlog(QStringLiteral("🌐 WebRecording: The recording browser is not available"));
    } else {
      qlog(QStringLiteral("🌐 WebRecording: Browser not offered (network toggle off)"));
    }
    return;
  }
  if (isAppCoreAudioOnlyCapture(s) && !m_isRecording) {
    if (m_env.showAudioOnlyWindow) m_env.showAudioOnlyWindow();
    else qlog(QStringLiteral("🎙️ AppCore: The audio-only window is not available"));
    return;
  }
  if (waitForTheStopUnderWay([this, source] { startScreenRecording(source); })) return;
  if (m_startInPicker) {
    // The recording key pressed again while the start's picker is open ends that start, as it
    // would end the recording; a start by another door leaves the picker to its answer.
    if (source == RecordingSource::hotkey) {
      withdrawStartInPicker(QStringLiteral("The recording toggle was pressed again while the target was being chosen"));
      return;
    }
    qlog(QStringLiteral("⚠️ RecordingManager: New recording not started — the last start's target is being chosen"));
    if (m_env.showCaptureNotification)
      m_env.showCaptureNotification(QStringLiteral("Recording Not Started"),
                                    QStringLiteral("Choose what to record in the selection that is open, or cancel it first."));
    return;
  }
  enum class Next { refuse, pick, askPermission } next;
  {
    std::lock_guard<std::mutex> lock(m_recordingLock);
    // A start still waiting for the engine counts as running: a second one would fail on the
    // facade's lock and take the first one down with it.
    if (m_isRecording || m_startAwaitingEngine) next = Next::refuse;
    else next = hasScreenRecordingPermission() ? Next::pick : Next::askPermission;
  }
  switch (next) {
    case Next::refuse:
      qlog(QStringLiteral("⚠️ Already recording, showing warning"));
      showAlreadyRecordingAlert();
      break;
    case Next::pick:
      presentTargetPicker(s.recordingEngine(), source);
      break;
    case Next::askPermission:
      qlog(QStringLiteral("❌ Screen recording permission not granted"));
      showScreenRecordingPermissionAlert();
      break;
  }
}

// The engine answers one request at a time: a start that went in while the last stop is still
// writing its file would take that stop's answer for its own (and the stop's notice and history
// record would be lost). It waits for the save instead, and says why nothing starts yet.
bool RecordingManager::waitForTheStopUnderWay(std::function<void()> start) {
  // The start that waited for the last save leaves in this turn: a newer one takes its place, as
  // it would have a moment before, rather than going ahead beside it.
  if (m_parkedStartLeaving && m_startAfterStop) {
    m_startAfterStop = std::move(start);
    return true;
  }
  // A start stopped before its engine answered still has that answer, and maybe a stop, to come.
  if (!isStopInProgress() && !isStopBeforeItBeganUnderWay()) return false;
  const bool first = !m_startAfterStop;
  m_startAfterStop = std::move(start);
  if (!first) return true;
  if (!isStopInProgress()) {
    qlog(QStringLiteral("⏳ RecordingManager: The last start is being stopped; the new one starts once it has"));
    if (m_env.showCaptureNotification)
      m_env.showCaptureNotification(QStringLiteral("Stopping the last recording…"),
                                    QStringLiteral("The new recording starts as soon as it has stopped."));
    return true;
  }
  qlog(QStringLiteral("⏳ RecordingManager: Saving the last recording; the new one starts once it is saved"));
  if (m_env.showCaptureNotification)
    m_env.showCaptureNotification(QStringLiteral("Saving the last recording…"),
                                  QStringLiteral("The new recording starts as soon as it is saved."));
  return true;
}

void RecordingManager::dropStartWaitingForStop(const QString& why) {
  if (!std::exchange(m_startAfterStop, nullptr)) return;
  // A pause pressed for it goes with it: there is nothing left to pause.
  setPauseHeld(false);
  qlog(QStringLiteral("🎬 RecordingManager: The start that waited for the last save is dropped: ") + why);
  if (m_env.showCaptureNotification) m_env.showCaptureNotification(QStringLiteral("New Recording Not Started"), why);
}

void RecordingManager::refuseStartsForQuit(const QString& why) {
  m_startRefusal = why;
  dropStartWaitingForStop(why);
}

bool RecordingManager::refusedStart() {
  if (!m_startRefusal) return false;
  setPauseHeld(false);
  qlog(QStringLiteral("🚫 RecordingManager: New recording not started: ") + *m_startRefusal);
  if (m_env.showCaptureNotification)
    m_env.showCaptureNotification(QStringLiteral("New Recording Not Started"), *m_startRefusal);
  return true;
}

void RecordingManager::startWaitingForStop() {
  if (m_startRefusal) return dropStartWaitingForStop(*m_startRefusal);
  if (!m_startAfterStop || m_parkedStartLeaving) return;
  qlog(QStringLiteral("🎬 RecordingManager: The last recording is saved; starting the one that waited"));
  // It goes ahead in the next turn of the event loop; until then it still waits: an engine chosen
  // in between is the one it starts with, and a stop (its window closed) or a quit in between
  // drops it, rather than finding nothing to stop while it goes on to record.
  m_parkedStartLeaving = true;
  std::weak_ptr<bool> alive = m_alive;
  scheduler().async([this, alive] {
    if (alive.expired()) return;
    m_parkedStartLeaving = false;
    std::function<void()> start = std::exchange(m_startAfterStop, nullptr);
    if (!start) return;
    start();
    // Refused before the engine was asked (no permission, the quit, another engine's window): a
    // pause held for it has nothing to pause.
    if (!m_startAwaitingEngine && !m_startAfterStop && !m_startInPicker) setPauseHeld(false);
  });
}

void RecordingManager::startEngineRecording() {
  if (refusedStart()) return;
  if (waitForTheStopUnderWay([this] { startEngineRecording(); })) return;
  {
    std::lock_guard<std::mutex> lock(m_recordingLock);
    if (m_isRecording || m_startAwaitingEngine) return;
  }
  beginRecordingForEngine(settings().recordingEngine(), RecordingSource::showCaptureWindow);
}

void RecordingManager::showAlreadyRecordingAlert() {
  scheduler().async([] {
    AlertRequest alert;
    alert.style = AlertRequest::Style::warning;
    alert.title = QStringLiteral("Recording Already in Progress");
    alert.message = QStringLiteral(
        "Quillora is already recording your screen. Please stop the current recording before starting a new one.");
    AlertPresenter::current().present(alert, [](int) {});
  });
}

void RecordingManager::showWindowRecordingUnavailableAlert() {
  scheduler().async([] {
    AlertRequest alert;
    alert.style = AlertRequest::Style::warning;
    alert.title = QStringLiteral("Window Recording Unavailable");
    alert.message = QStringLiteral(
        "AppCore window capture requires Per-App Audio. Switch audio mode in Recording settings or choose a display "
        "target.");
    AlertPresenter::current().present(alert, [](int) {});
  });
}

void RecordingManager::showScreenRecordingPermissionAlert() {
  // Only a desktop portal can refuse here; there is no settings page to send the user to, so the
  // alert says what to do and offers nothing to open.
  scheduler().async([] {
    AlertRequest alert;
    alert.style = AlertRequest::Style::informational;
    alert.title = QStringLiteral("Screen Recording Permission Required");
    alert.message = QStringLiteral(
        "Quillora needs permission to record your screen.\n\nAllow screen sharing for Quillora when your desktop "
        "asks, or in your desktop's privacy settings, then try again.");
    AlertPresenter::current().present(alert, [](int) {});
  });
}

void RecordingManager::presentTargetPicker(const QString& engine, RecordingSource source) {
  const AppSettings& s = settings();
  const QString target = s.recordingTarget();
  std::weak_ptr<bool> alive = m_alive;
  // The answer of a picker whose start was withdrawn (stopped while it was open) starts nothing.
  const quint64 generation = ++m_pickGeneration;
  const auto outlived = [this, generation] { return generation != m_pickGeneration; };
  const bool sc = engine == QLatin1String("sc");
  const bool appCore = engine == QLatin1String("appcore");
  RecordingIntegrationBridge* bridge = integration();

  if (target == QLatin1String("multiRegion") && sc) {
    qlog(QStringLiteral("🎬 Multi-region recording selected - showing multi-region selector"));
    auto done = [this, alive, outlived, engine, target, source, bridge](std::optional<RecordingManagerEnvironment::MultiRegionPick> pick) {
      if (alive.expired() || outlived()) return;
      if (!pick) return pickerCancelled(QStringLiteral("🎬 Multi-region selection cancelled"));
      if (pickOutlivedItsStart(engine, target)) return;
      if (bridge) bridge->setPendingMultiRegionTargets(pick->regions, pick->micSlot);
      if (m_env.hideControlBar) m_env.hideControlBar();
      beginRecordingForEngine(engine, source);
    };
    // Until the region selector is built a region target has nothing to record: cancelled.
    setStartInPicker(true);
    if (m_env.startMultiRegionSelection) m_env.startMultiRegionSelection(done);
    else pickerCancelled(QStringLiteral("🎬 Multi-region selection cancelled"));
    return;
  }
  if (target == QLatin1String("multiWindow") && sc) {
    qlog(QStringLiteral("🎬 Multi-window recording selected - showing multi-window selector"));
    auto done = [this, alive, outlived, engine, target, source, bridge](std::optional<RecordingManagerEnvironment::MultiWindowPick> pick) {
      if (alive.expired() || outlived()) return;
      if (!pick) return pickerCancelled(QStringLiteral("🎬 Multi-window selection cancelled"));
      if (pickOutlivedItsStart(engine, target)) return;
      if (bridge) bridge->setPendingMultiWindowIDs(pick->windowIDs, pick->micSlot);
      if (m_env.showControlBarForWindowRecording) m_env.showControlBarForWindowRecording();
      beginRecordingForEngine(engine, source);
    };
    setStartInPicker(true);
    if (m_env.presentMultiWindowRecordingPicker) m_env.presentMultiWindowRecordingPicker(done);
    else pickerCancelled(QStringLiteral("🎬 Multi-window selection cancelled"));
    return;
  }
  if (target == QLatin1String("window") && (sc || appCore)) {
    if (appCore && s.appCoreAudioCaptureMode() != QLatin1String("perAppAudio")) {
      qlog(QStringLiteral("❌ AppCore: Window recording requires Per-App Audio mode"));
      showWindowRecordingUnavailableAlert();
      return;
    }
    qlog(appCore ? QStringLiteral("🎬 AppCore window recording selected - showing window selector")
                 : QStringLiteral("🎬 Window recording selected - showing window selector"));
    auto done = [this, alive, outlived, engine, target, source, bridge, appCore](std::optional<quint32> windowID) {
      if (alive.expired() || outlived()) return;
      if (!windowID) {
        pickerCancelled(appCore ? QStringLiteral("🎬 AppCore window selection cancelled")
                                : QStringLiteral("🎬 Window selection cancelled"));
        return;
      }
      if (pickOutlivedItsStart(engine, target)) return;
      if (bridge) bridge->setPendingWindowID(*windowID);
      if (!appCore && m_env.showControlBarForWindowRecording) m_env.showControlBarForWindowRecording();
      beginRecordingForEngine(engine, source);
    };
    setStartInPicker(true);
    if (m_env.presentWindowRecordingPicker) m_env.presentWindowRecordingPicker(appCore, done);
    else pickerCancelled(appCore ? QStringLiteral("🎬 AppCore window selection cancelled") : QStringLiteral("🎬 Window selection cancelled"));
    return;
  }
  if (target == QLatin1String("region") && sc) {
    qlog(QStringLiteral("🎬 Region recording selected - showing region selector"));
    auto done = [this, alive, outlived, engine, target, source, bridge](std::optional<RecordingManagerEnvironment::RegionPick> pick) {
      if (alive.expired() || outlived()) return;
      if (!pick) return pickerCancelled(QStringLiteral("🎬 Region selection cancelled"));
      if (pickOutlivedItsStart(engine, target)) return;
      if (bridge) bridge->setPendingRegion(pick->rect, pick->displayID);
      beginRecordingForEngine(engine, source);
    };
    setStartInPicker(true);
    if (m_env.startRegionSelection) m_env.startRegionSelection(done);
    else pickerCancelled(QStringLiteral("🎬 Region selection cancelled"));
    return;
  }
  if (target == QLatin1String("current") && RecordingTargetCatalog::needsDisplayPickerForCurrentTarget(s)) {
    auto done = [this, alive, outlived, engine, target, source, bridge](std::optional<RecordingManagerEnvironment::DisplayPick> pick) {
      if (alive.expired() || outlived()) return;
      if (!pick) return pickerCancelled(QString());
      if (pickOutlivedItsStart(engine, target)) return;
      if (bridge) bridge->setPendingDisplay(pick->displayID, pick->fileNameSegment);
      beginRecordingForEngine(engine, source);
    };
    setStartInPicker(true);
    if (m_env.presentDisplayRecordingPicker) m_env.presentDisplayRecordingPicker(done);
    else pickerCancelled(QStringLiteral("🎬 The display picker is not available"));
    return;
  }
  beginRecordingForEngine(engine, source);
}

void RecordingManager::setStartInPicker(bool inPicker) {
  if (m_startInPicker == inPicker) return;
  m_startInPicker = inPicker;
  emit stateChanged();
  emit startUnderWayChanged();  // the tray's Pause and Stop follow a start under way
}

void RecordingManager::withdrawStartInPicker(const QString& why) {
  setStartInPicker(false);
  ++m_pickGeneration;
  qlog(QStringLiteral("🎬 RecordingManager: ") + why + QStringLiteral(": the start is withdrawn"));
  // The start it belonged to ends here: so does a pause held for it.
  setPauseHeld(false);
  if (m_env.isWindowPickerActive && m_env.isWindowPickerActive() && m_env.dismissWindowPicker) m_env.dismissWindowPicker();
  if (m_env.cancelRegionSelection) m_env.cancelRegionSelection();
  if (m_env.cancelDisplayRecordingPicker) m_env.cancelDisplayRecordingPicker();
}

void RecordingManager::pickerCancelled(const QString& line) {
  setStartInPicker(false);
  if (!line.isEmpty()) qlog(line);
  // The start it belonged to ends here: a pause held for it goes quietly.
  setPauseHeld(false);
}

// A picker stays open as long as the user likes, and the engine or the target may be changed
// meanwhile (the bus, the Settings cards). Its answer belongs to a start the settings no longer
// describe: the new engine's camera, bubble and controls would be shown for it, not the ones it
// records with. Nothing starts; the user is told why.
bool RecordingManager::pickOutlivedItsStart(const QString& engine, const QString& target) {
  const AppSettings& s = settings();
  if (s.recordingEngine() == engine && s.recordingTarget() == target) return false;
  const QString why = s.recordingEngine() != engine
                          ? QStringLiteral("The recording engine was changed while the recording was being set up.")
                          : QStringLiteral("The recording target was changed while the recording was being set up.");
  qlog(QStringLiteral("🎬 RecordingManager: The pick is dropped: ") + why);
  if (m_env.showCaptureNotification) m_env.showCaptureNotification(QStringLiteral("New Recording Not Started"), why);
  pickerCancelled(QString());  // the start it belonged to ends here, with any pause held for it
  return true;
}

void RecordingManager::beginRecordingForEngine(const QString& engine, RecordingSource source) {
  setStartInPicker(false);
  // A picker answered after the quit began.
  if (refusedStart()) return;
  // Only the screen engines take a held pause.
  if (!isScreenEngine(engine)) setPauseHeld(false);
  const AppSettings& s = settings();
  const QString target = s.recordingTarget();
  // Stop, pause and finalisation follow the recording as it was started, whatever the settings
  // say by then.
  m_runEngine = engine;
  m_runTarget = target;
  m_pausedSinceItsStart = false;
  m_stoppedBeforeItBegan = false;
  m_stoppedWhileShownRecording = false;
  const bool regionTarget = target == QLatin1String("region") || target == QLatin1String("multiRegion");
  if (regionTarget && m_env.hideControlBar) m_env.hideControlBar();
  if (isScreenEngine(engine)) {
    if (target == QLatin1String("window") || target == QLatin1String("multiWindow")) {
      if (m_env.showControlBarForWindowRecording) m_env.showControlBarForWindowRecording();
    } else if (!regionTarget) {
      const bool suppressed = m_env.isControlBarSuppressedForTarget && m_env.isControlBarSuppressedForTarget();
      const bool hasWindow = m_env.hasControlBarWindow && m_env.hasControlBarWindow();
      if (!suppressed && isScreenEngine(s.recordingEngine()) && !hasWindow && m_env.showControlBar)
        m_env.showControlBar();
    }
  }
  if (engine == QLatin1String("appcore")) {
    qlog(QStringLiteral("🎬 Starting AppCore recording (state will be set when recording actually starts)"));
    startCaptureEngine();
    return;
  }
  if (engine == QLatin1String("cameracore")) {
    qlog(QStringLiteral("🎬 Opening CameraCore window (isRecording will be set when recording starts)"));
    openCameraCoreWindow(source);
    return;
  }
  if (engine == QLatin1String("sc")) {
    qlog(QStringLiteral("🎬 Setting isRecording to true (ScreenCaptureKit)"));
  } else {
    qlog(QStringLiteral("⚠️ Unknown engine '") + engine + QStringLiteral("', defaulting to MobilityCore"));
  }
  setRecording(true);
  // "Screen Recording Started" waits for the engine's answer: a start that fails then shows
  // only "Recording Failed".
  startCaptureEngine();
  if (engine == QLatin1String("sc")) qlog(QStringLiteral("✅ Recording started successfully"));
}

void RecordingManager::startCaptureEngine() {
  const AppSettings& s = settings();
  const QString label = runEngine() == QLatin1String("appcore") ? QStringLiteral("AppCore") : QStringLiteral("MobilityCore");
  qlog(QStringLiteral("🎬 Starting ") + label + QStringLiteral(" recording..."));
  qlog(QStringLiteral("🎤 Mic toggle=") + (s.recordMicrophone() ? QStringLiteral("true") : QStringLiteral("false")) +
       QStringLiteral(", using system default input"));
  m_startAwaitingEngine = true;
  const QString quality = effectiveRecordingQuality(s);
  const bool cursor = s.showCursorInRecording();
  std::weak_ptr<bool> alive = m_alive;
  scheduler().async([this, alive, label, quality, cursor] {
    if (alive.expired()) return;
    ScreenRecordingEngineService* engine = screenEngine();
    if (!engine) {
      handleEngineStartResult(EngineFailure(MobilityCoreError::engineError(
                                  QStringLiteral("Screen recording is not available in this build"))),
                              label);
      return;
    }
    engine->startRecording(quality, cursor, [this, alive, label](const std::optional<EngineFailure>& failure) {
      scheduler().async([this, alive, label, failure] {
        if (!alive.expired()) handleEngineStartResult(failure, label);
      });
    });
  });
}

void RecordingManager::handleEngineStartResult(const std::optional<EngineFailure>& failure, const QString& label) {
  m_startAwaitingEngine = false;
  // A start that does not come to record has nothing to pause, and nothing more to say.
  const bool pauseHeld = m_pauseHeld;
  setPauseHeld(false);
  const bool appCore = runEngine() == QLatin1String("appcore");
  // A start that was already asked of the engine when a quit began is work in flight: its
  // answer ends it at once, as a stop before it began would.
  const bool stoppedByTheUser = std::exchange(m_stoppedBeforeStart, false);
  const bool stoppedBeforeStart = stoppedByTheUser || m_startRefusal.has_value();
  const bool cancelled =
      failure && failure->coreError() && failure->coreError()->kind() == MobilityCoreError::Kind::cancelledByUser;
  if (failure && cancelled && !stoppedBeforeStart) {
    // The user's own Cancel in the desktop's chooser: nothing failed, and nothing needs saying.
    qlog(QStringLiteral("🎬 ") + label + QStringLiteral(" recording cancelled in the desktop's chooser"));
    setRecording(false);
    if (m_env.endDiagnosticsSession) m_env.endDiagnosticsSession(appCore, QStringLiteral("cancelled"), false);
    closeRun(QStringLiteral("Recording cancelled"));
    return;
  }
  if (failure && stoppedBeforeStart) {
    // The user's stop: nothing was recorded, and there is nothing to tell.
    qlog(QStringLiteral("🎬 ") + label + QStringLiteral(" recording stopped before it began (") + failure->description() +
         QStringLiteral(")"));
    setRecording(false);
    if (m_env.endDiagnosticsSession)
      m_env.endDiagnosticsSession(appCore, QStringLiteral("stopped before it began"), false);
    closeRun(QStringLiteral("Recording stopped before it began"));
    return;
  }
  if (failure) {
    const QString desc = failure->description();
    recordStartFailure(label + QStringLiteral(" failed to start: ") + desc);
    setRecording(false);
    qlog(QStringLiteral("❌ ") + label + QStringLiteral(" recording failed to start: ") + desc);
    if (m_env.appendDiagnosticsError)
      m_env.appendDiagnosticsError(appCore, QStringLiteral("recordingManager.start"),
                                   QStringLiteral("Recording failed to start"), desc);
    if (m_env.endDiagnosticsSession)
      m_env.endDiagnosticsSession(appCore, QStringLiteral("start failed (RecordingManager callback)"), true);
    if (m_env.showCaptureNotification) m_env.showCaptureNotification(QStringLiteral("Recording Failed"), desc);
    return;
  }
  if (stoppedBeforeStart) {
    // The desktop answered just as the user stopped: what started stops at once. Opened paused
    // (the user paused before the stop), it holds nothing, and its notice says so, not a failure.
    openCaptureRunIfNeeded(label + QStringLiteral(" recording started"));
    setRecording(true);
    m_pausedSinceItsStart =
        pauseHeld && (facadeState() == MobilityCoreState::paused || m_mobilityCoreState == MobilityCoreState::paused);
    m_stoppedBeforeItBegan = stoppedByTheUser && !std::exchange(m_stoppedWhileShownRecording, false);
    // The stop the user pressed goes on here: a start pressed after it waits for its end, and is
    // not what this stop withdraws.
    std::function<void()> next = std::exchange(m_startAfterStop, nullptr);
    stopRecording();
    if (next) m_startAfterStop = std::move(next);
    return;
  }
  openCaptureRunIfNeeded(label + QStringLiteral(" recording started"));
  setRecording(true);
  if (pauseHeld) applyHeldPause(0);
  else if (facadeState() == MobilityCoreState::paused || m_mobilityCoreState == MobilityCoreState::paused)
    resumeWhatOpenedPaused(0);
  if (m_env.showCaptureNotification)
    m_env.showCaptureNotification(QStringLiteral("Screen Recording Started"), QStringLiteral("Recording in progress..."));
  qlog(QStringLiteral("✅ ") + label + QStringLiteral(" recording started successfully"));
  const QString target = runTarget();
  if (target == QLatin1String("region") || target == QLatin1String("multiRegion")) {
    if (m_env.hideControlBar) m_env.hideControlBar();
  } else {
    const bool suppressed = m_env.isControlBarSuppressedForTarget && m_env.isControlBarSuppressedForTarget();
    const bool hasWindow = m_env.hasControlBarWindow && m_env.hasControlBarWindow();
    if (!suppressed && isScreenEngine(settings().recordingEngine()) && !hasWindow && m_env.showControlBar)
      m_env.showControlBar();
  }
  if (isAppCoreAudioOnlyCapture(settings()) && m_env.beginAudioOnlyRecordingFromWindow)
    m_env.beginAudioOnlyRecordingFromWindow();
}
