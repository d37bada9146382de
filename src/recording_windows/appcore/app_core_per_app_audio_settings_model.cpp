#include "recording_windows/appcore/app_core_per_app_audio_settings_model.h"

#include "platform/foundation/scheduler.h"
#include "platform/media/audio_input_device_catalog.h"
#include "recording/appcore/app_core_session_audio.h"
#include "settings/store/app_settings.h"
#include "recording_windows/audio/audio_input_device_search.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>

namespace {

void sortPerAppDevices(std::vector<AudioInputDevice>& devices) {
  sortByDeviceName(devices, [](const AudioInputDevice& d) { return d.localizedName; });
}

}  // namespace

AppCorePerAppAudioSettingsModel::AppCorePerAppAudioSettingsModel(AppSettings& settings, std::function<bool()> isLocked,
                                                                 Lister list, Resolver resolve, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_isLocked(std::move(isLocked)),
      m_list(list ? std::move(list) : Lister([] { return AudioInputDeviceCatalog::shared().devices(); })),
      m_resolve(resolve ? std::move(resolve) : Resolver(resolveAudioInputDevice)),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("quillora.appcore.perapp.devices"))) {}

AppCorePerAppAudioSettingsModel::~AppCorePerAppAudioSettingsModel() {
  *m_alive = false;
  m_queue->waitForIdle(3000);
}

void AppCorePerAppAudioSettingsModel::refreshDevices() {
  m_isRefreshing = true;
  ++m_refreshesPending;
  emit changed();
  QPointer<AppCorePerAppAudioSettingsModel> self(this);
  Lister list = m_list;
  m_queue->async([self, list] {
    std::vector<AudioInputDevice> devices = list();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, devices = std::move(devices)]() mutable {
          if (self) self->applyRefresh(std::move(devices));
        },
        Qt::QueuedConnection);
  });
}

void AppCorePerAppAudioSettingsModel::applyRefresh(std::vector<AudioInputDevice> devices) {
  sortPerAppDevices(devices);
  const QString chosen = chosenIdentifier();
  if (!chosen.isEmpty() &&
      std::none_of(devices.begin(), devices.end(), [&](const AudioInputDevice& d) { return d.uniqueID == chosen; })) {
    if (std::optional<AudioInputDevice> found = m_resolve(chosen)) {
      devices.push_back(*found);
      sortPerAppDevices(devices);
    }
  }
  m_devices = std::move(devices);
  if (--m_refreshesPending <= 0) {
    m_refreshesPending = 0;
    m_isRefreshing = false;
  }
  emit changed();
}

void AppCorePerAppAudioSettingsModel::setSearchQuery(const QString& query) {
  if (m_query == query) return;
  m_query = query;
  emit changed();
}

QList<AudioInputDevicePickerRowModel> AppCorePerAppAudioSettingsModel::rows() const {
  QList<AudioInputDevicePickerRowModel> rows;
  for (const AudioInputDevice& device : m_devices)
    if (deviceNameMatchesQuery(device.localizedName, m_query))
      rows.append({device.uniqueID, device.localizedName, lineStatus(device)});
  return rows;
}

QString AppCorePerAppAudioSettingsModel::emptyMessage() const {
  if (!m_devices.empty() && !m_query.trimmed().isEmpty() && rows().isEmpty())
    return QStringLiteral("No devices match your search.");
  return QStringLiteral("No audio inputs found. Press Refresh Devices.");
}

QString AppCorePerAppAudioSettingsModel::selectedDeviceName() const {
  const QString chosen = chosenIdentifier();
  if (chosen.isEmpty()) return QStringLiteral("No device selected");
  if (std::optional<AudioInputDevice> device = m_resolve(chosen)) return device->localizedName;
  return QStringLiteral("Previously selected device");
}

AudioInputDeviceHealthState AppCorePerAppAudioSettingsModel::health() const {
  if (m_isRefreshing) return AudioInputDeviceHealthState::checking;
  const QString chosen = chosenIdentifier();
  if (chosen.isEmpty()) return AudioInputDeviceHealthState::notSelected;
  if (!m_resolve(chosen)) return AudioInputDeviceHealthState::unavailable;
  return AudioInputDeviceHealthState::ready;
}

bool AppCorePerAppAudioSettingsModel::isLocked() const { return m_isLocked && m_isLocked(); }

QString AppCorePerAppAudioSettingsModel::chosenIdentifier() const {
  return m_settings.appCorePerAppAudioInputDeviceUID().trimmed();
}

std::optional<QString> AppCorePerAppAudioSettingsModel::selectedDeviceID() const {
  const QString chosen = chosenIdentifier();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

void AppCorePerAppAudioSettingsModel::setSelectedDeviceID(const std::optional<QString>& id) {
  m_settings.setAppCorePerAppAudioInputDeviceUID(id.value_or(QString()).trimmed());
  emit changed();
}

bool AppCorePerAppAudioSettingsModel::selectDevice(const QString& id) {
  if (isLocked()) return false;
  m_settings.setAppCorePerAppAudioInputDeviceUID(id);
  emit changed();
  return true;
}

QString AppCorePerAppAudioSettingsModel::lineStatus(const AudioInputDevice& device) {
  switch (device.type) {
    case AudioInputDevice::Type::external: return QStringLiteral("External audio");
    case AudioInputDevice::Type::microphone: return QStringLiteral("Microphone");
  }
  return QStringLiteral("Available");
}
