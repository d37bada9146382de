#pragma once

#include "camera_windows/camera_core_window_role.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AppSettings;
class CameraCoreController;
class CameraCoreEngineRecorder;
class CameraCoreWindowController;

// The observable state of one camera window: its role, whether it is pinned, and the camera
// controller it shows and drives. A primary session given no controller makes its own (the
// application's one), over a new engine recorder, and keeps it for its whole life; a secondary
// session shares the primary one's.
class CameraCoreWindowSession : public QObject {
  Q_OBJECT
 public:
  CameraCoreWindowSession(CameraCoreWindowRole role, std::shared_ptr<CameraCoreController> cameraCoreController = nullptr,
                          std::shared_ptr<CameraCoreEngineRecorder> recorder = nullptr, AppSettings* settings = nullptr,
                          QObject* parent = nullptr);
  ~CameraCoreWindowSession() override;

  CameraCoreWindowRole role() const { return m_role; }
  AppSettings& settings() const { return *m_settings; }
  bool isWindowPinned() const { return m_isWindowPinned; }
  // Only the window controller's setPinned changes it.
  void setWindowPinned(bool pinned);
  CameraCoreController& cameraCoreController() const { return *m_cameraCoreController; }
  std::shared_ptr<CameraCoreController> sharedCameraCoreController() const { return m_cameraCoreController; }
  // The engine behind the controller (its previews and capture status).
  CameraCoreEngineRecorder& recorder() const { return *m_recorder; }
  std::shared_ptr<CameraCoreEngineRecorder> sharedRecorder() const { return m_recorder; }

  CameraCoreWindowController* controller() const { return m_controller.data(); }
  void setController(CameraCoreWindowController* controller);

 signals:
  void pinnedChanged(bool pinned);

 private:
  CameraCoreWindowRole m_role;
  AppSettings* m_settings;
  bool m_isWindowPinned;
  std::shared_ptr<CameraCoreEngineRecorder> m_recorder;
  std::shared_ptr<CameraCoreController> m_cameraCoreController;
  QPointer<CameraCoreWindowController> m_controller;
};
