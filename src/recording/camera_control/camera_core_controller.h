#pragma once

#include "recording/camera_control/camera_core_recorder.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// The camera controller of one capture window: its recording state and pause flag, and the
// start, pause, resume and stop of its recorder. A stop is guarded by a finalize watchdog: when
// the recorder has not finished the file in time the stop completes with an error and a late
// answer is dropped. A recorder that keeps its own state (the engine) is mirrored instead: its
// state, pause flag and log lines, and its own watchdog. Main thread.
class CameraCoreController : public QObject {
  Q_OBJECT
 public:
  enum class StateCase { idle, recording, finalizing, interrupted, recovering };
  struct State {
    StateCase kind = StateCase::idle;
    QUrl fileURL;    // recording
    QString reason;  // interrupted, recovering
    bool operator==(const State& other) const = default;
    // "idle", "recording(<file>)", "finalizing", "interrupted(<reason>)", "recovering(<reason>)".
    QString text() const;
  };

  // Null scheduler: the main one.
  CameraCoreController(std::shared_ptr<CameraCoreRecorder> recorder, Scheduler* scheduler = nullptr,
                       QObject* parent = nullptr);
  ~CameraCoreController() override;

  State state() const { return m_state; }
  bool isRecordingPaused() const { return m_isRecordingPaused; }
  // The text of the last recording failure, and the last line the recorder logged.
  QString lastErrorText() const { return m_lastErrorText; }
  QString lastLogLine() const { return m_lastLogLine; }
  // The camera dropped out or is coming back (the recorder reports it).
  void setInterrupted(const QString& reason);
  void setRecovering(const QString& reason);

  void applyConfigurationAndStartSession();
  // Stores the camera as the default Camera 1; while the session is in use (a shown window, a
  // recording) the configuration is applied again at once, otherwise at the next use.
  void selectPrimaryCamera(const QString& uniqueID);
  // Camera 2 (none: off), stored and applied the same way; the stored Camera 1 is ignored.
  void selectSecondaryCamera(const std::optional<QString>& uniqueID);
  // Forgets the stored microphone once it is no longer connected.
  void refreshMicrophoneSelection();

  // The camera session of the camera window, through the recorder. The status message is the
  // one line the window shows (none when there is nothing to say); the active look follows the
  // recorder's reports.
  std::optional<QString> statusMessage() const { return m_statusMessage; }
  CameraCoreFilterID activeFilterID() const { return m_activeFilterID; }
  void applyConfiguration();
  void startSession();
  void stopSession();
  bool isPrimarySessionRunning();
  void refreshPreviewBindings();
  void refreshCaptureStatus();
  void requestPermissions(std::function<void(bool granted)> completion);
  // Nothing when `filter` is the active look; otherwise switches it at once and stores it.
  void selectFilter(CameraCoreFilterID filter);
  void syncVideoLoupe();
  // Only while idle; the completion is called once (an error when not idle).
  void startRecording(const QString& fileNamePrefix, CameraCoreRecorder::Completion completion);
  void pauseRecording();
  void resumeRecording();
  // Only while recording; the completion is called once: with the file, with the recorder's
  // error, or with "Recording finalize timed out." when `finalizeWatchdogSeconds` pass first.
  void stopRecording(double finalizeWatchdogSeconds, CameraCoreRecorder::Completion completion);
  // The recording that was interrupted is stopped and its file judged: `description` (what the
  // notice says, what was kept included) goes out as recordingFailed.
  void reportInterruptedRecordingEnd(const QString& description);

 signals:
  void stateChanged();
  void statusChanged();  // status message, active look, or the recorder's capture status
  // The recording cannot go on (its file cannot be written). Whoever listens (the recording
  // manager) stops it, says why and, once it knows what was kept, reports the end; with nobody
  // listening the controller stops it itself.
  void recordingInterrupted(const QString& reason);
  // Then, in either case: the recording is over, and the description says why (and, from the
  // manager's report, what was kept).
  void recordingFailed(const QString& description);

 private:
  void setState(State state);
  Scheduler& scheduler() const;
  void followRecorder();
  void setPaused(bool paused);
  void endInterruptedRecording(const QString& reason, const QString& description);

  std::shared_ptr<CameraCoreRecorder> m_recorder;
  Scheduler* m_scheduler;
  State m_state;
  bool m_isRecordingPaused = false;
  bool m_starting = false;
  QString m_lastErrorText;
  QString m_lastLogLine;
  std::optional<QString> m_statusMessage;
  CameraCoreFilterID m_activeFilterID = CameraCoreFilterID::none;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
