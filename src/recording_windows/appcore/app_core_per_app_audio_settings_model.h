#pragma once

#include "platform/media/audio_input_device.h"
#include "recording_windows/audio/audio_input_device_health_state.h"
#include "recording/presets/audio_input_device_picker_row_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class SerialQueue;

// What the per-application audio section shows and does: the audio inputs found by the last
// refresh (sorted by name), the search over them, the stored choice with its name and health,
// and the writes of a new choice. The list is read from the device catalogue off the main
// thread; names and health read its cache. Main thread.
class AppCorePerAppAudioSettingsModel : public QObject {
  Q_OBJECT
 public:
  using Lister = std::function<std::vector<AudioInputDevice>()>;
  using Resolver = std::function<std::optional<AudioInputDevice>(const QString& uniqueID)>;

  // Defaults: the shared catalogue and resolveAudioInputDevice.
  AppCorePerAppAudioSettingsModel(AppSettings& settings, std::function<bool()> isLocked, Lister list = {},
                                  Resolver resolve = {}, QObject* parent = nullptr);
  ~AppCorePerAppAudioSettingsModel() override;

  // Asks the catalogue for the devices; `checking` until it answers. A chosen device the list
  // lacks but the lookup finds is added in name order.
  void refreshDevices();
  bool isRefreshingDevices() const { return m_isRefreshing; }

  QString searchQuery() const { return m_query; }
  void setSearchQuery(const QString& query);

  QList<AudioInputDevicePickerRowModel> rows() const;
  QString emptyMessage() const;
  QString selectedDeviceName() const;
  AudioInputDeviceHealthState health() const;
  bool isLocked() const;

  // The stored identifier without surrounding blanks; none when empty.
  std::optional<QString> selectedDeviceID() const;
  // The binding's write: trimmed, none stored as empty.
  void setSelectedDeviceID(const std::optional<QString>& id);
  // A pick from the list: stored as given; ignored while locked.
  bool selectDevice(const QString& id);

  static QString lineStatus(const AudioInputDevice& device);

 signals:
  void changed();

 private:
  QString chosenIdentifier() const;
  void applyRefresh(std::vector<AudioInputDevice> devices);

  AppSettings& m_settings;
  std::function<bool()> m_isLocked;
  Lister m_list;
  Resolver m_resolve;
  std::unique_ptr<SerialQueue> m_queue;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::vector<AudioInputDevice> m_devices;
  QString m_query;
  bool m_isRefreshing = false;
  int m_refreshesPending = 0;
};
