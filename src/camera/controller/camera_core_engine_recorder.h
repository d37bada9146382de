#pragma once

#include "camera/control/camera_core_recorder.h"
#include "camera/model/camera_core_error.h"
#include "platform/media/audio_sample_buffer.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class CameraCore;

// The CameraCore engine recording for a camera controller: it configures the engine from the
// settings, names each movie "<prefix>-<UTC time>.mov" in the recording folder, stops under the
// engine's finalize watchdog and enters every saved movie in the capture history (also one
// finished after its stop had given up, or after an interruption ended the recording).
class CameraCoreEngineRecorder final : public CameraCoreRecorder {
 public:
  // What the layers above provide at start-up.
  struct Environment {
    std::function<QString()> outputFolder;          // the recording output folder (a path)
    std::function<void(const QUrl&)> addToHistory;  // a saved camera movie
    // The microphone's processing step before the writer (the engine's for every recording).
    std::function<std::optional<AudioSampleBuffer>(const AudioSampleBuffer&, int32_t)> processMicrophone;
  };
  static void installEnvironment(Environment environment);
  static Environment installedEnvironment();

  // Null core: one over the application's cameras. Without an environment: the installed one.
  explicit CameraCoreEngineRecorder(std::unique_ptr<CameraCore> core = nullptr,
                                    std::optional<Environment> environment = std::nullopt);
  ~CameraCoreEngineRecorder() override;

  CameraCore& core() { return *m_core; }
  // Why the last configuration or session start failed; none after one that worked.
  std::optional<CameraCoreFailure> lastStartFailure() const { return m_lastStartFailure; }

  void applyConfigurationAndStartSession() override;
  void stopSession();
  void startRecording(const QString& fileNamePrefix, Completion completion) override;
  void pauseRecording() override;
  void resumeRecording() override;
  void stopRecording(Completion completion) override;
  void stopRecording(double finalizeTimeoutSeconds, Completion completion) override;
  bool reportsState() const override { return true; }
  void setCallbacks(CameraCoreRecorderCallbacks callbacks) override;

 private:
  std::unique_ptr<CameraCore> m_core;
  Environment m_environment;
  std::optional<CameraCoreFailure> m_lastStartFailure;
};
