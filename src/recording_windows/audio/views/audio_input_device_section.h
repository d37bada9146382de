#pragma once

#include "recording_windows/audio/audio_input_device_health_state.h"
#include "recording/presets/audio_input_device_picker_row_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "recording_windows/audio/views/audio_input_device_chooser_view.h"
class GlassyButton;
class PerAppAudioMicrophoneTagChipStrip;
class PerAppAudioMicrophoneTagsBinding;
#include <QFrame>
class QGridLayout;
class QLabel;
class QPushButton;

// A health state as a small grey capsule.
class AudioInputDeviceStatusPill : public QWidget {
  Q_OBJECT
 public:
  explicit AudioInputDeviceStatusPill(QWidget* parent = nullptr);
  void setState(AudioInputDeviceHealthState state);
  QString text() const { return m_text; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
};

// Which input the per-application audio recording uses: its name and tags, its health with what
// to do about it, and "Change…", which opens the chooser in a popover (or a guide window). The
// section shows what its owner gives it and reports what the user does; the owner owns the
// choice, the filter text and the device list.
class AudioInputDeviceSection : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(const QString& id)> onSelectDevice;
    std::function<void()> onRefreshDevices;
    // The rows as they stand after a refresh (a guide-window chooser refills from it).
    std::function<QList<AudioInputDevicePickerRowModel>()> refreshedDevices;
    std::function<void(const QString& text)> onFilterTextChanged;
  };

  explicit AudioInputDeviceSection(Actions actions, bool showsTitle = true, QWidget* parent = nullptr);
  ~AudioInputDeviceSection() override;

  void setInteractionDisabled(bool disabled);
  void setFilterText(const QString& text);
  void setEmptyMessage(const QString& message);
  void setSelectedDeviceName(const QString& name);
  void setHealthState(AudioInputDeviceHealthState state);
  void setDevices(const QList<AudioInputDevicePickerRowModel>& devices);
  void setSelectedDeviceID(const std::optional<QString>& id);
  void setUseGuideWindowForChooser(bool useGuideWindow) { m_useGuideWindow = useGuideWindow; }
  // None: no chips and no tag editing, here or in the chooser.
  void setMicrophoneTagsBinding(PerAppAudioMicrophoneTagsBinding* binding);

  QString filterText() const { return m_filterText; }
  QString selectedDeviceNameText() const;
  AudioInputDeviceHealthState healthState() const { return m_health; }
  QList<AudioInputDevicePickerRowModel> devices() const { return m_devices; }
  QString emptyMessageText() const { return m_emptyMessage; }
  bool isInteractionDisabled() const { return m_disabled; }
  bool isNarrowLayout() const { return m_narrow; }

  // What "Change…" does: the popover chooser, or the guide-window one.
  void changeDevice();
  void troubleshoot();
  bool isDeviceChooserShown() const { return m_popover != nullptr; }
  // The chooser in the open popover, if any.
  AudioInputDeviceChooserView* popoverChooser() const { return m_popoverChooser; }

  GlassyButton* changeButton() const { return m_change; }
  AudioInputDeviceStatusPill* pill() const { return m_pill; }
  QLabel* explanationLabel() const { return m_explanation; }
  PerAppAudioMicrophoneTagChipStrip* chips() const { return m_chips; }
  QPushButton* troubleshootButton() const { return m_troubleshoot; }
  QPushButton* refreshDevicesButton() const { return m_refreshDevices; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshState();
  void refreshChips();
  void placeDeviceRow(bool narrow);
  void showPopoverChooser();
  void openGuideWindowChooser();
  void closePopover();

  Actions m_actions;
  QList<AudioInputDevicePickerRowModel> m_devices;
  std::optional<QString> m_selectedID;
  QString m_filterText;
  QString m_emptyMessage;
  AudioInputDeviceHealthState m_health = AudioInputDeviceHealthState::unknown;
  bool m_disabled = false;
  bool m_useGuideWindow = false;
  bool m_narrow = false;
  QPointer<PerAppAudioMicrophoneTagsBinding> m_tags;
  QWidget* m_info;
  QLabel* m_name;
  PerAppAudioMicrophoneTagChipStrip* m_chips;
  QLabel* m_explanation;
  AudioInputDeviceStatusPill* m_pill;
  GlassyButton* m_change;
  QGridLayout* m_deviceRow;
  QWidget* m_actionRow;
  QPushButton* m_troubleshoot;
  QPushButton* m_refreshDevices;
  QPointer<QFrame> m_popover;
  QPointer<AudioInputDeviceChooserView> m_popoverChooser;
};
