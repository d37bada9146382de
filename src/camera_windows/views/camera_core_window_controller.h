#pragma once

#include "recording/camera_control/camera_core_window_handle.h"
#include "camera_windows/camera_core_window_role.h"
#include "camera/engine/camera_core_camera_slot.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class AppSettings;
class CameraCoreController;
class CameraCoreEngineRecorder;
class CameraCoreWindowController;
class CameraCoreWindowSession;
class RecordingManager;

// The frameless camera window. Closing only hides it (the controller decides); it reports its
// moves, resizes and activation to the controller and keeps itself out of captures while shown.
class CameraCoreWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CameraCoreWindow(CameraCoreWindowController& controller);
  static constexpr int kResizeMargin = 4;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Qt::Edges edgesAt(const QPoint& point) const;

  CameraCoreWindowController& m_controller;
  quint32 m_excludedWindowId = 0;
};

// Owns one camera window for the life of the process: builds it with its remembered frame, pins
// it, brings it forward (restarting the camera session when it comes back), announces it, and
// on close hides it and tears the camera down, finalising a running recording first. Main thread.
class CameraCoreWindowController : public QObject, public CameraCoreWindowHandle {
  Q_OBJECT
 public:
  // No controller: a primary window makes its own camera controller. Null recording manager and
  // settings: the shared ones.
  CameraCoreWindowController(CameraCoreWindowRole role, std::shared_ptr<CameraCoreController> cameraCoreController = nullptr,
                             std::shared_ptr<CameraCoreEngineRecorder> recorder = nullptr,
                             RecordingManager* recordingManager = nullptr, AppSettings* settings = nullptr);
  ~CameraCoreWindowController() override;
  // The Camera 2 window of Multi mode: the camera window's camera, placed beside it unless it has
  // a place of its own from before. None when `primary` is no camera window.
  static std::shared_ptr<CameraCoreWindowController> makeSecondary(CameraCoreWindowHandle& primary,
                                                                   RecordingManager* recordingManager = nullptr);

  CameraCoreWindowSession& session() const { return *m_session; }
  CameraCoreWindow* window() const { return m_window.data(); }
  RecordingManager& recordingManager() const { return *m_recordingManager; }
  bool isPerformingCloseTeardown() const { return m_isPerformingCloseTeardown; }

  void setPinned(bool pinned);
  void applyWindowLevel();
  void hideWindow();
  static void announceCameraPowerOff(RecordingManager& recordingManager);
  // The minimum size for the side-panel setting, growing (and saving) a smaller frame.
  void enforceMinimumSize(bool sidePanelLayoutActive);
  // Without a remembered frame: right of `frame` where the window fits on that screen, else left
  // of it, else where it was placed.
  void placeBeside(const QRect& frame);

  // CameraCoreWindowHandle
  CameraCoreController& cameraCoreController() override;
  void present() override;
  bool hasWindow() const override { return !m_window.isNull(); }
  bool isWindowVisible() const override { return m_window && m_window->isVisible(); }
  QRect windowFrame() const override { return m_window ? m_window->geometry() : QRect(); }
  void orderOut() override;
  void performCloseTeardown() override;

  // What the window reports.
  // Shown, hidden, minimised or restored: tells the engine whether this window's camera is on
  // screen (minimised or hidden: its camera goes off; restored: it comes back).
  void windowOnScreenChanged();
  bool isWindowOnScreen() const;
  void windowShouldClose();
  void windowDidBecomeKey();
  void windowFrameChanged();

 private:
  CameraCoreCameraSlot cameraSlot() const;
  // Camera 1 starts for the camera window on screen, with the cameras chosen meanwhile.
  void startCameraForShownWindow();
  void installContentView();
  void observeFinalizingForTeardown();
  // The close's teardown, due once the recording is saved, is dropped when the window is on
  // screen again by then (true): its camera is kept on.
  bool keepsCameraForReopenedWindow();
  void finishTeardown();
  void confirmAndAnnounce();
  void saveFrame();
  static QList<QRectF> screenAreas();

  std::unique_ptr<CameraCoreWindowSession> m_session;
  RecordingManager* m_recordingManager;
  QPointer<CameraCoreWindow> m_window;
  bool m_isPerformingCloseTeardown = false;
  bool m_placedFromStoredFrame = false;
  QMetaObject::Connection m_finalizingObserver;
  QTimer m_frameSaveTimer;
};
