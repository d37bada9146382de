#pragma once

#include "settings/ui/audio/audio_input_device_health_state.h"
#include "settings/ui/presets/audio_input_device_picker_row_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class GlassyButton;
class QLabel;
class QLineEdit;
class QListWidget;

// The shared audio input device chooser: the chosen device's name and health over a search
// field, the list of devices and a Refresh button. It shows what its host gives it and reports
// what the user does: a typed filter, a picked row, a refresh. The host owns the choice.
class AudioInputDeviceSection : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(const QString& id)> onSelectDevice;
    std::function<void()> onRefreshDevices;
    // The rows as they stand after a refresh was asked for.
    std::function<QList<AudioInputDevicePickerRowModel>()> refreshedDevices;
    std::function<void(const QString& text)> onFilterTextChanged;
  };

  explicit AudioInputDeviceSection(Actions actions, bool showsTitle = true, QWidget* parent = nullptr);

  void setInteractionDisabled(bool disabled);
  void setFilterText(const QString& text);
  void setEmptyMessage(const QString& message);
  void setSelectedDeviceName(const QString& name);
  void setHealthState(AudioInputDeviceHealthState state);
  void setDevices(const QList<AudioInputDevicePickerRowModel>& devices);
  void setSelectedDeviceID(const std::optional<QString>& id);

  QString filterText() const;
  QString selectedDeviceNameText() const;
  AudioInputDeviceHealthState healthState() const { return m_health; }
  QList<AudioInputDevicePickerRowModel> devices() const { return m_devices; }
  QString emptyMessageText() const;
  bool isEmptyMessageShown() const;
  bool isInteractionDisabled() const { return m_disabled; }

  // What a click does: the row's device reported to the host (nothing while disabled).
  void pickRow(int row);
  void refresh();

  QLineEdit* filterField() const { return m_filter; }
  QListWidget* list() const { return m_list; }
  GlassyButton* refreshButton() const { return m_refresh; }

 private:
  void rebuildList();

  Actions m_actions;
  QList<AudioInputDevicePickerRowModel> m_devices;
  std::optional<QString> m_selectedID;
  AudioInputDeviceHealthState m_health = AudioInputDeviceHealthState::unknown;
  bool m_disabled = false;
  QLabel* m_name;
  QLabel* m_healthLabel;
  QLineEdit* m_filter;
  QListWidget* m_list;
  QLabel* m_empty;
  GlassyButton* m_refresh;
};
