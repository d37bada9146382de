#pragma once

#include "settings/store/setting_enums.h"

#include <QString>
#include <QWidget>
#include <optional>

class AppSettings;
class CameraCoreDeviceCatalog;
class RecordingManager;

// What the CameraCore cards reach: the settings, the recording manager and the camera catalogue.
// Null members stand for the application's own.
struct CameraCoreCardServices {
  AppSettings* settings = nullptr;
  RecordingManager* recordingManager = nullptr;
  CameraCoreDeviceCatalog* catalog = nullptr;

  static CameraCoreCardServices& current();
  static void install(CameraCoreCardServices services);
};

// Dims a card to 0.75 and makes it inert while a recording runs.
class CameraCoreRecordingDimmedCard : public QWidget {
  Q_OBJECT
 public:
  explicit CameraCoreRecordingDimmedCard(QWidget* parent = nullptr);
  double dimmedOpacity() const;

 protected:
  void applyRecordingState();
};

// Camera 1 (the default camera) and an optional Camera 2, side by side.
class CameraCoreCaptureCard : public CameraCoreRecordingDimmedCard {
  Q_OBJECT
 public:
  explicit CameraCoreCaptureCard(QWidget* parent = nullptr);
  void selectPrimary(const QString& uniqueID);
  void selectSecondary(const std::optional<QString>& uniqueID);

 private:
  void rebuild();
  QWidget* buildColumn(bool primary);

  CameraCoreDeviceCatalog* m_catalog = nullptr;
  QWidget* m_columns = nullptr;
};

// One camera window or two, and the way to the default camera picker.
class CameraCoreModeCard : public CameraCoreRecordingDimmedCard {
  Q_OBJECT
 public:
  explicit CameraCoreModeCard(QWidget* parent = nullptr);
  void chooseMode(CameraCoreCaptureMode mode);

 private:
  void refresh();
  class QLabel* m_caption = nullptr;
  class SelectableOptionButton* m_options[2] = {nullptr, nullptr};
  class GlassyButton* m_changeDefault = nullptr;
};

// How to keep the microphone level right.
class CameraCoreMicrophoneLevelCard : public QWidget {
  Q_OBJECT
 public:
  explicit CameraCoreMicrophoneLevelCard(QWidget* parent = nullptr);
};
