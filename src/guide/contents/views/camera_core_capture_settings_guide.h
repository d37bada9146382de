#pragma once

#include "settings/store/setting_enums.h"

#include <QColor>
#include <QMap>
#include <QWidget>

class AppSettings;
class RecordingManager;
class SelectableOptionButton;

// The "Live Filters" guide: one selectable button per camera look. A press goes to the open
// camera window's controller (which switches the running camera and stores the look), or,
// without a camera window, is stored in the settings. The selection always follows the stored
// setting.
class CameraCoreCaptureSettingsGuide : public QWidget {
  Q_OBJECT
 public:
  CameraCoreCaptureSettingsGuide(AppSettings& settings, RecordingManager& recordingManager, const QColor& accentColor,
                                 QWidget* parent = nullptr);

  SelectableOptionButton* button(CameraCoreFilterID filter) const { return m_buttons.value(filter); }
  void choose(CameraCoreFilterID filter);

 private:
  void refresh();

  AppSettings& m_settings;
  RecordingManager& m_recordingManager;
  QMap<CameraCoreFilterID, SelectableOptionButton*> m_buttons;
};
