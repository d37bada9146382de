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
};
