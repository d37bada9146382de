#pragma once

#include "camera/devices/camera_core_capture_status.h"
#include "camera/devices/camera_core_device_info.h"
#include "camera/engine/camera_core_capture_source.h"
#include "camera/model/camera_core_error.h"
#include "camera/model/camera_core_overlay_payload.h"
#include "camera/model/camera_core_quality.h"
#include "camera/pipeline/camera_core_filter_pipeline.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/primitives/mc_pause_timeline.h"

#include <QMetaObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CameraDeviceRegistry;

// The camera recording engine: Camera 1 and, when a second camera is chosen, Camera 2, each in
// its own capture source, every frame through the filter pipeline. All its state belongs to its
// serial queue "CameraCore.sessionQueue"; the synchronous operations wait for that queue and are
// called from the main thread, never from the queue itself.
class CameraCore {
 public:
  struct State {
    enum class Case { idle, recording, finalizing, interrupted, recovering };
    Case kind = Case::idle;
    QString fileURL;  // recording
    QString reason;   // interrupted, recovering

    static State idle() { return {}; }
    static State recording(const QString& url) { return {Case::recording, url, {}}; }
    static State finalizing() { return {Case::finalizing, {}, {}}; }
    static State interrupted(const QString& why) { return {Case::interrupted, {}, why}; }
    static State recovering(const QString& why) { return {Case::recovering, {}, why}; }
    bool operator==(const State& o) const {
      if (kind != o.kind) return false;
      if (kind == Case::recording) return fileURL == o.fileURL;
      if (kind == Case::interrupted || kind == Case::recovering) return reason == o.reason;
      return true;
    }
    QString text() const;  // "idle", "recording(<url>)", "interrupted(<reason>)"…
  };

  // Over the application's cameras, or the given ones (tests).
  CameraCore();
  explicit CameraCore(CameraDeviceRegistry& cameras);
  ~CameraCore();
  CameraCore(const CameraCore&) = delete;
  CameraCore& operator=(const CameraCore&) = delete;

  // Set by the owner before use.
  std::function<void(const State&)> onStateChange;
  std::function<void(const QString&)> onLog;
  std::function<void(CameraCoreFilterID)> onFilterChange;  // on the main thread
  std::function<void(int, const CameraCoreOverlayLayout&)> onOverlayLayoutChange;  // on the main thread
  std::function<void()> onDeviceAvailabilityChange;
  std::function<void(bool)> onPausedChange;
  // Every processed frame of either camera, on the session queue: where the previews and the
  // movie writers take their pictures from.
  std::function<void(CameraCoreCameraSlot, const PixelBuffer&, MediaTime)> onProcessedFrame;

  SerialQueue& sessionQueue() { return m_sessionQueue; }

  // Stores the wishes and builds or updates the capture graph. Camera 2 equal to Camera 1 is
  // stored as none. Fails with notConfigured (no camera, no Camera 1 id), noCameraDevice (no
  // camera although an id was given) or the platform's error (busy, refused, gone).
  CameraCoreOutcome configure(bool wantsMic, CameraCoreResolution resolution, CameraCoreFrameRate frameRate,
                              const std::optional<QString>& cameraDeviceID,
                              const std::optional<QString>& secondaryCameraDeviceID,
                              const std::optional<QString>& microphoneDeviceID, CameraCoreCodec codec,
                              CameraCoreEncodingTier encodingTier);
  CameraCoreOutcome startSession();
  void stopSession();  // returns at once

  bool isSessionRunning();
  bool isPrimarySessionRunning() { return isSessionRunning(); }  // the controller's name for it
  bool isSecondarySessionRunning();
  bool isDualCameraActive();
  CameraCoreFilterID activeFilterID();
  State state();
  QSize lastOverlayVideoFrameSize();
  std::optional<QString> configuredCameraName();  // Camera 1's device, when configured

  void setFilter(CameraCoreFilterID filter);  // returns at once
  void setMirror(bool mirrored);              // returns at once
  CameraCoreCaptureStatusSnapshot captureStatusSnapshot();

  // Linux grants camera access unless opening a camera is refused (EACCES); the answer comes on
  // the main thread.
  static void requestAccess(CameraCoreMediaType mediaType, std::function<void(bool)> completion);
  static void requestPermissions(std::function<void(bool)> completion);

 private:
  void log(const QString& line);
  CameraCoreCaptureSource::LogSink logSink();
  std::shared_ptr<CameraDevice> findPrimaryDevice() const;
  std::shared_ptr<CameraDevice> desiredSecondaryDevice() const;
  CameraCoreOutcome configureLocked();
  CameraCoreOutcome configureSessionGraphLocked();
  CameraCoreOutcome rebuildSessionGraphLocked();
  CameraCoreOutcome configureSecondaryLocked();
  void tearDownSecondaryLocked();
  CameraCoreOutcome applyQualityLocked(CameraCoreCaptureSource* source, CameraCoreCameraSlot slot);
  CameraCoreOutcome configureSource(CameraCoreCaptureSource& source, const std::shared_ptr<CameraDevice>& device);
  void handleFrame(CameraCoreCameraSlot slot, const VideoSampleBuffer& frame);
  void handleStreamError(CameraCoreCameraSlot slot, const PlatformError& error);
  void installDeviceObservers();
  void noteAccess(const CameraCoreOutcome& outcome);

  CameraDeviceRegistry& m_cameras;
  State m_state;
  std::unique_ptr<CameraCoreCaptureSource> m_primarySource;
  std::unique_ptr<CameraCoreCaptureSource> m_secondarySource;
  MCPauseTimeline m_pauseTimeline;
  bool m_isConfigured = false;
  bool m_wantsMic = true;
  CameraCoreResolution m_qualityResolution = CameraCoreResolution::p720;
  CameraCoreFrameRate m_qualityFrameRate = CameraCoreFrameRate::fps30;
  std::optional<QString> m_cameraDeviceID;
  std::optional<QString> m_secondaryCameraDeviceID;
  std::optional<QString> m_microphoneDeviceID;
  CameraCoreCodec m_encodingCodec = CameraCoreCodec::h264;
  CameraCoreEncodingTier m_encodingTier = CameraCoreEncodingTier::medium;
  CameraCoreFilterPipeline m_filterPipeline;
  CameraCoreFilterID m_activeFilterID = CameraCoreFilterID::none;
  bool m_wantsMirror = true;
  QSize m_lastOverlayVideoFrameSize;
  QList<QMetaObject::Connection> m_deviceObservers;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // Declared last: destroyed first, after the destructor has drained it.
  SerialQueue m_audioQ{QStringLiteral("CameraCore.audioQueue")};
  SerialQueue m_sessionQueue{QStringLiteral("CameraCore.sessionQueue")};
};
