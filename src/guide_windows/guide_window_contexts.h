#pragma once

#include "history/capture_history_item.h"
#include "recording/presets/audio_input_device_picker_row_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>


// The data and callbacks openers hand to a guide window through the configure step of its
// show. Each is made by the opener and shared with the window's session until replaced or
// until the window closes.

// The audio input device chooser's rows and the caller's actions.
class AudioInputDeviceChooserContext : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  QString filterText() const { return m_filterText; }
  void setFilterText(const QString& text) {
    if (text == m_filterText) return;
    m_filterText = text;
    emit changed();
  }
  QList<AudioInputDevicePickerRowModel> devices() const { return m_devices; }
  void setDevices(const QList<AudioInputDevicePickerRowModel>& devices) {
    m_devices = devices;
    emit changed();
  }

  QString emptyCatalogMessage;
  std::optional<QString> selectedDeviceID;
  bool isInteractionDisabled = false;
  std::function<void(const QString& deviceID)> onSelectDevice;
  std::function<void()> onRefreshDevices;
  std::function<QList<AudioInputDevicePickerRowModel>()> refreshedDevices;
  bool usesMicrophoneTags = false;

 signals:
  void changed();

 private:
  QString m_filterText;
  QList<AudioInputDevicePickerRowModel> m_devices;
};

// The audio troubleshooting window's two actions.
struct AudioInputTroubleshootingContext {
  std::function<void()> onRefreshDevices;
  std::function<void()> onChangeDevice;
};

// The input device whose microphone tags are assigned.
struct PerAppMicTagAssignmentContext {
  QString deviceUID;
  QString deviceName;
};

// What the batch converter's capture-history picker may offer and where the picked rows go.
struct BatchCaptureHistoryPickerContext {
  enum class Kind { images };
  Kind kind = Kind::images;
  QSet<QString> alreadyQueuedIDs;  // "log:" or "web:" and the record's UUID
  std::function<void(const QList<CaptureHistoryItem>&)> onAdd;
};

// The uninstall confirmation's state and the About tab's answers to it.
class AboutUninstallSessionState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool understandCannotUndo() const { return m_understandCannotUndo; }
  void setUnderstandCannotUndo(bool understood) {
    if (understood == m_understandCannotUndo) return;
    m_understandCannotUndo = understood;
    emit changed();
  }
  std::function<void()> onContinue;
  std::function<void()> onCancel;

 signals:
  void changed();

 private:
  bool m_understandCannotUndo = false;
};
