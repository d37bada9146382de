#include "platform/media/camera_device_registry.h"

#include "platform/foundation/log.h"
#include "platform/media/synthetic_camera.h"
#include "platform/media/v4l2_camera.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <libudev.h>

CameraDeviceRegistry::CameraDeviceRegistry(Config config, QObject* parent)
    : QObject(parent), m_config(std::move(config)) {
  m_refreshTimer = new QTimer(this);
  m_refreshTimer->setSingleShot(true);
  m_refreshTimer->setInterval(50);  // one rebuild for the burst of events a plug causes
  connect(m_refreshTimer, &QTimer::timeout, this, &CameraDeviceRegistry::refresh);
  if (m_config.watch) {
    startUdevMonitor();
    if (!m_config.syntheticFolder.isEmpty()) {
      QDir().mkpath(m_config.syntheticFolder);
      m_fileWatcher = new QFileSystemWatcher({m_config.syntheticFolder}, this);
      connect(m_fileWatcher, &QFileSystemWatcher::directoryChanged, this, &CameraDeviceRegistry::scheduleRefresh);
    }
  }
  refresh();
}

CameraDeviceRegistry::~CameraDeviceRegistry() {
  delete m_udevNotifier;
  m_udevNotifier = nullptr;
  if (m_udevMonitor) udev_monitor_unref(m_udevMonitor);
  if (m_udev) udev_unref(m_udev);
}

CameraDeviceRegistry& CameraDeviceRegistry::shared() {
  static CameraDeviceRegistry* registry = [] {
    Config config;
    if (qEnvironmentVariable("QUILLORA_TEST_SESSION") == QLatin1String("1"))
      config.syntheticFolder = qEnvironmentVariable("QUILLORA_SYNTHETIC_CAMERAS");
    auto* created = new CameraDeviceRegistry(config);
    // Its watchers need the main thread's event loop, whoever asked first.
    if (QCoreApplication::instance() && created->thread() != QCoreApplication::instance()->thread())
      created->moveToThread(QCoreApplication::instance()->thread());
    return created;
  }();
  return *registry;
}

std::vector<std::shared_ptr<CameraDevice>> CameraDeviceRegistry::devices() const {
  QMutexLocker lock(&m_mutex);
  return m_devices;
}

std::shared_ptr<CameraDevice> CameraDeviceRegistry::device(const QString& uniqueID) const {
  QMutexLocker lock(&m_mutex);
  for (const auto& device : m_devices)
    if (device->uniqueID() == uniqueID) return device;
  return nullptr;
}

void CameraDeviceRegistry::refresh() {
  std::vector<std::shared_ptr<CameraDevice>> current = devices();
  auto existing = [&](const QString& id) -> std::shared_ptr<CameraDevice> {
    for (const auto& device : current)
      if (device->uniqueID() == id && device->isConnected()) return device;
    return nullptr;
  };
  std::vector<std::shared_ptr<CameraDevice>> list;
  for (const V4L2Camera::Discovered& found : V4L2Camera::discover(m_config.v4l2Folder)) {
    auto device = existing(found.uniqueID);
    if (!device)
      device = std::make_shared<CameraDevice>(found.uniqueID, found.name, found.formats,
                                              V4L2Camera::makeBackend(found.path, found.name));
    list.push_back(device);
  }
  if (!m_config.syntheticFolder.isEmpty()) {
    const QDir folder(m_config.syntheticFolder);
    for (const QString& file : folder.entryList({QStringLiteral("*.camera")}, QDir::Files, QDir::Name)) {
      const auto description = SyntheticCamera::readFile(folder.filePath(file));
      if (!description) continue;
      auto device = existing(description->uniqueID);
      list.push_back(device ? device : SyntheticCamera::make(*description));
    }
  }
  {
    QMutexLocker lock(&m_mutex);
    for (const auto& device : m_plugged) list.push_back(device);
  }
  setList(std::move(list));
}

void CameraDeviceRegistry::plug(std::shared_ptr<CameraDevice> device) {
  {
    QMutexLocker lock(&m_mutex);
    m_plugged.push_back(std::move(device));
  }
  refresh();
}

void CameraDeviceRegistry::unplug(const QString& uniqueID) {
  {
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_plugged, [&](const auto& device) { return device->uniqueID() == uniqueID; });
  }
  refresh();
}

void CameraDeviceRegistry::setList(std::vector<std::shared_ptr<CameraDevice>> list) {
  std::vector<std::shared_ptr<CameraDevice>> gone;
  bool changed;
  {
    QMutexLocker lock(&m_mutex);
    for (const auto& old : m_devices)
      if (std::find(list.begin(), list.end(), old) == list.end()) gone.push_back(old);
    changed = list != m_devices;
    m_devices = std::move(list);
  }
  for (const auto& device : gone) {
    qlog(QStringLiteral("📹 CameraDevice: %1 disconnected").arg(device->localizedName()));
    device->markDisconnected();
  }
  if (changed) emit devicesChanged();
}

void CameraDeviceRegistry::scheduleRefresh() { m_refreshTimer->start(); }

void CameraDeviceRegistry::startUdevMonitor() {
  m_udev = udev_new();
  if (m_udev) m_udevMonitor = udev_monitor_new_from_netlink(m_udev, "udev");
  if (!m_udevMonitor || udev_monitor_filter_add_match_subsystem_devtype(m_udevMonitor, "video4linux", nullptr) < 0 ||
      udev_monitor_enable_receiving(m_udevMonitor) < 0) {
    qlog(QStringLiteral("⚠️ CameraDevice: no udev monitor; cameras plugged in later appear on the next look"));
    return;
  }
  m_udevNotifier = new QSocketNotifier(udev_monitor_get_fd(m_udevMonitor), QSocketNotifier::Read, this);
  connect(m_udevNotifier, &QSocketNotifier::activated, this, [this] {
    while (udev_device* event = udev_monitor_receive_device(m_udevMonitor)) udev_device_unref(event);
    scheduleRefresh();
  });
}
