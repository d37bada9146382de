#pragma once

#include "recording/presets/audio_input_device_picker_row_model.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class PerAppAudioMicrophoneTagChipStrip;
class PerAppAudioMicrophoneTagsBinding;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One device of the chooser: the check mark, the name, its status line and tags; the whole row
// takes the click.
class AudioInputDeviceChooserRowButton : public QAbstractButton {
  Q_OBJECT
 public:
  AudioInputDeviceChooserRowButton(const AudioInputDevicePickerRowModel& row, bool selected,
                                   const QList<struct PerAppAudioMicrophoneTagDefinition>& tags, bool showsTags,
                                   QWidget* parent = nullptr);
  bool isSelectedDevice() const { return m_selected; }
  PerAppAudioMicrophoneTagChipStrip* chips() const { return m_chips; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_selected;
  QLabel* m_mark;
  PerAppAudioMicrophoneTagChipStrip* m_chips = nullptr;
};

// The devices its host gives, filtered by the host from the text typed here: a pick, Refresh
// Devices, and, with tags, "Manage tags…" and each row's "Tags…". In a popover it shows its
// title and closes itself after a pick; in a guide window it does neither.
class AudioInputDeviceChooserView : public QWidget {
  Q_OBJECT
 public:
  struct Host {
    bool isGuideWindow = false;
    std::function<void()> dismiss;
    std::function<void(const QString& id)> onSelect;
    std::function<void()> onRefresh;
    std::function<void(const QString& text)> onFilterTextChanged;
    // None: no chips, no tag buttons.
    QPointer<PerAppAudioMicrophoneTagsBinding> tags;
  };

  explicit AudioInputDeviceChooserView(Host host, QWidget* parent = nullptr);

  void setFilterText(const QString& text);
  void setEmptyCatalogMessage(const QString& message);
  void setDevices(const QList<AudioInputDevicePickerRowModel>& devices);
  void setSelectedDeviceID(const std::optional<QString>& id);
  void setInteractionDisabled(bool disabled);

  QList<AudioInputDevicePickerRowModel> devices() const { return m_devices; }
  QLineEdit* filterField() const { return m_filter; }
  QPushButton* refreshButton() const { return m_refresh; }
  QAbstractButton* manageTagsButton() const;
  QLabel* emptyLabel() const { return m_empty; }
  QList<AudioInputDeviceChooserRowButton*> rowButtons() const { return m_rows; }
  QAbstractButton* tagsButton(int row) const;
  // What a screen reader hears for the row.
  QString rowAccessibleName(int row) const;

 private:
  void rebuild();
  void choose(const QString& id);
  void openTagAssignment(const AudioInputDevicePickerRowModel& row);

  Host m_host;
  QList<AudioInputDevicePickerRowModel> m_devices;
  std::optional<QString> m_selectedID;
  bool m_disabled = false;
  QLineEdit* m_filter;
  QToolButton* m_manageTags = nullptr;
  QScrollArea* m_scroll;
  QWidget* m_list;
  QVBoxLayout* m_listRows;
  QLabel* m_empty;
  QPushButton* m_refresh;
  QList<AudioInputDeviceChooserRowButton*> m_rows;
  QList<QToolButton*> m_tagButtons;
};

// What to do when no input is heard: refresh the devices, or choose another one.
class AudioInputTroubleshootingView : public QWidget {
  Q_OBJECT
 public:
  AudioInputTroubleshootingView(std::function<void()> onRefreshDevices, std::function<void()> onChangeDevice,
                                QWidget* parent = nullptr);
  QPushButton* refreshButton() const { return m_refresh; }
  QPushButton* changeButton() const { return m_change; }

 private:
  QPushButton* m_refresh;
  QPushButton* m_change;
};
