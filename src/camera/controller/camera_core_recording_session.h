#pragma once

#include "camera/control/camera_core_controller.h"
#include "camera/control/camera_core_window_handle.h"

#include <memory>

class CameraCoreEngineRecorder;

// The camera controller over the CameraCore engine for the recording manager, as long as no
// camera window shows it: recordings run with the camera on, and the camera is switched off
// again once a recording has ended.
class CameraCoreRecordingSession final : public CameraCoreWindowHandle {
 public:
  explicit CameraCoreRecordingSession(std::shared_ptr<CameraCoreEngineRecorder> recorder = nullptr);
  ~CameraCoreRecordingSession() override;

  CameraCoreController& cameraCoreController() override { return *m_controller; }
  CameraCoreEngineRecorder& recorder() { return *m_recorder; }
  void present() override;
  bool hasWindow() const override { return false; }
  bool isWindowVisible() const override { return false; }
  QRect windowFrame() const override { return {}; }
  void orderOut() override {}

 private:
  std::shared_ptr<CameraCoreEngineRecorder> m_recorder;
  std::unique_ptr<CameraCoreController> m_controller;
  bool m_hadRecording = false;
};
