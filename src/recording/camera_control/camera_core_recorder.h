#pragma once

#include "settings/store/setting_enums.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// What one start or stop of a camera recording produced: the movie file, or why there is none.
struct CameraCoreRecordingResult {
  std::optional<QUrl> file;
  QString errorDescription;
  // Set when the file holds the recording only up to a failure of its writer: why it ended, in
  // a user's words ("the disk is full").
  QString cutShortReason;

  static CameraCoreRecordingResult success(const QUrl& url) { return {url, {}, {}}; }
  static CameraCoreRecordingResult cutShort(const QUrl& url, const QString& reason) { return {url, {}, reason}; }
  static CameraCoreRecordingResult failure(const QString& description) { return {std::nullopt, description, {}}; }
  bool succeeded() const { return file.has_value(); }
};

// What a recorder that keeps its own state tells its controller; any thread.
struct CameraCoreRecorderCallbacks {
  enum class StateCase { idle, recording, finalizing, interrupted, recovering };
  std::function<void(StateCase, const QUrl& file, const QString& reason)> stateChanged;
  std::function<void(bool paused)> pausedChanged;
  std::function<void(const QString& line)> logLine;
  // The camera window's one-line status (none: nothing to say) and the look in use; main thread.
  std::function<void(const std::optional<QString>& statusMessage)> statusChanged;
  std::function<void(CameraCoreFilterID filter)> filterChanged;
  // What the cameras can do changed (one is busy, refused, gone or back) or another camera is
  // filmed now; the window reads it from the recorder. Main thread.
  std::function<void()> captureStatusChanged;
  // The recording cannot go on (its file cannot be written) and has to be stopped: the reason in
  // a user's words ("the disk is full") and the whole story for an alert. Without it the
  // recorder ends such a recording itself.
  std::function<void(const QString& reason, const QString& description)> recordingInterrupted;
};

// What records the camera for a controller: the CameraCore engine's movie writers in the
// application, a fake in tests. Every completion is called exactly once, on any thread.
class CameraCoreRecorder {
 public:
  using Completion = std::function<void(const CameraCoreRecordingResult&)>;
  virtual ~CameraCoreRecorder() = default;

  // Pushes the current settings to the engine and starts the camera session; a failure shows on
  // the recorder's own status, not here.
  virtual void applyConfigurationAndStartSession() = 0;
  // Starts writing a movie whose file name begins with the prefix.
  virtual void startRecording(const QString& fileNamePrefix, Completion completion) = 0;
  virtual void pauseRecording() = 0;
  virtual void resumeRecording() = 0;
  // Finishes the movie being written.
  virtual void stopRecording(Completion completion) = 0;

  // The camera session a camera window shows (the engine's). A failure shows in the status
  // message; recorders without a session of their own do nothing.
  virtual void applyConfiguration() {}
  virtual void startSession() {}
  virtual void stopSession() {}
  virtual bool isPrimarySessionRunning() { return false; }
  // Whether something uses the camera session now (a shown window, a recording): a new choice of
  // camera is applied at once only then, and otherwise waits for the next use.
  virtual bool isSessionInUse() { return false; }
  virtual void refreshPreviewBindings() {}
  virtual void refreshCaptureStatus() {}
  // Camera and microphone access; the answer comes on the main thread.
  virtual void requestPermissions(std::function<void(bool granted)> completion) { completion(true); }
  virtual void selectFilter(CameraCoreFilterID filter) { (void)filter; }
  // Forgets the stored microphone when it is no longer connected.
  virtual void refreshMicrophoneSelection() {}
  // Stores the Camera 2 choice (none: no Camera 2) and, while the session is in use, applies the
  // configuration again; the stored Camera 1 is no Camera 2 and changes nothing.
  virtual void selectSecondaryCamera(const std::optional<QString>& uniqueID) { (void)uniqueID; }
  virtual void syncVideoLoupe() {}

  // Recorders that keep their own state, pause flag and finalize watchdog (the CameraCore
  // engine) say so; their controller then mirrors what they report instead of keeping its own.
  virtual bool reportsState() const { return false; }
  virtual void setCallbacks(CameraCoreRecorderCallbacks callbacks) { (void)callbacks; }
  // A stop whose finalisation the recorder itself gives up on after the timeout.
  virtual void stopRecording(double finalizeTimeoutSeconds, Completion completion) {
    (void)finalizeTimeoutSeconds;
    stopRecording(std::move(completion));
  }
};
