#pragma once

#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_recorder.h"
#include "recording/camera_control/camera_core_window_handle.h"

#include <QList>
#include <QStringList>
#include <memory>

// A camera recorder for machines without a camera: starts and stops are kept for the test to
// answer; the calls are written down.
struct FakeCameraCoreRecorder final : CameraCoreRecorder {
  QStringList calls;
  QList<Completion> starts;
  QList<Completion> stops;
  void applyConfigurationAndStartSession() override { calls << QStringLiteral("session"); }
  void startRecording(const QString& prefix, Completion completion) override {
    calls << QStringLiteral("start ") + prefix;
    starts << std::move(completion);
  }
  void pauseRecording() override { calls << QStringLiteral("pause"); }
  void resumeRecording() override { calls << QStringLiteral("resume"); }
  void stopRecording(Completion completion) override {
    calls << QStringLiteral("stop");
    stops << std::move(completion);
  }
};

// A recorder that keeps its own state, as the engine does: the test plays its reports.
struct ReportingCameraCoreRecorder final : CameraCoreRecorder {
  CameraCoreRecorderCallbacks callbacks;
  QList<Completion> starts;
  QList<Completion> stops;
  QList<double> stopTimeouts;
  QStringList calls;
  void applyConfigurationAndStartSession() override { calls << QStringLiteral("session"); }
  void startRecording(const QString&, Completion completion) override { starts << std::move(completion); }
  void pauseRecording() override { calls << QStringLiteral("pause"); }
  void resumeRecording() override { calls << QStringLiteral("resume"); }
  void stopRecording(Completion completion) override { stopRecording(0, std::move(completion)); }
  void stopRecording(double timeout, Completion completion) override {
    stopTimeouts << timeout;
    stops << std::move(completion);
  }
  bool reportsState() const override { return true; }
  void setCallbacks(CameraCoreRecorderCallbacks c) override { callbacks = std::move(c); }
};

// A capture window that is only its controller.
struct FakeCameraCoreWindow final : CameraCoreWindowHandle {
  explicit FakeCameraCoreWindow(std::shared_ptr<FakeCameraCoreRecorder> r, Scheduler* scheduler)
      : recorder(std::move(r)), controller(recorder, scheduler) {}
  std::shared_ptr<FakeCameraCoreRecorder> recorder;
  CameraCoreController controller;
  int presented = 0;
  bool visible = false;
  QRect frame{10, 20, 300, 200};
  CameraCoreController& cameraCoreController() override { return controller; }
  void present() override {
    ++presented;
    visible = true;
  }
  bool hasWindow() const override { return true; }
  bool isWindowVisible() const override { return visible; }
  QRect windowFrame() const override { return frame; }
  void orderOut() override { visible = false; }
};

// An open capture window that is nothing but its controller, over any recorder (the engine's
// too): for what reaches the camera through the recording manager's open window.
struct ControllerOnlyCameraCoreWindow final : CameraCoreWindowHandle {
  explicit ControllerOnlyCameraCoreWindow(std::shared_ptr<CameraCoreRecorder> recorder) : controller(std::move(recorder)) {}
  CameraCoreController controller;
  CameraCoreController& cameraCoreController() override { return controller; }
  void present() override {}
  bool hasWindow() const override { return true; }
  bool isWindowVisible() const override { return true; }
  QRect windowFrame() const override { return {}; }
  void orderOut() override {}
};
