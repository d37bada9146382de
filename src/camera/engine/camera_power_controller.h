#pragma once

#include "settings/store/camera_power_control.h"

class AppSettings;
class CameraHeadlessCaptureService;

// The one place that switches the overlay camera of the screen engine ("cameraEnabled") and of
// AppCore ("appCoreCameraEnabled"). Switching on is refused unless the switch's own engine is the
// current one and the recording target shows the camera (AppCore: not audio-only either), and
// while a recording runs or starts (it films the camera it started with, or none); switching off
// always goes through and lets go of the headless camera in the background, also the one a
// starting recording has not reached yet. Every request leaves one log line under its source
// ("SettingsCard", "Menu", "Hotkey", "SuppressedRecordingTarget"). Main thread.
class CameraPowerController final : public CameraPowerControl {
 public:
  // Null: the shared settings and headless camera, reached at the first switch (installing the
  // controller loads nothing).
  explicit CameraPowerController(AppSettings* settings = nullptr, CameraHeadlessCaptureService* headless = nullptr)
      : m_settingsOverride(settings), m_headlessOverride(headless) {}
  static CameraPowerController& shared();

  void setMobilityCoreCameraEnabled(bool enabled, const QString& source) override;
  void setAppCoreCameraEnabled(bool enabled, const QString& source) override;

 private:
  AppSettings& settings() const;
  void stopHeadlessCamera() const;
  AppSettings* m_settingsOverride;
  CameraHeadlessCaptureService* m_headlessOverride;
};
