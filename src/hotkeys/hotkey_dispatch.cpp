// The one entry that runs a hot-key action by its identifier.
#include "hotkeys/hotkey_manager.h"

#include "hotkeys/capture_notifications.h"
#include "hotkeys/hotkey_config.h"
#include "platform/foundation/log.h"
#include "platform/foundation/log_scrubber.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_target_catalog.h"

namespace {

// Calls a target when the application wired it; an unwired one is logged so that a missing
// piece of start-up shows up instead of a silent no-op.
template <class F, class... A>
void invoke(const F& f, const char* name, A&&... args) {
  if (f)
    f(std::forward<A>(args)...);
  else
    qlog(QStringLiteral("⚠️ HotkeyManager: %1 is not available").arg(QLatin1String(name)));
}

bool ask(const std::function<bool()>& f) { return f && f(); }

void notify(const HotkeyActionTargets& t, const QString& title, const QString& body) {
  if (t.showCaptureNotification)
    t.showCaptureNotification(title, body);
  else
    showCaptureNotification(title, body);
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

void HotkeyManager::executeAction(const QString& action) {
  if (!HotkeyActions::all().contains(action)) {
    qlog(LogScrubber::scrubPaths(QStringLiteral("🚨 SECURITY: Invalid hotkey action: ") + action));
    return;
  }
  qlog(LogScrubber::scrubPaths(QStringLiteral("🎯 Executing hotkey action: ") + action));
  if (HotkeyActions::screenshotActions().contains(action) && isScreenshotBlocked()) {
    qlog(QStringLiteral("🚫 Hotkey screenshot blocked: Recording is active"));
    notify(m_targets, QStringLiteral("Screenshot Blocked"), QStringLiteral("Screenshots are disabled while recording is active"));
    return;
  }
  runBranch(action);
}

bool HotkeyManager::isScreenshotBlocked() const {
  // Until the screenshot service's guard is wired, the same rule is read here directly.
  if (m_targets.isScreenshotBlocked) return m_targets.isScreenshotBlocked();
  return m_recording.isRecording() && !m_settings.allowScreenshotsDuringRecording();
}

bool HotkeyManager::tryOpenNewBrowserWindow(const QString& action) {
  const HotkeyActionTargets& t = m_targets;
  if (action == QLatin1String("web_capture_new_window")) {
    if (!m_settings.webCaptureNetworkEnabled() || !ask(t.canOpenAnotherWebCaptureWindow)) return false;
    invoke(t.openNewWebCaptureWindow, "openNewWebCaptureWindow");
    return true;
  }
  if (!m_settings.webRecordingNetworkEnabled() || !ask(t.canOpenAnotherWebRecordingWindow)) return false;
  invoke(t.openNewRecordingBrowserWindow, "openNewRecordingBrowserWindow");
  return true;
}

void HotkeyManager::openNewBrowserWindow(const QString& action) {
  if (tryOpenNewBrowserWindow(action)) return;
  // Both new-window actions come bound to one key, and a key reaches only one of its bindings:
  // when that family has nothing to add to, the other family sharing the binding gets the press.
  const QString other = action == QLatin1String("web_capture_new_window") ? QStringLiteral("web_recording_new_window")
                                                                          : QStringLiteral("web_capture_new_window");
  const auto mine = m_hotkeys.constFind(action);
  const auto theirs = m_hotkeys.constFind(other);
  if (mine == m_hotkeys.cend() || theirs == m_hotkeys.cend() || mine->key.isEmpty()) return;
  if (mine->key.compare(theirs->key, Qt::CaseInsensitive) != 0 ||
      hotkeyModifierFlags(mine->modifiers) != hotkeyModifierFlags(theirs->modifiers))
    return;
  if (isActionAvailable(other)) tryOpenNewBrowserWindow(other);
}

bool HotkeyManager::magnifierGate() const { return ask(m_targets.magnifierAvailable); }

void HotkeyManager::runBranch(const QString& a) {
  auto& t = m_targets;
  std::weak_ptr<bool> alive = m_alive;
  auto later = [this, alive](std::function<void()> task) {
    m_scheduler.async([alive, task = std::move(task)] {
      if (alive.lock()) task();
    });
  };

  if (a == QLatin1String("screenshot_selection")) {
    invoke(t.takeScreenshotWithInstructions, "takeScreenshotWithInstructions", QStringLiteral("selection"));
  } else if (a == QLatin1String("screenshot_fullscreen")) {
    invoke(t.takeScreenshotWithInstructions, "takeScreenshotWithInstructions", QStringLiteral("full"));
  } else if (a == QLatin1String("screenshot_window")) {
    later([this] { invoke(m_targets.takeWindowScreenshot, "takeWindowScreenshot", false); });
  } else if (a == QLatin1String("screenshot_multi_window")) {
    later([this] { invoke(m_targets.takeMultiWindowScreenshot, "takeMultiWindowScreenshot", false); });
  } else if (a == QLatin1String("screenshot_current_display")) {
    qlog(QStringLiteral("🎯 HOTKEY: Focus Display Screenshot triggered - IMMEDIATE"));
    invoke(t.takeFocusDisplayScreenshot, "takeFocusDisplayScreenshot");
  } else if (a == QLatin1String("capture_all_displays")) {
    captureAllDisplays();
  } else if (a == QLatin1String("web_capture")) {
    if (m_settings.webCaptureNetworkEnabled())
      invoke(t.openWebCapture, "openWebCapture");
    else
      qlog(QStringLiteral("🌐 HOTKEY: Web Capture ignored — network access disabled"));
  } else if (a == QLatin1String("web_capture_new_window") || a == QLatin1String("web_recording_new_window")) {
    openNewBrowserWindow(a);
  } else if (a == QLatin1String("recording_toggle")) {
    toggleRecording();
  } else if (a == QLatin1String("recording_pause_toggle")) {
    togglePause();
  } else if (a == QLatin1String("show_microphone_status")) {
    invoke(t.presentMicrophoneStatus, "presentMicrophoneStatus");
    qlog(QStringLiteral("🎤 HOTKEY: Show microphone status"));
  } else if (a == QLatin1String("camera_toggle")) {
    toggleCamera();
  } else if (a == QLatin1String("show_settings")) {
    invoke(t.activateApplication, "activateApplication");
    later([this] { invoke(m_targets.openSettingsWindow, "openSettingsWindow"); });
  } else if (a == QLatin1String("cancel_selection")) {
    cancelSelection();
  } else if (a == QLatin1String("floating_toolkit_toggle")) {
    invoke(t.toggleFloatingToolkit, "toggleFloatingToolkit");
    qlog(QStringLiteral("🧰 HOTKEY: Floating toolkit visibility toggled"));
  } else if (a == QLatin1String("show_archiver")) {
    invoke(t.openMediaStudioArchive, "openMediaStudioArchive");
    qlog(QStringLiteral("📦 HOTKEY: Open Media Studio Archive mode"));
  } else if (a == QLatin1String("toggle_magnifier")) {
    if (!magnifierGate()) return;
    invoke(t.activateApplication, "activateApplication");
    invoke(t.toggleMagnifier, "toggleMagnifier");
    qlog(QStringLiteral("🔎 HOTKEY: Toggle Magnifier"));
  } else if (a == QLatin1String("show_magnifier_controls")) {
    if (!magnifierGate()) return;
    invoke(t.showMagnifierControls, "showMagnifierControls");
    qlog(QStringLiteral("🔎 HOTKEY: Open Magnifier Controls"));
  } else if (a == QLatin1String("magnifier_zoom_in")) {
    if (!magnifierGate()) return;
    invoke(t.magnifierZoomIn, "magnifierZoomIn", 0.25);
    qlog(QStringLiteral("🔎 HOTKEY: Magnifier zoom in"));
  } else if (a == QLatin1String("magnifier_zoom_out")) {
    if (!magnifierGate()) return;
    invoke(t.magnifierZoomOut, "magnifierZoomOut", 0.25);
    qlog(QStringLiteral("🔎 HOTKEY: Magnifier zoom out"));
  } else if (a == QLatin1String("magnifier_toggle_focus_mode")) {
    if (!magnifierGate()) return;
    invoke(t.magnifierToggleFocusMode, "magnifierToggleFocusMode");
    qlog(QStringLiteral("🔎 HOTKEY: Toggle magnifier focus mode"));
  } else if (a == QLatin1String("magnifier_toggle_freeze")) {
    if (!magnifierGate() || !ask(t.isMagnifierEnabled)) return;
    invoke(t.magnifierToggleFreeze, "magnifierToggleFreeze");
    qlog(QStringLiteral("🔎 HOTKEY: Toggle magnifier freeze"));
  } else if (a == QLatin1String("show_settings_popout_launcher")) {
    invoke(t.activateApplication, "activateApplication");
    invoke(t.showSettingsPopoutLauncher, "showSettingsPopoutLauncher");
    qlog(QStringLiteral("🪟 HOTKEY: Open Settings Sections hub"));
  } else if (a == QLatin1String("show_settings_windows_manager")) {
    if (!m_settings.showSettingsWindowsManagerOnSettingsSections()) return;
    invoke(t.activateApplication, "activateApplication");
    invoke(t.presentSettingsWindowsManager, "presentSettingsWindowsManager");
    qlog(QStringLiteral("🪟 HOTKEY: Open Settings Windows"));
  } else if (a == QLatin1String("show_parked_settings_cards")) {
    if (!m_settings.hasParkedCards()) return;
    invoke(t.activateApplication, "activateApplication");
    invoke(t.presentSettingsWindowsManager, "presentSettingsWindowsManager");
    qlog(QStringLiteral("🪟 HOTKEY: Open Settings Windows for parked settings cards"));
  } else if (a == QLatin1String("show_quillora_tools_launcher")) {
    invoke(t.activateApplication, "activateApplication");
    invoke(t.showToolsLauncher, "showToolsLauncher");
    qlog(QStringLiteral("🧰 HOTKEY: Open Quillora Tools hub"));
  }
}

void HotkeyManager::captureAllDisplays() {
  qlog(QStringLiteral("🎯 HOTKEY TRIGGERED: Capture All Displays hotkey activated - IMMEDIATE"));
  const QList<quint32> displays = m_targets.refreshedOrderedDisplays ? m_targets.refreshedOrderedDisplays() : QList<quint32>{};
  qlog(QStringLiteral("📊 HOTKEY: Found %1 displays to capture").arg(displays.size()));
  if (displays.isEmpty()) {
    qlog(QStringLiteral("❌ HOTKEY: No displays found"));
    if (m_settings.showInformationNotes())
      notify(m_targets, QStringLiteral("Capture Failed"), QStringLiteral("No displays detected. Please try again."));
    return;
  }
  qlog(QStringLiteral("🚀 HOTKEY: Starting immediate capture with %1 displays").arg(displays.size()));
  invoke(m_targets.captureDisplays, "captureDisplays", displays);
}

void HotkeyManager::toggleRecording() {
  auto& t = m_targets;
  const QString engine = m_settings.recordingEngine();
  if (engine == QLatin1String("sc") && m_settings.recordingTarget() == QLatin1String("webRecording")) {
    if (ask(t.hasRunningWebTabCapture) && ask(t.stopWebRecordingInFrontmostWindow)) return;
    if (m_recording.isRecording()) return;
    if (m_settings.webRecordingNetworkEnabled())
      invoke(t.openWebRecording, "openWebRecording");
    else
      qlog(QStringLiteral("🌐 WebRecording: Browser not offered (network toggle off)"));
    return;
  }
  if (m_settings.isAppCoreAudioOnlyCapture() && !m_recording.isRecording()) {
    invoke(t.showAudioOnlyWindow, "showAudioOnlyWindow");
    return;
  }
  // Pressed again while the recording is being saved: the next recording, once that is done; and
  // once more before that one began: it does not start after all. A start still waiting for its
  // engine (an AppCore one is not counted as recording until then) is withdrawn the same way;
  // pressed again after that, it is the next recording, which waits for the withdrawn one's end.
  if ((m_recording.isRecording() && !m_recording.isStopInProgress() && !m_recording.isStopBeforeItBeganUnderWay()) ||
      m_recording.hasStartWaitingForStop() ||
      (m_recording.isStartAwaitingEngine() && !m_recording.isStopBeforeItBeganUnderWay()))
    invoke(t.stopRecording, "stopRecording");
  else
    invoke(t.startScreenRecordingFromHotkey, "startScreenRecordingFromHotkey");
}

void HotkeyManager::togglePause() {
  const QString engine = m_settings.recordingEngine();
  if (engine != QLatin1String("sc") && engine != QLatin1String("appcore")) {
    qlog(QStringLiteral("⏸️ HOTKEY: Pause/Resume ignored for engine '") + engine + QLatin1Char('\''));
    return;
  }
  const MobilityCoreState state =
      m_targets.screenEngineState ? m_targets.screenEngineState() : m_recording.mobilityCoreState();
  // A start still on its way is asked too (parked behind the last save, or waiting for the engine:
  // an AppCore start is not counted as recording until the engine answers): the manager holds the
  // pause for it. So is a stop under way (the engine no longer says it records): the manager
  // tells the user why the press changes nothing.
  if (!m_recording.isRecording() && !m_recording.hasStartUnderWay() && !m_recording.isPauseHeld() &&
      !m_recording.isStopInProgress() &&
      state != MobilityCoreState::recording && state != MobilityCoreState::paused) {
    qlog(QStringLiteral("⏸️ HOTKEY: Pause/Resume ignored — no active screen recording"));
    // Pressed a moment after the last recording was saved, the press would otherwise look taken.
    notify(m_targets, QStringLiteral("Recording Not Paused"),
           QStringLiteral("No recording is running, so there is nothing to pause or resume."));
    return;
  }
  // A pause held for a recording that still starts counts as paused: the next press withdraws it.
  // While a start is parked the engine's state is the saved recording's, and says nothing. A
  // recording browser's tabs run no screen engine: the manager knows when they are paused.
  const bool resume = m_recording.isPauseHeld() ||
                      (!m_recording.hasStartWaitingForStop() &&
                       (state == MobilityCoreState::paused || m_recording.mobilityCoreState() == MobilityCoreState::paused ||
                        m_recording.isCurrentRecordingPaused()));
  const std::function<bool()>& request = resume ? m_targets.resumeRecording : m_targets.pauseRecording;
  if (!request) {
    invoke(request, resume ? "resumeRecording" : "pauseRecording");
    return;
  }
  // The manager logs why it refused; the press changed nothing, so nothing was toggled.
  if (request()) qlog(QStringLiteral("⏸️ HOTKEY: Pause/Resume screen recording toggled"));
}

void HotkeyManager::toggleCamera() {
  const QString engine = m_settings.recordingEngine();
  const QString suppressed = QStringLiteral("📹 HOTKEY: Camera toggle ignored — suppressed recording target");
  const bool selectionTarget = RecordingTargetCatalog::isSelectionTarget(m_settings.recordingTarget());
  if (engine == QLatin1String("sc")) {
    if (selectionTarget) {
      qlog(suppressed);
      return;
    }
    const bool value = !m_settings.cameraEnabled();
    invoke(m_targets.setMobilityCoreCameraEnabled, "setMobilityCoreCameraEnabled", value, QStringLiteral("Hotkey"));
    qlog(QStringLiteral("📹 HOTKEY: MobilityCore camera toggled to ") + boolText(value));
  } else if (engine == QLatin1String("appcore")) {
    if (selectionTarget || m_settings.isAppCoreAudioOnlyCapture()) {
      qlog(suppressed);
      return;
    }
    const bool value = !m_settings.appCoreCameraEnabled();
    invoke(m_targets.setAppCoreCameraEnabled, "setAppCoreCameraEnabled", value, QStringLiteral("Hotkey"));
    qlog(QStringLiteral("📹 HOTKEY: AppCore camera toggled to ") + boolText(value));
  } else {
    qlog(QStringLiteral("📹 HOTKEY: Camera toggle ignored for engine '") + engine + QLatin1Char('\''));
  }
}

void HotkeyManager::cancelSelection() {
  // The topmost of our own overlays goes; every capture waiting on the desktop (its window
  // chooser, its screenshot question: both may be pending at once) ends with it.
  bool cancelled = false;
  if (ask(m_targets.isWindowPickerActive)) {
    invoke(m_targets.dismissWindowPicker, "dismissWindowPicker");
    qlog(QStringLiteral("🎯 HOTKEY: Window Manager overlay cancelled"));
    cancelled = true;
  } else if (ask(m_targets.isRegionSelectionActive)) {
    invoke(m_targets.cancelRegionSelection, "cancelRegionSelection");
    qlog(QStringLiteral("🎯 HOTKEY: Region selection cancelled"));
    cancelled = true;
  }
  if (ask(m_targets.isDesktopWindowChoiceOpen)) {
    invoke(m_targets.withdrawDesktopWindowChoice, "withdrawDesktopWindowChoice");
    qlog(QStringLiteral("🎯 HOTKEY: Desktop window chooser withdrawn"));
    cancelled = true;
  }
  // Nothing records yet: the chooser is a selection like the others, and a cancel ends the start
  // as its own stop would, quietly.
  if (ask(m_targets.isRecordingWaitingOnDesktop)) {
    invoke(m_targets.stopRecording, "stopRecording");
    qlog(QStringLiteral("🎯 HOTKEY: Desktop screen-share chooser withdrawn; the recording stops before it began"));
    cancelled = true;
  }
  if (ask(m_targets.isScreenshotSelectionRunning)) {
    invoke(m_targets.cancelScreenshotSelection, "cancelScreenshotSelection");
    qlog(QStringLiteral("🎯 HOTKEY: Screenshot selection cancelled"));
    cancelled = true;
  }
  if (!cancelled) qlog(QStringLiteral("🎯 HOTKEY: No active selection to cancel"));
}
