#pragma once

#include "camera/devices/camera_core_capture_status.h"
#include "recording/camera_control/camera_core_controller.h"

#include <QWidget>
#include <optional>

class CameraCoreDeviceCatalog;
class CameraCoreFilteredPreviewView;
class CameraCoreWindowSession;
class QLabel;
class QPushButton;
class RecordingManager;

// What a camera window shows inside its chrome. Primary: the live Camera 1 preview on a black
// stage with its label, the active look's badge and the status line (or the no-camera notice),
// and the recording buttons, which go through the recording manager. It starts the camera session
// each time it is shown, re-applies the configuration when a camera setting changes, announces
// every state change ("CameraCoreStateChanged") and tears the camera down as it goes away.
// Secondary: the Camera 2 preview or its notice. Holds no state of its own.
class CameraCorePreviewView : public QWidget {
  Q_OBJECT
 public:
  explicit CameraCorePreviewView(CameraCoreWindowSession& session, RecordingManager* recordingManager = nullptr,
                                 QWidget* parent = nullptr);
  ~CameraCorePreviewView() override;

  bool isCameraUnavailable() const;
  bool isSecondaryCameraUnavailable() const;
  QString secondaryCameraName() const;
  // The camera Camera 1 films now ("Camera 1" while none is configured): what its label says.
  QString primaryCameraName() const;
  // Why the window's camera cannot deliver although it is chosen (busy, refused, gone); none while
  // it can. Its text then stands in place of the picture.
  std::optional<CameraCoreDeviceAvailability> blockedAvailability() const;
  // Whether the stage shows the camera's picture (not a notice).
  bool isShowingPicture() const;
  QLabel* cameraLabel() const { return m_cameraLabel; }
  // The status message as the window shows it: trimmed, none for the texts that only say no
  // camera is chosen.
  std::optional<QString> statusText() const;

  CameraCoreFilteredPreviewView* preview() const { return m_preview; }
  QPushButton* startRecordingButton() const { return m_startButton; }
  QPushButton* pauseResumeButton() const { return m_pauseResumeButton; }
  QPushButton* stopButton() const { return m_stopButton; }
  QWidget* noCameraNotice() const { return m_notice; }
  QLabel* filterBadge() const { return m_filterBadge; }
  QLabel* statusLine() const { return m_statusLine; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildPrimary();
  void buildSecondary();
  void refresh();
  void showStage(bool missing, const QString& cameraName);
  void startSessionOnShow();
  void settingChanged(int id);
  void stageResized();
  bool eventFilter(QObject* watched, QEvent* event) override;

  CameraCoreWindowSession& m_session;
  CameraCoreController& m_controller;
  RecordingManager* m_recordingManager;
  CameraCoreDeviceCatalog* m_deviceCatalog = nullptr;
  QWidget* m_stage = nullptr;
  CameraCoreFilteredPreviewView* m_preview = nullptr;
  QLabel* m_cameraLabel = nullptr;
  QLabel* m_filterBadge = nullptr;
  QLabel* m_statusLine = nullptr;
  QWidget* m_notice = nullptr;
  QPushButton* m_startButton = nullptr;
  QPushButton* m_pauseResumeButton = nullptr;
  QPushButton* m_stopButton = nullptr;
  CameraCoreController::State m_lastAnnouncedState;
  QString m_shownCameraName;
  bool m_showsPicture = false;
  bool m_startOffered = true;  // the Start button is drawn red (a camera that can record)
};
