#include "camera/devices/camera_core_system_preferred_camera_observer.h"

#include "camera/devices/camera_core_device_catalog.h"
#include "camera/devices/camera_core_slot_selection.h"
#include "platform/media/camera_device_registry.h"
#include "settings/store/app_settings.h"

CameraCoreSystemPreferredCameraObserver::CameraCoreSystemPreferredCameraObserver(AppSettings& settings,
                                                                                 CameraDeviceRegistry& cameras,
                                                                                 QObject* parent)
    : QObject(parent), m_settings(settings), m_cameras(cameras) {
  m_current = compute();
  connect(&m_cameras, &CameraDeviceRegistry::devicesChanged, this, &CameraCoreSystemPreferredCameraObserver::reevaluate);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::cameraCoreCameraID) reevaluate();
  });
}

CameraCoreSystemPreferredCameraObserver::CameraCoreSystemPreferredCameraObserver(QObject* parent)
    : CameraCoreSystemPreferredCameraObserver(AppSettings::shared(), CameraDeviceRegistry::shared(), parent) {}

std::optional<QString> CameraCoreSystemPreferredCameraObserver::compute() const {
  QStringList ids;
  for (const auto& info : CameraCoreDeviceCatalog::discoverVideoDevices(m_cameras)) ids.append(info.uniqueID);
  return CameraCoreSlotSelection::preferredCameraID(m_settings.cameraCoreCameraID(), ids);
}

void CameraCoreSystemPreferredCameraObserver::reevaluate() {
  const auto now = compute();
  if (now == m_current) return;
  m_current = now;
  if (onChange) onChange();
}
