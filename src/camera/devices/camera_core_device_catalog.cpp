#include "camera/devices/camera_core_device_catalog.h"

#include "platform/media/camera_device_registry.h"
#include "platform/media/microphone_source_watcher.h"

CameraCoreDeviceCatalog::CameraCoreDeviceCatalog(QObject* parent)
    : CameraCoreDeviceCatalog(CameraDeviceRegistry::shared(), &MicrophoneSourceWatcher::shared(), parent) {}

CameraCoreDeviceCatalog::CameraCoreDeviceCatalog(CameraDeviceRegistry& cameras, MicrophoneSourceWatcher* microphones,
                                                 QObject* parent)
    : QObject(parent), m_cameras(cameras), m_microphones(microphones) {
  refresh();
  m_observers.append(connect(&m_cameras, &CameraDeviceRegistry::devicesChanged, this, &CameraCoreDeviceCatalog::refresh));
  if (m_microphones)
    m_observers.append(
        connect(m_microphones, &MicrophoneSourceWatcher::sourcesChanged, this, &CameraCoreDeviceCatalog::refresh));
}

CameraCoreDeviceCatalog::~CameraCoreDeviceCatalog() {
  for (const auto& observer : m_observers) disconnect(observer);
}

QStringList CameraCoreDeviceCatalog::videoDeviceIDs() const {
  QStringList ids;
  for (const auto& info : m_videoDevices) ids.append(info.uniqueID);
  return ids;
}

QStringList CameraCoreDeviceCatalog::audioDeviceIDs() const {
  QStringList ids;
  for (const auto& info : m_audioDevices) ids.append(info.uniqueID);
  return ids;
}

void CameraCoreDeviceCatalog::refresh() {
  m_videoDevices = discoverVideoDevices(m_cameras);
  m_audioDevices = discoverAudioDevices(m_microphones);
  emit devicesChanged();
}

QList<CameraCoreDeviceInfo> CameraCoreDeviceCatalog::discoverVideoDevices(const CameraDeviceRegistry& cameras) {
  QList<CameraCoreDeviceInfo> list;
  for (const auto& device : cameras.devices())
    list.append(CameraCoreDeviceInfo{device->uniqueID(), device->localizedName(), CameraCoreMediaType::video});
  return list;
}

QList<CameraCoreDeviceInfo> CameraCoreDeviceCatalog::discoverAudioDevices(const MicrophoneSourceWatcher* microphones) {
  QList<CameraCoreDeviceInfo> list;
  if (!microphones) return list;
  for (const auto& source : microphones->sources())
    list.append(CameraCoreDeviceInfo{source.name, source.description, CameraCoreMediaType::audio});
  return list;
}

QList<CameraCoreDeviceInfo> CameraCoreDeviceCatalog::discoverVideoDevices() {
  return discoverVideoDevices(CameraDeviceRegistry::shared());
}

QList<CameraCoreDeviceInfo> CameraCoreDeviceCatalog::discoverAudioDevices() {
  return discoverAudioDevices(&MicrophoneSourceWatcher::shared());
}
