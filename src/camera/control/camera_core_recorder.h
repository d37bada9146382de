#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// What one start or stop of a camera recording produced: the movie file, or why there is none.
struct CameraCoreRecordingResult {
  std::optional<QUrl> file;
  QString errorDescription;

  static CameraCoreRecordingResult success(const QUrl& url) { return {url, {}}; }
  static CameraCoreRecordingResult failure(const QString& description) { return {std::nullopt, description}; }
  bool succeeded() const { return file.has_value(); }
};

// What a recorder that keeps its own state tells its controller; any thread.
struct CameraCoreRecorderCallbacks {
  enum class StateCase { idle, recording, finalizing, interrupted, recovering };
  std::function<void(StateCase, const QUrl& file, const QString& reason)> stateChanged;
  std::function<void(bool paused)> pausedChanged;
  std::function<void(const QString& line)> logLine;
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
