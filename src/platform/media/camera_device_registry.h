#pragma once

#include "platform/media/camera_device.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

// The connected cameras, one shared CameraDevice per camera so that every session streams
// through the same object. Real cameras are the V4L2 nodes of the device folder; in the test
// session, one synthetic camera per "<name>.camera" file of $QUILLORA_SYNTHETIC_CAMERAS.
// Cameras coming and going (a udev "video4linux" event, a file added or removed) rebuild the
// list; a camera that went away is marked disconnected, which ends its stream.
//
// Lives on the main thread (its watchers need the event loop); devices() may be read anywhere.
class CameraDeviceRegistry : public QObject {
  Q_OBJECT
 public:
  struct Config {
    QString v4l2Folder = QStringLiteral("/dev");
    QString syntheticFolder;  // empty: no synthetic cameras
    bool watch = true;        // follow hot-plug events
  };

  explicit CameraDeviceRegistry(Config config, QObject* parent = nullptr);
  ~CameraDeviceRegistry() override;

  // The application's registry: /dev, plus the synthetic cameras under the test session.
  static CameraDeviceRegistry& shared();

  std::vector<std::shared_ptr<CameraDevice>> devices() const;
  std::shared_ptr<CameraDevice> device(const QString& uniqueID) const;

  // Looks again; emits devicesChanged when a camera came or went.
  void refresh();

  // Cameras a test plugs in or pulls out directly (no file, no node).
  void plug(std::shared_ptr<CameraDevice> device);
  void unplug(const QString& uniqueID);

 signals:
  void devicesChanged();

 private:
  void scheduleRefresh();
  void startUdevMonitor();
  void setList(std::vector<std::shared_ptr<CameraDevice>> list);

  Config m_config;
  mutable QMutex m_mutex;
  std::vector<std::shared_ptr<CameraDevice>> m_devices;
  std::vector<std::shared_ptr<CameraDevice>> m_plugged;
  QFileSystemWatcher* m_fileWatcher = nullptr;
  QSocketNotifier* m_udevNotifier = nullptr;
  QTimer* m_refreshTimer = nullptr;
  udev* m_udev = nullptr;
  udev_monitor* m_udevMonitor = nullptr;
};
