#pragma once

#include "camera/camera_power_control.h"

class AppSettings;

// Switches the overlay camera of the screen engine ("cameraEnabled") and of AppCore
// ("appCoreCameraEnabled") through the settings store, refusing to switch it on while the
// recording target hides the camera. Main thread.
class CameraPowerController final : public CameraPowerControl {
 public:
  // Null: the shared settings, reached at the first switch (installing it loads nothing).
  explicit CameraPowerController(AppSettings* settings = nullptr) : m_settingsOverride(settings) {}
  static CameraPowerController& shared();

  void setMobilityCoreCameraEnabled(bool enabled, const QString& reason) override;
  void setAppCoreCameraEnabled(bool enabled, const QString& reason) override;

 private:
  AppSettings& settings() const;
  AppSettings* m_settingsOverride;
};
