#include "recording/manager/recording_manager.h"

#include "platform/capture/capture_share.h"

#include "platform/foundation/capture_file_checks.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <mutex>

void RecordingManager::stopRecording() {
  // A stop asked for while a start waits for the last save: the user changed their mind. That
  // start is all the press stops: the recording before it is being stopped already.
  if (hasStartWaitingForStop()) return dropStartWaitingForStop(QStringLiteral("It was stopped before it began."));
  // A stop while the start's target is still being chosen: the picker closes and nothing starts.
  if (m_startInPicker) return withdrawStartInPicker(QStringLiteral("Stopped while the target was being chosen"));
  // An AppCore start counts as recording only once its engine answers (on Wayland, once the
  // desktop's chooser is closed): until then its stop withdraws it, as a screen-engine start's does.
  if (!m_isRecording && !m_startAwaitingEngine) {
    // The recording is over but its file is still being written: a Stop pressed from a menu that
    // still showed it changes nothing, and says so.
    if (isStopInProgress()) {
      qlog(QStringLiteral("🎬 The recording is already stopping (its file is being saved)"));
      if (m_env.showCaptureNotification)
        m_env.showCaptureNotification(QStringLiteral("Recording Already Stopping"),
                                      QStringLiteral("The recording was stopped already and is being saved."));
      return;
    }
    qlog(QStringLiteral("🎬 Not currently recording"));
    // Only a user's press gets here (a Stop from a menu or a bar still showing it once the file
    // was saved): without a word it would look taken, or lost.
    if (m_env.showCaptureNotification)
      m_env.showCaptureNotification(QStringLiteral("Nothing to Stop"),
                                    QStringLiteral("No recording is running, so there is nothing to stop."));
    return;
  }
  const QString engine = runEngine();
  const QString target = runTarget();
  if (engine == QLatin1String("sc") && target == QLatin1String("webRecording")) {
    stopWebRecordingFromShortcut(frontmostWebRecordingHost());
    return;
  }
  if (engine == QLatin1String("cameracore")) {
    stopCameraCoreRecording();
    return;
  }
  if (engine != QLatin1String("sc") && engine != QLatin1String("appcore")) return;
  const QString name = engine == QLatin1String("appcore") ? QStringLiteral("AppCore") : QStringLiteral("MobilityCore");
  if (m_startAwaitingEngine && m_stoppedBeforeStart) {
    qlog(QStringLiteral("🎬 ") + name + QStringLiteral(" recording is already stopping (before it began)"));
    // Pressed again from a menu still showing Stop: this start is already ending.
    if (m_env.showCaptureNotification)
      m_env.showCaptureNotification(QStringLiteral("Recording Already Stopping"),
                                    QStringLiteral("The recording was stopped already and is ending."));
    return;
  }
  if (m_startAwaitingEngine) {
    // Nothing records yet: the desktop's chooser (or its question) goes at once, and the start's
    // answer, withdrawn, ends the run quietly.
    // On X11 nothing waits for the desktop: the engine is starting, and what it starts stops at once.
    qlog(QStringLiteral("🎬 Stopping the ") + name + QStringLiteral(" recording before it began: ") +
         (CaptureShare::isPending() ? QStringLiteral("withdrawing the request to the desktop")
                                    : QStringLiteral("it stops as soon as its engine answers")));
    m_stoppedBeforeStart = true;
    emit stopUnderWayChanged();
    // The engine already said it records (the bar showed it): what it wrote is the user's.
    m_stoppedWhileShownRecording = m_mobilityCoreState == MobilityCoreState::recording;
    if (m_env.hideControlBar) m_env.hideControlBar();
    CaptureShare::withdrawPending();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    // A second stop would replace the first one's answer with "cancelled": the file being
    // written would be reported as not saved and never listed.
    if (m_captureRunStopInProgress) {
      qlog(QStringLiteral("🎬 ") + name + QStringLiteral(" recording is already stopping"));
      // Pressed from a menu or window still showing Stop: the press changes nothing, and says so.
      if (m_env.showCaptureNotification)
        m_env.showCaptureNotification(QStringLiteral("Recording Already Stopping"),
                                      QStringLiteral("The recording was stopped already and is being saved."));
      return;
    }
    m_captureRunStopInProgress = true;
  }
  emit stopUnderWayChanged();
  qlog(QStringLiteral("🎬 Stopping ") + name + QStringLiteral(" recording..."));
  appendRunEvent(QStringLiteral("stopping"), QStringLiteral("Stopping ") + name + QStringLiteral(" recording"));
  m_center.post(QStringLiteral("MobilityCoreRecordingOverlayCleared"));
  if (m_env.hideControlBar) m_env.hideControlBar();
  if (!isAppCoreAudioOnlyCapture(settings()) && m_env.closeAudioOnlyWindow) m_env.closeAudioOnlyWindow();
  if (m_env.isWindowPickerActive && m_env.isWindowPickerActive() && m_env.dismissWindowPicker) m_env.dismissWindowPicker();
  if (m_env.cancelRegionSelection) m_env.cancelRegionSelection();

  std::weak_ptr<bool> alive = m_alive;
  Scheduler* hop = &scheduler();
  auto completion = [this, alive, hop, name, engine](const EngineResult<QList<QUrl>>& result) {
    hop->async([this, alive, result, name, engine] {
      if (!alive.expired()) finalizeScreenRecordingStop(result, name, engine);
    });
  };
  if (ScreenRecordingEngineService* service = screenEngine()) {
    service->stopRecording(std::move(completion));
  } else {
    completion(EngineResult<QList<QUrl>>(
        EngineFailure(MobilityCoreError::engineError(QStringLiteral("Screen recording is not available in this build")))));
  }
}

namespace {

// More than this share of a recording's ticks dropped, and its saved notice says how many: the
// movie is visibly jerky, and "Recording Saved" alone would pass that for a good recording.
constexpr double kToldDroppedShare = 0.05;

QString droppedFramesText(const std::optional<RecordingFrameCounts>& counts) {
  if (!counts) return {};
  const qint64 ticks = counts->written + counts->skipped;
  if (ticks <= 0 || double(counts->skipped) <= kToldDroppedShare * double(ticks)) return {};
  return QStringLiteral("%1 of %2 frames were dropped: the machine could not keep up.").arg(counts->skipped).arg(ticks);
}

}  // namespace

bool RecordingManager::heldOnlyAMomentOfPicture(const std::optional<RecordingFrameCounts>& frames, int files) {
  // The counts' time is summed over the files; a recording without picture (sound alone) says nothing.
  return frames && frames->requestedFps > 0 && files > 0 && frames->stoppedEarlyAt <= 0 &&
         frames->seconds < kMomentOfPictureSeconds * files;
}

std::optional<RecordingFrameCounts> RecordingManager::noteFrameCounts() {
  RecordingIntegrationBridge* bridge = integration();
  const std::optional<RecordingFrameCounts> counts = bridge ? bridge->frameCountsAtLastStop() : std::nullopt;
  if (!counts) return counts;
  appendRunEvent(QStringLiteral("verify"), QStringLiteral("Frames: ") + counts->summary());
  if (counts->isLowRate()) {
    const QString warning = QStringLiteral("⚠️ Only %1 of the %2 frames per second asked for were recorded (%3 %): the machine "
                                           "could not keep up")
                                .arg(QString::number(counts->writtenFps(), 'f', 1), QString::number(counts->requestedFps, 'f', 0),
                                     QString::number(counts->writtenShare() * 100.0, 'f', 0));
    qlog(QStringLiteral("⚠️ RecordingManager: ") + counts->summary());
    appendRunEvent(QStringLiteral("verify"), warning);
  }
  if (m_env.noteRunFrames) m_env.noteRunFrames(*counts);
  return counts;
}

void RecordingManager::stopAfterInterruption(const QString& reason) {
  const QString engine = runEngine();
  if (!m_isRecording || (engine != QLatin1String("sc") && engine != QLatin1String("appcore")) ||
      runTarget() == QLatin1String("webRecording"))
    return;
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    if (m_captureRunStopInProgress) return;  // a stop is already under way; its answer tells
  }
  qlog(QStringLiteral("⚠️ RecordingManager: Stopping the recording - ") + reason);
  m_interruptionReason = reason;
  appendRunEvent(QStringLiteral("failed"), QStringLiteral("Recording stopped: ") + reason);
  stopRecording();
}

QString RecordingManager::interruptedStopNotice(const QString& reason, bool keptAny, bool cutShort,
                                                const QString& folderName) {
  QString body = QStringLiteral("Recording stopped: ") + reason + QLatin1Char('.');
  if (!keptAny)
    body += QStringLiteral(" Nothing could be saved.");
  else if (cutShort)
    body += QStringLiteral(" What was recorded until then was saved to ") + folderName + QLatin1Char('.');
  else
    body += QStringLiteral(" The recording was saved to ") + folderName + QLatin1Char('.');
  return body;
}

// A stop the user did not ask for, or one that could keep a file only up to a failure. Never
// "Recording Saved": the notice says why the recording ended and what was kept.
void RecordingManager::finalizeInterruptedStop(const QList<QUrl>& files, const QList<QUrl>& cutShort,
                                               const QString& reason, const QString& engine,
                                               const std::optional<RecordingFrameCounts>& frames) {
  const bool appCore = engine == QLatin1String("appcore");
  const QString folderName = QFileInfo(QDir::cleanPath(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL())).fileName();
  QList<QUrl> kept;
  for (const QUrl& file : files) {
    if (!recordingFileIsUsable(file)) continue;
    kept.append(file);
    if (cutShort.contains(file) && m_env.addIncompleteRecordingToHistory) m_env.addIncompleteRecordingToHistory(file);
    else if (m_env.addRecordingToHistory) m_env.addRecordingToHistory(file);
  }
  const QString summary = describeRecordedFiles(files);
  appendRunEvent(QStringLiteral("verify"), summary);
  QString body = interruptedStopNotice(reason, !kept.isEmpty(), !cutShort.isEmpty(), folderName);
  // What was kept is as jerky as a recording saved by the user's stop, and says so the same way.
  if (const QString dropped = droppedFramesText(frames); !kept.isEmpty() && !dropped.isEmpty())
    body += QLatin1Char(' ') + dropped;
  qlog(QStringLiteral("⚠️ ") + body);
  if (m_env.appendDiagnosticsError)
    m_env.appendDiagnosticsError(appCore, QStringLiteral("finalize.interrupted"), body, summary);
  if (!kept.isEmpty() && m_env.revealSavedFiles) m_env.revealSavedFiles(kept);
  // Whole files of a recording that ended by itself (its window closed) are not a failure.
  const bool failed = kept.isEmpty() || !cutShort.isEmpty();
  if (m_env.showCaptureNotification)
    m_env.showCaptureNotification(failed ? QStringLiteral("Recording Failed") : QStringLiteral("Recording Stopped"), body);
  appendRunEvent(failed ? QStringLiteral("failed") : QStringLiteral("completed"), body);
  closeRun(QStringLiteral("Recording stopped: ") + reason);
}

void RecordingManager::finalizeScreenRecordingStop(const EngineResult<QList<QUrl>>& result, const QString& name,
                                                   const QString& engine) {
  setRecording(false);
  const bool appCore = engine == QLatin1String("appcore");
  const std::optional<QString> interruption = std::exchange(m_interruptionReason, std::nullopt);
  const bool stoppedBeforeItBegan = std::exchange(m_stoppedBeforeItBegan, false);
  RecordingIntegrationBridge* bridge = integration();
  const std::optional<RecordingFrameCounts> frames = noteFrameCounts();
  const QList<QUrl> cutShort = bridge && result.ok() ? bridge->filesCutShortAtLastStop() : QList<QUrl>();
  if (interruption || !cutShort.isEmpty()) {
    // A stop of the user's that came out short names the first file's own reason.
    QString reason = interruption.value_or(QString());
    if (reason.isEmpty()) reason = bridge->cutShortReason(cutShort.first());
    if (reason.isEmpty()) reason = QStringLiteral("the file could not be written");
    finalizeInterruptedStop(result.ok() ? result.value() : QList<QUrl>(), cutShort, reason, engine, frames);
    return;
  }
  // Paused before it began and never resumed: there was nothing to keep, and nothing failed.
  const bool nothingRecorded = std::exchange(m_pausedSinceItsStart, false);
  const QString notSavedTitle = nothingRecorded ? QStringLiteral("Nothing Recorded") : QStringLiteral("Recording Not Saved");
  const QString notSavedBody = nothingRecorded
                                   ? QStringLiteral("The recording was paused from its start to its stop, so there is nothing to save.")
                                   : QStringLiteral("Recording was not saved (file missing).");
  if (!result.ok()) {
    const QString desc = result.failure().description();
    qlog(QStringLiteral("❌ Failed to finalize ") + name + QStringLiteral(" recording: ") + desc);
    if (m_env.appendDiagnosticsError)
      m_env.appendDiagnosticsError(appCore, QStringLiteral("finalize.stop"), QStringLiteral("Failed to finalize recording"),
                                   desc);
    if (m_env.showCaptureNotification) m_env.showCaptureNotification(notSavedTitle, notSavedBody);
    appendRunEvent(QStringLiteral("failed"), QStringLiteral("Failed to finalize: ") + desc);
    closeRun(QStringLiteral("Finalize failed"));
    return;
  }
  const QList<QUrl>& files = result.value();
  if (stoppedBeforeItBegan) {
    // Stopped before the engine answered that it records: the moment it wrote until the stop
    // reached it is no recording the user let run. Ours, just written and never listed, so not
    // left behind.
    const QString summary = describeRecordedFiles(files);
    for (const QUrl& file : files)
      if (file.isLocalFile()) QFile::remove(file.toLocalFile());
    if (m_env.recordingFilesDiscarded) m_env.recordingFilesDiscarded(files);
    qlog(QStringLiteral("🎬 ") + name + QStringLiteral(" recording stopped before it began; nothing kept: ") + summary);
    if (m_env.showCaptureNotification)
      m_env.showCaptureNotification(
          QStringLiteral("Nothing Recorded"),
          nothingRecorded ? notSavedBody
                          : QStringLiteral("The recording was stopped before it began, so there is nothing to save."));
    appendRunEvent(QStringLiteral("verify"), QStringLiteral("Stopped before it began; not kept: ") + summary);
    closeRun(QStringLiteral("Recording stopped before it began"));
    return;
  }
  bool allUsable = !files.isEmpty();
  for (const QUrl& file : files) {
    if (!recordingFileIsUsable(file)) {
      allUsable = false;
      break;
    }
  }
  const QString summary = describeRecordedFiles(files);
  appendRunEvent(QStringLiteral("verify"), summary);
  // Every file there, yet none a movie worth keeping: too small to be one (a recording paused or
  // stopped within its first picture), or holding no more than a moment of picture (the
  // recording key pressed twice quickly, the engine having answered in between). Ours, just
  // written and never listed, so not left behind, and not told as missing.
  bool allThere = !files.isEmpty();
  bool noneUsable = true;
  for (const QUrl& file : files) {
    if (!fileHasContent(file)) allThere = false;
    if (recordingFileIsUsable(file)) noneUsable = false;
  }
  if (allThere && (noneUsable || heldOnlyAMomentOfPicture(frames, int(files.size())))) {
    for (const QUrl& file : files) QFile::remove(file.toLocalFile());
    if (m_env.recordingFilesDiscarded) m_env.recordingFilesDiscarded(files);
    qlog(QStringLiteral("⚠️ ") + name + QStringLiteral(" recording: too short to keep, removed: ") + summary);
    if (m_env.showCaptureNotification)
      m_env.showCaptureNotification(
          nothingRecorded ? notSavedTitle : QStringLiteral("Recording Too Short"),
          nothingRecorded ? notSavedBody
                          : QStringLiteral("The recording ended before it held more than a moment of picture, so it was not kept."));
    appendRunEvent(QStringLiteral("failed"), QStringLiteral("Too short to keep; ") + summary);
    closeRun(QStringLiteral("Too short"));
    return;
  }
  // Usable files of a partly failed stop still reach the history.
  for (const QUrl& file : files)
    if (recordingFileIsUsable(file) && m_env.addRecordingToHistory) m_env.addRecordingToHistory(file);
  if (allUsable) {
    if (m_env.revealSavedFiles) m_env.revealSavedFiles(files);
    QString text = savedRecordingsText(files);
    if (const QString dropped = droppedFramesText(frames); !dropped.isEmpty()) text += QStringLiteral(". ") + dropped;
    if (m_env.showCaptureNotification) m_env.showCaptureNotification(QStringLiteral("Recording Saved"), text);
    appendRunEvent(QStringLiteral("completed"), summary);
    closeRun(QStringLiteral("Recording saved"));
    return;
  }
  qlog(QStringLiteral("❌ ") + name + QStringLiteral(" recording: success callback but output file missing or too small on disk"));
  QStringList paths;
  for (const QUrl& file : files) paths << (file.isLocalFile() ? file.toLocalFile() : file.toString());
  if (m_env.appendDiagnosticsError)
    m_env.appendDiagnosticsError(appCore, QStringLiteral("save.verify"),
                                 QStringLiteral("Stop success callback but output missing or too small"),
                                 paths.join(QLatin1Char('\n')));
  if (m_env.showCaptureNotification) m_env.showCaptureNotification(notSavedTitle, notSavedBody);
  appendRunEvent(QStringLiteral("failed"), QStringLiteral("Output missing or too small; ") + summary);
  closeRun(QStringLiteral("Verify failed"));
}

bool RecordingManager::pauseRecording() { return pauseOrResume(true); }
bool RecordingManager::resumeRecording() { return pauseOrResume(false); }

void RecordingManager::setPauseHeld(bool held) {
  if (m_pauseHeld == held) return;
  m_pauseHeld = held;
  // The start on its way takes it too: its engine opens the recording paused at its first
  // instant, so not one picture (the movie's first is also its thumbnail) nor any sound of what
  // the user meant to hide gets in before the pause would reach a running engine.
  if (RecordingIntegrationBridge* bridge = integration()) bridge->engine().holdPauseForStart(held);
  emit stateChanged();
  emit pauseHeldChanged();
}

bool RecordingManager::pauseOrResume(bool pause) {
  // A recording browser's tabs run no screen engine: their own coordinators pause them.
  if (runTarget() == QLatin1String("webRecording") && anyWebRecordingTabEngine()) return pauseOrResumeWebTabs(pause);
  const QString engine = runEngine();
  const bool screenEngine = engine == QLatin1String("sc") || engine == QLatin1String("appcore");
  // The user pressed Pause before the engine answered the start (on a desktop that asks which
  // screen to share, that is as long as its chooser is open). Dropping the press would record
  // what they meant to hide, and turn their next press, meant as Resume, into the pause.
  if (!pause && m_pauseHeld) {
    setPauseHeld(false);
    qlog(QStringLiteral("▶️ RecordingManager: Held pause withdrawn — the recording starts unpaused"));
    return true;
  }
  const MobilityCoreState facade = facadeState();
  const MobilityCoreState mirror = m_mobilityCoreState;
  const bool allowed = pause ? facade == MobilityCoreState::recording ||
                                   (m_isRecording && mirror == MobilityCoreState::recording)
                             : facade == MobilityCoreState::paused || mirror == MobilityCoreState::paused;
  if (pause && screenEngine && m_pauseHeld) return true;
  // Held as well: a pause for a start parked behind the last recording's save (whatever the
  // facade says, it speaks of the recording being saved), and one pressed once the engine said
  // it records but before the facade took it on (the facade would refuse it, and the press
  // would be lost).
  const bool parked = bool(m_startAfterStop);
  // So is one whose target the user is still choosing: the last run's engine says nothing of it,
  // and only a screen engine's start opens a picker.
  const bool picking = m_startInPicker;
  const bool notTakenOnYet = facade != MobilityCoreState::recording && facade != MobilityCoreState::paused &&
                             (m_startAwaitingEngine || (allowed && m_isRecording && !isStopInProgress()));
  // The start was stopped before its engine answered, and no other waits behind it: that start
  // ends unseen, so a pause held for it would change nothing while saying it was taken.
  // A press refused: logged, and the user told why.
  const auto refuse = [this, pause](const QString& why, const QString& pauseBody, const QString& resumeBody) {
    qlog((pause ? QStringLiteral("⚠️ RecordingManager: Pause refused — ") : QStringLiteral("⚠️ RecordingManager: Resume refused — ")) +
         why);
    if (m_env.showCaptureNotification)
      m_env.showCaptureNotification(pause ? QStringLiteral("Recording Not Paused") : QStringLiteral("Recording Not Resumed"),
                                    pause ? pauseBody : resumeBody);
    return false;
  };
  if (screenEngine && isStopBeforeItBeganUnderWay() && !parked && !picking)
    return refuse(QStringLiteral("the recording was stopped before it began"),
                  QStringLiteral("The recording was stopped before it began, so there is nothing to pause."),
                  QStringLiteral("The recording was stopped before it began, so there is nothing to resume."));
  if (pause && (screenEngine || picking) && (parked || picking || notTakenOnYet)) {
    setPauseHeld(true);
    qlog(parked    ? QStringLiteral("⏸️ RecordingManager: Pause held until the recording that waits for the last save starts")
         : picking ? QStringLiteral("⏸️ RecordingManager: Pause held until the recording whose target is being chosen starts")
                   : QStringLiteral("⏸️ RecordingManager: Pause held until the recording starts"));
    // The engine has answered: only the facade is still to take it on.
    if (!parked && !picking && !m_startAwaitingEngine) applyHeldPause(0);
    return true;
  }
  // Stop has been pressed and the movie is being saved: it ends where Stop was pressed, so the
  // press cannot change what it holds, and an engine under its stop is not to be paused. The user
  // is told, rather than left to find the press lost.
  if (screenEngine && isStopInProgress())
    return refuse(QStringLiteral("the recording is being saved"),
                  QStringLiteral("The recording is being saved. It ends where Stop was pressed, so nothing after that is in it."),
                  QStringLiteral("The recording is being saved. It ends where Stop was pressed, paused as it was."));
  if (!allowed) {
    qlog(QStringLiteral("⚠️ RecordingManager: %1 ignored — engine state %2, mirror %3")
             .arg(pause ? QStringLiteral("Pause") : QStringLiteral("Resume"), mobilityCoreStateName(facade),
                  mobilityCoreStateName(mirror)));
    return false;
  }
  if (!screenEngine) return false;
  std::weak_ptr<bool> alive = m_alive;
  scheduler().async([this, alive, pause] {
    if (!alive.expired()) runPauseOrResume(pause);
  });
  return true;
}

void RecordingManager::applyHeldPause(int attempt) {
  // At once when the facade already runs the engine: every frame from here on is after the
  // press. The engine announces that it records a moment before the facade takes it on as its
  // running engine, and the facade refuses a pause until then; the pause stays held (and the
  // doors keep reading it as paused) for those few milliseconds.
  constexpr int kRetryMs = 10;
  constexpr int kAttempts = 300;
  if (facadeState() == MobilityCoreState::paused) {
    // The engine took the pause with its start and opened the recording paused.
    setPauseHeld(false);
    m_pausedSinceItsStart = true;
    qlog(QStringLiteral("⏸️ RecordingManager: Screen recording paused"));
    appendRunEvent(QStringLiteral("paused"), QStringLiteral("Screen recording paused"));
    return;
  }
  if (facadeState() == MobilityCoreState::recording || attempt >= kAttempts) {
    setPauseHeld(false);
    runPauseOrResume(true);
    return;
  }
  setPauseHeld(true);
  std::weak_ptr<bool> alive = m_alive;
  scheduler().after(kRetryMs, [this, alive, attempt] {
    // Withdrawn by a second press, or the recording ended, meanwhile.
    if (alive.expired() || !m_pauseHeld) return;
    if (!m_isRecording || isStopInProgress()) return setPauseHeld(false);
    applyHeldPause(attempt + 1);
  });
}

void RecordingManager::resumeWhatOpenedPaused(int attempt) {
  // The pause was let go after the engine had opened the recording paused: the resume goes to
  // the engine once the facade runs it.
  constexpr int kRetryMs = 10;
  constexpr int kAttempts = 300;
  if (!m_isRecording || isStopInProgress() || m_pauseHeld) return;
  const MobilityCoreState facade = facadeState();
  if (facade == MobilityCoreState::recording) return;
  if (facade == MobilityCoreState::paused || attempt >= kAttempts) return runPauseOrResume(false);
  std::weak_ptr<bool> alive = m_alive;
  scheduler().after(kRetryMs, [this, alive, attempt] {
    if (!alive.expired()) resumeWhatOpenedPaused(attempt + 1);
  });
}

void RecordingManager::runPauseOrResume(bool pause) {
  const QString engine = runEngine();
  const QString target = runTarget();
  std::weak_ptr<bool> alive = m_alive;
  auto settle = [this, alive, pause, target](bool done) {
    if (alive.expired()) return;
    if (pause)
      qlog(done ? QStringLiteral("⏸️ RecordingManager: Screen recording paused")
                : QStringLiteral("⚠️ RecordingManager: Pause request ignored"));
    else
      qlog(done ? QStringLiteral("▶️ RecordingManager: Screen recording resumed")
                : QStringLiteral("⚠️ RecordingManager: Resume request ignored"));
    if (done && !pause) m_pausedSinceItsStart = false;
    if (done && target != QLatin1String("webRecording"))
      appendRunEvent(pause ? QStringLiteral("paused") : QStringLiteral("resumed"),
                     pause ? QStringLiteral("Screen recording paused") : QStringLiteral("Screen recording resumed"));
  };
  RecordingIntegrationBridge* bridge = integration();
  if (!bridge) {
    settle(false);
    return;
  }
  // The facade answers false unless the engine of that kind is the one running.
  MobilityCoreCaptureEngine& facade = bridge->engine();
  if (engine == QLatin1String("appcore")) {
    if (pause) facade.pauseAppCore(settle);
    else facade.resumeAppCore(settle);
  } else {
    if (pause) facade.pauseSCK(settle);
    else facade.resumeSCK(settle);
  }
}
