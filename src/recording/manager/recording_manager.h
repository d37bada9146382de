#pragma once

#include "recording/camera_control/camera_core_recorder.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/mobility_core_state.h"
#include "settings/store/recording_activity.h"
#include "recording/manager/recording_manager_environment.h"

#include "platform/foundation/notification_center.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AppSettings;
class CameraCoreController;
class CameraCoreWindowHandle;
class WebRecordingBrowserHost;
class WebRecordingTabRecordingCoordinator;
struct WebRecordingCutShort;
class WebRecordingViewModelState;

// The one control centre of recordings. Every door (status menu, hot keys, Quick Actions, App
// Shortcuts, toolkit, capture windows) starts, pauses, resumes and stops through it; it refuses a
// second start, opens the picker the target needs, hands the start to the screen engine, mirrors
// the engines' states, keeps the capture run of each recording and finalises the saved files.
// Main thread.
class RecordingManager : public QObject, public RecordingActivity {
  Q_OBJECT
  Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
 public:
  enum class RecordingSource { menu, hotkey, showCaptureWindow, floatingToolkit };
  enum class CameraCoreState { idle, preparing, recording, paused, finalizing };

  explicit RecordingManager(NotificationCenter& center, QObject* parent = nullptr);
  RecordingManager(NotificationCenter& center, RecordingManagerEnvironment environment, QObject* parent = nullptr);
  ~RecordingManager() override;
  static RecordingManager& shared();

  // The hooks above this area; the application installs them at start-up.
  void setEnvironment(RecordingManagerEnvironment environment);
  const RecordingManagerEnvironment& environment() const { return m_env; }

  bool isRecording() const override { return m_isRecording; }
  MobilityCoreState mobilityCoreState() const { return m_mobilityCoreState; }
  bool isWebRecordingPaused() const { return m_isWebRecordingPaused; }
  // The flag the camera window sets, or the manager's own capture window shown.
  bool isCameraCoreWindowVisible() const override;
  std::optional<CameraCoreState> cameraCoreState() const { return m_cameraCoreState; }
  // A start has been handed to the engine and not yet answered.
  bool isStartAwaitingEngine() const { return m_startAwaitingEngine; }

  // Every assignment posts "RecordingStateChanged" (object: the flag), also without a change; a
  // rising edge opens the capture run, a falling edge closes it unless a stop owns the closing.
  void setRecording(bool recording);
  // The mirror of the screen engine's state alone.
  void setMobilityCoreState(MobilityCoreState state);
  // The reaction to "MobilityCoreStateChanged" (none: the facade's own state): the mirror, the
  // paused overlay, the web-tab pause flag and the recording flag follow.
  void applyMobilityCoreState(std::optional<MobilityCoreState> state);
  void setWebRecordingPaused(bool paused);            // posts "WebRecordingStateChanged"
  void setCameraCoreWindowVisible(bool visible);
  // Whether the camera window means the camera to be on (set as it starts and stops the session).
  bool intendedCameraState() const { return m_intendedCameraState; }
  void setIntendedCameraState(bool on) { m_intendedCameraState = on; }
  void setCameraCoreState(std::optional<CameraCoreState> state);

  // False, with its log line, while a camera window is up, any capture runs or a start is pending.
  bool canChangeEngine() const override;
  // A start was asked for and is not settled: handed to the engine and not yet answered, or
  // parked until the last recording is saved. An engine or camera changed now would leave that
  // start filming for a recording that no longer shows or writes it.
  bool isStartPending() const override;

  // Whether the running recording is paused, by the engine and target it was started with: a
  // web-tab recording by its own flag, the screen engines by their state, a camera recording by
  // its window (none open: not paused). False while nothing records, but for a pause held for a
  // start under way.
  bool isCurrentRecordingPaused() const;
  bool isRecordingPausedForCurrentEngine() const { return isCurrentRecordingPaused(); }

  // The doors.
  void startScreenRecording(RecordingSource source);
  // The start the audio-only window's Record button asks for: the selected engine, without the
  // detour through that window (refused while a recording runs or a start is pending).
  void startEngineRecording();
  void stopRecording();
  // True when the request was taken: passed to the engine, or, while the screen recording
  // still starts, held for the moment it runs (a resume then withdraws the held pause).
  bool pauseRecording();
  bool resumeRecording();
  // A pause asked for while the recording started, applied as soon as the engine answers.
  // The pause doors read it as paused, so their next press resumes.
  bool isPauseHeld() const { return m_pauseHeld; }
  // A start is on its way to the engine: parked behind the last recording's save, waiting for the
  // user's pick of its target, or asked of the engine and not yet answered. The pause doors take a
  // press for it (the manager holds it).
  bool hasStartUnderWay() const { return m_startAwaitingEngine || bool(m_startAfterStop) || m_startInPicker; }

  // The engine and target of the running recording: those recorded at its start, else the
  // settings (nothing runs, or a recording the manager did not start, such as one found at
  // launch). What the control bar names.
  QString runEngine() const;
  QString runTarget() const;

  // Screen-capture preflight, cached for 300 seconds.
  bool hasScreenRecordingPermission();
  void showScreenRecordingPermissionAlert();

  // Capture-run helpers, shared by the start, stop, pause and state paths.
  QString currentCaptureRunKind() const;
  void openCaptureRunIfNeeded(const std::optional<QString>& note = std::nullopt);
  void logCaptureRunConfiguration(const QString& kind);
  void closeCaptureRunIfInactive();
  void recordStartFailure(const QString& message, const std::optional<QString>& kind = std::nullopt);
  static QString describeRecordedFile(const QUrl& url);
  static QString describeRecordedFiles(const QList<QUrl>& urls);
  // "Saved recording to Videos": the output folder by name, or the folder the files are really
  // in when that is another (the output folder was renamed or moved while they recorded, and the
  // writer finished them where it went).
  static QString savedRecordingsText(const QList<QUrl>& files);
  bool isCaptureRunOpen() const;
  // A stop was asked for and its answer (the files, the notice, the history) is not in yet.
  bool isStopInProgress() const;
  // A start asked for while the last recording was still being saved waits for that save, then
  // goes ahead; a quit (or another stop) drops it, and the notice says why (`why`), since the
  // user was told it would start.
  bool hasStartWaitingForStop() const { return bool(m_startAfterStop); }
  // A stop was asked of a start still waiting for its engine: that start is ending, and the next
  // one waits for it as it would for a save.
  bool isStopBeforeItBeganUnderWay() const { return m_startAwaitingEngine && m_stoppedBeforeStart; }
  // Either stop above: the recording (or the start) is ending, and a Stop pressed now has nothing
  // left to stop.
  bool isStopUnderWay() const override { return isStopInProgress() || isStopBeforeItBeganUnderWay(); }
  void dropStartWaitingForStop(const QString& why);
  // A quit has begun: from here on every start, by any door, is refused and says why (`why`); the
  // one waiting for the last save is dropped. A recording begun now would outlive the process.
  void refuseStartsForQuit(const QString& why);
  bool refusesStarts() const { return m_startRefusal.has_value(); }

  // The open guide windows' controllers, each once, in the order they were first presented.
  void registerGuideWindowController(QObject* controller);
  void unregisterGuideWindowController(QObject* controller);
  QList<QObject*> guideWindowControllers() const;

  // CameraCore: the capture window records the camera; the manager keeps the application-wide
  // bookkeeping (recording flag, capture run, sounds, badge, diagnostics) and reports failures
  // to the caller's callback, else in the "CameraCore Error" alert.
  using CameraCoreErrorCallback = std::function<void(const QString& description)>;
  void openCameraCoreWindow(RecordingSource source);
  void presentCameraCoreWindow();
  void beginCameraCoreCaptureSession(CameraCoreController& controller, CameraCoreErrorCallback onError = {});
  void pauseCameraCoreRecording();
  void resumeCameraCoreRecording();
  void stopCameraCoreRecording(CameraCoreErrorCallback onError = {});
  // Opens the Camera 2 preview window beside the camera window while Multi mode has a Camera 2
  // and the camera window is shown (unless the user closed it since: a new Camera 2 or Multi
  // chosen again forgets that), and closes it otherwise.
  void refreshCameraCoreWindowState(bool forgetSecondaryDismissal);
  void closeCameraCoreSecondaryWindow();
  void setCameraCoreSecondaryWindowController(std::shared_ptr<CameraCoreWindowHandle> controller);
  // The user closed the Camera 2 window: it stays closed until a refresh forgets that.
  void cameraCoreSecondaryWindowClosedByUser(CameraCoreWindowHandle* window);
  CameraCoreWindowHandle* cameraCoreWindowController() const { return m_cameraCoreWindowController.get(); }
  CameraCoreWindowHandle* cameraCoreSecondaryWindowController() const { return m_cameraCoreSecondaryWindowController.get(); }
  bool isCameraCoreSecondaryPreviewDismissedByUser() const { return m_cameraCoreSecondaryPreviewDismissedByUser; }
  bool isCameraCoreAutoStartPending() const { return m_pendingCameraCoreAutoStart; }
  int cameraCoreAutoStartAttempt() const { return m_cameraCoreAutoStartAttempt; }
  static constexpr int cameraCoreAutoStartMaxAttempts = 8;
  static constexpr int cameraCoreAutoStartIntervalMs = 150;
  static constexpr double cameraCoreFinalizeWatchdogSeconds = 15.0;

  // Web-tab recording: the recording browser windows, one tab coordinator per window, and the
  // start, pause, resume and stop of their tabs. Completions get a message on failure, none when
  // a stopped tab left no file, and are not called when the request is ignored or a usable file
  // was saved.
  using WebRecordingCompletion = std::function<void(const std::optional<QString>& message)>;
  std::shared_ptr<WebRecordingTabRecordingCoordinator> webRecordingCoordinator(WebRecordingBrowserHost& host);
  void beginWebRecordingForTab(const QUuid& tab, bool includeAudio, WebRecordingBrowserHost* host,
                               WebRecordingCompletion completion = {});
  void stopWebRecordingForTab(const QUuid& tab, WebRecordingBrowserHost* host, WebRecordingCompletion completion = {});
  void pauseWebRecordingForTab(const QUuid& tab, WebRecordingBrowserHost* host);
  void resumeWebRecordingForTab(const QUuid& tab, WebRecordingBrowserHost* host);
  void stopAllWebRecordingTabs(WebRecordingBrowserHost& host, WebRecordingViewModelState* viewModel = nullptr,
                               WebRecordingCompletion completion = {});
  void stopWebRecordingFromShortcut(WebRecordingBrowserHost* host, WebRecordingCompletion completion = {});
  // The host the stop hot key, the toolkit and the stop command act on: the frontmost standalone
  // recording window, else the frontmost tabbed one.
  WebRecordingBrowserHost* frontmostWebRecordingHost() const;
  void openRecordingBrowserFromMenu();
  void registerWebRecordingWindowController(WebRecordingBrowserHost& host);
  void unregisterWebRecordingWindowController(WebRecordingBrowserHost& host);
  void registerStandaloneWebRecordingWindowController(WebRecordingBrowserHost& host);
  void unregisterStandaloneWebRecordingWindowController(WebRecordingBrowserHost& host);
  QList<WebRecordingBrowserHost*> webRecordingWindowControllers() const;
  QList<WebRecordingBrowserHost*> standaloneWebRecordingWindowControllers() const;
  void refreshWebRecordingState();
  static QString webRecordingTabTitle(const QUuid& tab, WebRecordingBrowserHost& host);
  // Quit protection: a tab of a registered window is not idle; a stopped tab's file is still
  // being finished; the first registered or web-capture browser window that is open.
  bool hasWebRecordingTabInProgress() const;
  bool hasWebRecordingFinalizingWork() const;
  WebRecordingBrowserHost* openBrowserWindowController() const;
  bool isAnyBrowserWindowOpen() const;

  // Settings card windows (popped out and parked) and the text-to-speech window. A registered
  // controller is a QObject with a "visible" property (a window: shown or minimised) and a
  // "quitProtectionWindowID" property ("card:" + its card); each object is listed once.
  void registerSettingsCardWindowController(QObject* controller);
  void unregisterSettingsCardWindowController(QObject* controller);
  void registerSettingsUndockedCardWindowController(QObject* controller);
  void unregisterSettingsUndockedCardWindowController(QObject* controller);
  QList<QObject*> settingsCardWindowControllers() const;
  QList<QObject*> settingsUndockedCardWindowControllers() const;
  bool isAnySettingsCardWindowVisible() const;
  QSet<QString> openSettingsCardWindowIDs() const;
  bool showTextToSpeechWindow();
  QObject* textToSpeechWindowController() const { return m_textToSpeechWindowController; }

  // Quit protection's other questions.
  bool isRecordingOverlayVisible() const;
  bool isRegionKillSwitchVisible() const;
  bool isScreenEngineFinalizing() const;
  bool canChangeRecordingEngine() const { return canChangeEngine(); }
  // Quick Setup's follow-up: the picker of a selection target ("window", "region",
  // "multiWindow", "multiRegion"); what is picked becomes the next start's pending target and
  // nothing starts. A cancelled picker changes nothing.
  void choosePendingTarget(const QString& target);
  void clearPendingTargets();
  // The status menu's repair: stops what still records through its normal stop, then forgets
  // the recording ("Recording state reset").
  void resetRecordingState();

  // Where the engine and target settings are read; null: the shared settings.
  void setSettings(AppSettings* settings) { m_env.settings = settings; }

  static QString recordingSourceName(RecordingSource source);

 signals:
  void isRecordingChanged(bool recording);
  void stateChanged();  // any published field changed
  void pauseHeldChanged();  // a pause was held for a start under way, or let go
  void startUnderWayChanged();  // a start's picker opened or closed
  // A stop was asked for (of a recording, or of a start still waiting for its engine): the tray's
  // Stop gives way to Start, as the recording key does from this moment.
  void stopUnderWayChanged();

 private:
  AppSettings& settings() const;
  Scheduler& scheduler() const;
  ScreenRecordingEngineService* screenEngine() const;
  RecordingIntegrationBridge* integration() const;
  MobilityCoreState facadeState() const;
  void presentTargetPicker(const QString& engine, RecordingSource source);
  // True, with the user told, when the engine or target changed while the picker for a start of
  // `engine` on `target` was open: its answer starts nothing.
  bool pickOutlivedItsStart(const QString& engine, const QString& target);
  // Whether a start is refused now (the quit under way); says so once per start.
  bool refusedStart();
  void beginRecordingForEngine(const QString& engine, RecordingSource source);
  void startCaptureEngine();
  void handleEngineStartResult(const std::optional<EngineFailure>& failure, const QString& label);
  void failStartWithoutSelection(const QString& label, const QString& reason);
  void showAlreadyRecordingAlert();
  void showWindowRecordingUnavailableAlert();
  void finalizeScreenRecordingStop(const EngineResult<QList<QUrl>>& result, const QString& name, const QString& engine);
  // The engine cannot go on (a full disk, the recorded window closed): stop and say why.
  void stopAfterInterruption(const QString& reason);
  // The frames the stopped recording's files got, into its run (a warning when far too few).
  std::optional<RecordingFrameCounts> noteFrameCounts();  // the counts of the stop, when the engine kept them
  // Below this much picture (pauses left out) a saved recording is too short to keep: what a
  // second press of the recording key a moment after the first leaves behind.
  static constexpr double kMomentOfPictureSeconds = 0.5;
  // Whether the stop's files (`files` of them) hold less than that each, by the engine's counts.
  static bool heldOnlyAMomentOfPicture(const std::optional<RecordingFrameCounts>& frames, int files);
  void finalizeInterruptedStop(const QList<QUrl>& files, const QList<QUrl>& cutShort, const QString& reason,
                               const QString& engine, const std::optional<RecordingFrameCounts>& frames);
  // The notice's text for such a stop: why it ended and what was kept where.
  static QString interruptedStopNotice(const QString& reason, bool keptAny, bool cutShort, const QString& folderName);
  // The camera recording's file cannot be written: stop it and say why.
  void stopCameraCoreAfterInterruption(const QString& reason);
  void finalizeInterruptedCameraCoreStop(const CameraCoreRecordingResult& result, const QString& reason);
  void appendRunEvent(const QString& phase, const QString& message);
  void closeRun(const QString& finalMessage);
  // While a stop is under way: keeps `start` for when it is over, and true.
  bool waitForTheStopUnderWay(std::function<void()> start);
  void startWaitingForStop();
  bool pauseOrResume(bool pause);
  void runPauseOrResume(bool pause);
  void setPauseHeld(bool held);
  void applyHeldPause(int attempt);
  void resumeWhatOpenedPaused(int attempt);
  // A picker the start opened was closed without a choice: the start ends here.
  void pickerCancelled(const QString& line);
  // The user ended the start while its picker was open: the picker closes, its answer (whatever
  // it is) starts nothing, and a pause held for the start goes with it.
  void withdrawStartInPicker(const QString& why);
  void setStartInPicker(bool inPicker);

  void scheduleCameraCoreAutoStart();
  void attemptCameraCoreAutoStart();
  void handleCameraCoreStopResult(const CameraCoreRecordingResult& result, const CameraCoreErrorCallback& onError);
  void followCameraCoreController(CameraCoreController& controller);
  void showCameraCoreErrorAlert(const QString& description);
  void cameraCoreDiagnostics(bool error, const QString& tag, const QString& message, const QString& detail);

  struct WebHostEntry {
    QPointer<QObject> object;
    WebRecordingBrowserHost* host = nullptr;
  };
  bool anyWebRecordingTabEngine() const;
  // The control bar's and the hot key's pause (resume) of every recording (paused) tab.
  bool pauseOrResumeWebTabs(bool pause);
  // `source` is the coordinator whose stop answered the files: it knows which were cut short.
  void finishWebRecordingTab(const std::optional<QUrl>& file, const WebRecordingCompletion& completion,
                             const WebRecordingTabRecordingCoordinator* source);
  void finalizeWebRecordingOutputs(const QList<QUrl>& files, const WebRecordingCompletion& completion,
                                   const WebRecordingTabRecordingCoordinator* source);
  // A tab recording kept only up to a failure: never "Recording Saved".
  void finalizeCutShortWebRecording(const QList<QUrl>& usable, const QHash<QUrl, WebRecordingCutShort>& cut,
                                    const WebRecordingCompletion& completion);
  void endWebRecordingRun(const QString& finalMessage);
  // A tab's stop is settled: the run ends with `finalMessage`, or goes on while other tabs record.
  void settleWebRecordingRun(const QString& finalMessage);
  static void registerWebHost(QList<WebHostEntry>& list, WebRecordingBrowserHost& host, bool& added);
  static QList<WebRecordingBrowserHost*> liveWebHosts(const QList<WebHostEntry>& list);

  void observeWorkspace();
  void handleWorkspaceApplication(const Notification& notification, bool activation);
  void enterGameMode(const QString& bundleID);
  void exitGameMode(const QString& bundleID);
  void pauseExclusionScanningBriefly(const QString& bundleID);

  NotificationCenter& m_center;
  NotificationObserverSet m_observers;
  std::unique_ptr<NotificationObserverSet> m_workspaceObservers;
  RecordingManagerEnvironment m_env;
  bool m_isRecording = false;
  MobilityCoreState m_mobilityCoreState = MobilityCoreState::idle;
  bool m_isWebRecordingPaused = false;
  bool m_isCameraCoreWindowVisible = false;
  bool m_intendedCameraState = false;
  std::optional<CameraCoreState> m_cameraCoreState;
  QList<QPointer<QObject>> m_guideWindowControllers;
  std::shared_ptr<CameraCoreWindowHandle> m_cameraCoreWindowController;
  std::shared_ptr<CameraCoreWindowHandle> m_cameraCoreSecondaryWindowController;
  // The Camera 2 window closed last: it may be closing from within its own handlers, so it goes
  // only when the next one closes.
  std::shared_ptr<CameraCoreWindowHandle> m_retiredCameraCoreSecondaryWindowController;
  bool m_cameraCoreSecondaryPreviewDismissedByUser = false;
  bool m_pendingCameraCoreAutoStart = false;
  int m_cameraCoreAutoStartAttempt = 0;
  QList<QPointer<QObject>> m_settingsCardWindowControllers;
  QList<QPointer<QObject>> m_settingsUndockedCardWindowControllers;
  QPointer<QObject> m_textToSpeechWindowController;
  QList<WebHostEntry> m_webRecordingWindowControllers;
  QList<WebHostEntry> m_standaloneWebRecordingWindowControllers;
  QHash<QUuid, std::shared_ptr<WebRecordingTabRecordingCoordinator>> m_webRecordingTabCoordinators;

  // Held while a start request decides; the capture-run flags under their own lock.
  std::mutex m_recordingLock;
  mutable std::mutex m_captureRunLock;
  bool m_captureRunIsOpen = false;
  bool m_captureRunStopInProgress = false;

  bool m_startAwaitingEngine = false;
  // The start that waited for the last save is on its way (posted, not yet run); it waits in
  // m_startAfterStop until it runs.
  bool m_parkedStartLeaving = false;
  bool m_pauseHeld = false;
  // The running recording opened paused and was never resumed: nothing of it is meant to be kept.
  bool m_pausedSinceItsStart = false;
  bool m_startInPicker = false;  // a start waits for the user's pick of its target
  quint64 m_pickGeneration = 0;  // the latest picker a start opened; older answers are stale
  std::function<void()> m_startAfterStop;
  std::optional<QString> m_startRefusal;  // why no start is taken any more (the quit under way)
  // The user stopped while the start still waited (on Wayland, for the desktop's chooser): the
  // desktop's request was withdrawn, and the start's answer ends the run without a word.
  bool m_stoppedBeforeStart = false;
  bool m_stoppedWhileShownRecording = false;  // that stop came after the engine reported recording
  // The engine had started all the same and was stopped at once: what it wrote in that moment is
  // not kept.
  bool m_stoppedBeforeItBegan = false;
  std::optional<QString> m_interruptionReason;  // why the stop under way was not the user's
  std::optional<QString> m_cameraCoreInterruptionReason;  // the same for a camera recording
  std::optional<QString> m_runEngine;
  std::optional<QString> m_runTarget;
  // The application activated last while recording: switching away from a game ends game mode.
  std::optional<QString> m_lastActivatedBundleID;
  std::optional<bool> m_cachedPermission;
  qint64 m_permissionCheckedAtMs = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
