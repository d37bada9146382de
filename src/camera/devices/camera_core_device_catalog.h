#pragma once

#include "camera/devices/camera_core_device_info.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

class CameraDeviceRegistry;
class MicrophoneSourceWatcher;

// The connected cameras and microphones, kept current: any camera or microphone coming or going
// replaces both lists. Several catalogues may exist; each watches on its own. Main thread.
class CameraCoreDeviceCatalog : public QObject {
  Q_OBJECT
 public:
  // Over the application's registry and microphone watcher.
  explicit CameraCoreDeviceCatalog(QObject* parent = nullptr);
  // Over the given ones; without a microphone watcher the microphone list stays empty.
  CameraCoreDeviceCatalog(CameraDeviceRegistry& cameras, MicrophoneSourceWatcher* microphones,
                          QObject* parent = nullptr);
  ~CameraCoreDeviceCatalog() override;

  QList<CameraCoreDeviceInfo> videoDevices() const { return m_videoDevices; }
  QList<CameraCoreDeviceInfo> audioDevices() const { return m_audioDevices; }
  QStringList videoDeviceIDs() const;
  QStringList audioDeviceIDs() const;

  // Rediscovers both lists and publishes them.
  void refresh();

  static QList<CameraCoreDeviceInfo> discoverVideoDevices(const CameraDeviceRegistry& cameras);
  static QList<CameraCoreDeviceInfo> discoverAudioDevices(const MicrophoneSourceWatcher* microphones);
  static QList<CameraCoreDeviceInfo> discoverVideoDevices();
  static QList<CameraCoreDeviceInfo> discoverAudioDevices();

 signals:
  void devicesChanged();

 private:
  CameraDeviceRegistry& m_cameras;
  MicrophoneSourceWatcher* m_microphones;
  QList<CameraCoreDeviceInfo> m_videoDevices;
  QList<CameraCoreDeviceInfo> m_audioDevices;
  QList<QMetaObject::Connection> m_observers;
};
