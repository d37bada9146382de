#pragma once

#include "recording/camera_control/camera_core_recorder.h"
#include "camera/devices/camera_core_capture_status.h"
#include "camera/engine/camera_core_camera_slot.h"
#include "camera/model/camera_core_error.h"
#include "platform/media/audio_sample_buffer.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class CameraCore;
class CameraCoreDeviceCatalog;
class CameraCoreOverlayDocumentController;
class MicrophoneSourceWatcher;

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
    // The connected microphones the stored choice is checked against (none: not checked).
    std::function<MicrophoneSourceWatcher*()> microphones;
    // A camera movie kept only up to a failure of its writer (none: listed through addToHistory).
    std::function<void(const QUrl&)> addIncompleteToHistory;
  };
  static void installEnvironment(Environment environment);
  static Environment installedEnvironment();

  // Null core: one over the application's cameras. Without an environment: the installed one.
  explicit CameraCoreEngineRecorder(std::unique_ptr<CameraCore> core = nullptr,
                                    std::optional<Environment> environment = std::nullopt);
  ~CameraCoreEngineRecorder() override;

  CameraCore& core() { return *m_core; }
  // The documents laid over Camera 1 and the loupe: the commands, and the preview's drag target.
  CameraCoreOverlayDocumentController& overlayDocuments() { return *m_overlayDocuments; }
  // The connected cameras and microphones; devices coming and going refresh the capture status
  // and the microphone choice.
  CameraCoreDeviceCatalog& devices() { return *m_devices; }
  // Why the last configuration or session start failed; none after one that worked.
  std::optional<CameraCoreFailure> lastStartFailure() const { return m_lastStartFailure; }

  // The rule every camera consumer of this engine follows: a camera streams only while a window
  // shows its picture (on screen: mapped and not minimised) or a recording writes it. The windows
  // report here whether they are on screen. Camera 1 not shown stops (at the recording's end
  // when one is on); Camera 2 is part of the configuration only while its window shows it, so
  // Single mode (no Camera 2 window) and a closed Camera 2 window leave it off.
  void setCameraShown(CameraCoreCameraSlot slot, bool shown);
  bool isCameraShown(CameraCoreCameraSlot slot) const { return m_cameraShown[slot == CameraCoreCameraSlot::primary ? 0 : 1]; }

  void applyConfigurationAndStartSession() override;
  // Configures the engine from the settings (look, mirroring and loupe too); false on failure.
  bool configureFromSettings();
  void applyConfiguration() override { configureFromSettings(); }
  // Only while Camera 1 is shown (setCameraShown); otherwise it stays off and says so.
  void startSession() override;
  void stopSession() override;
  bool isPrimarySessionRunning() override;
  bool isSessionInUse() override;
  void refreshPreviewBindings() override;
  void refreshCaptureStatus() override;
  void requestPermissions(std::function<void(bool granted)> completion) override;
  void selectFilter(CameraCoreFilterID filter) override;
  void refreshMicrophoneSelection() override;
  void selectSecondaryCamera(const std::optional<QString>& uniqueID) override;
  void syncVideoLoupe() override;
  // A failed configuration or session start: its text becomes the last error and, unless only
  // the camera's availability should speak, the status message.
  void presentStartError(const CameraCoreFailure& failure);
  CameraCoreCaptureStatusSnapshot captureStatus() const { return m_captureStatus; }
  std::optional<QString> statusMessage() const { return m_statusMessage; }
  std::optional<QString> lastErrorText() const { return m_lastErrorText; }
  void startRecording(const QString& fileNamePrefix, Completion completion) override;
  void pauseRecording() override;
  void resumeRecording() override;
  void stopRecording(Completion completion) override;
  void stopRecording(double finalizeTimeoutSeconds, Completion completion) override;
  bool reportsState() const override { return true; }
  void setCallbacks(CameraCoreRecorderCallbacks callbacks) override;

 private:
  std::unique_ptr<CameraCore> m_core;
  std::unique_ptr<CameraCoreOverlayDocumentController> m_overlayDocuments;  // goes before the engine
  Environment m_environment;
  MicrophoneSourceWatcher* m_microphones = nullptr;
  std::unique_ptr<CameraCoreDeviceCatalog> m_devices;
  void setStatusMessage(std::optional<QString> message);
  void setCaptureStatus(const CameraCoreCaptureStatusSnapshot& snapshot);
  void deviceAvailabilityChanged();
  // Once a recording is over, the cameras nobody shows any more are let go.
  void followCameraUseAfterRecording();
  bool m_cameraShown[2] = {false, false};
  bool m_engineWasRecording = false;  // the engine's queue
  bool m_engineWasInterrupted = false;  // likewise

  std::optional<CameraCoreFailure> m_lastStartFailure;
  std::shared_ptr<CameraCoreRecorderCallbacks> m_callbacks;
  CameraCoreCaptureStatusSnapshot m_captureStatus;
  std::optional<QString> m_statusMessage;
  std::optional<QString> m_lastErrorText;
  bool m_lastErrorWasNotConfigured = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
