#pragma once

enum class CameraCoreResolution;
#include "platform/foundation/notification_center.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class CameraOverlayCaptureService;
class CameraOverlayWindowController;
class QScreen;

// The one owner of the on-screen camera bubble. It decides from the settings whether the bubble
// is wanted, starts the bubble's camera session, presents and releases the window, keeps its
// size, corners and mirroring in step with the settings, and posts "CameraOverlayShown" and
// "CameraOverlayHidden". Main thread, except hideOverlay, which may be called from anywhere.
class CameraOverlayManager : public QObject {
  Q_OBJECT
 public:
  // Asks the system for camera access; `answer` may run on any thread.
  using AccessRequest = std::function<void(std::function<void(bool granted)> answer)>;

  static inline const QString kShownNotification = QStringLiteral("CameraOverlayShown");
  static inline const QString kHiddenNotification = QStringLiteral("CameraOverlayHidden");

  static CameraOverlayManager& shared();
  CameraOverlayManager(AppSettings& settings, NotificationCenter& center,
                       std::unique_ptr<CameraOverlayCaptureService> service, QObject* parent = nullptr);
  ~CameraOverlayManager() override;

  CameraOverlayCaptureService& service() { return *m_service; }
  // Non-null while the bubble window exists.
  CameraOverlayWindowController* windowController() const { return m_windowController.get(); }
  std::optional<quint32> overlayWindowNumber() const { return m_overlayWindowNumber; }
  bool isOverlayVisible() const;
  // Shown and not minimised: only then does the bubble's camera run.
  bool isOverlayOnScreen() const;

  void onSettingsChanged();
  void showOverlay();
  void hideOverlay();
  // Cameras came or went: a shown bubble without a camera takes one that is there now.
  void camerasChanged();

  // The screen the bubble is on (the one holding its centre), or opens on while it is not up: a
  // recording of every display lays the camera into that display's file.
  QScreen* bubbleScreen() const;

  // On X11 every client may use the cameras; a portal or a test installs its own question.
  void setAccessRequest(AccessRequest request) { m_requestAccess = std::move(request); }

  // "CameraFPS" as a base-10 integer with an optional sign; anything else gives 30.
  static int framesPerSecond(const QString& text);

 signals:
  // bubbleScreen may be another now: the bubble was shown, moved or hidden, or screens changed.
  void bubbleScreenChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void bubbleOnScreenChanged();
  // The engines whose recordings lay in the bubble's camera; any other has no bubble.
  enum class BubbleEngine { none, screen, appCore };
  BubbleEngine bubbleEngine() const;
  bool currentEngineCameraEnabled() const;
  // The camera the current engine records as its picture-in-picture: its bubble shows the same.
  QString engineCameraID() const;
  void runShowTask(CameraCoreResolution resolution, int fps, std::optional<QString> preferred, bool justGranted);
  void presentWindow();
  void hideWindow();
  void syncWindow();

  AppSettings& m_settings;
  NotificationCenter& m_center;
  std::unique_ptr<CameraOverlayCaptureService> m_service;
  std::unique_ptr<CameraOverlayWindowController> m_windowController;
  std::optional<quint32> m_overlayWindowNumber;
  QString m_shownCameraID;  // the camera the last show asked for
  bool m_stoppedWhileMinimised = false;
  AccessRequest m_requestAccess;
  NotificationObserverSet m_observers;
};
