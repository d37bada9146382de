#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppSettings;
class CameraDeviceRegistry;

// Tells when the camera used without a connected choice changes. Linux has no system-wide
// preferred camera: it is the stored Camera 1 ("CameraCoreCameraID") when connected, else the
// first camera; so the observer follows the camera list and that setting. Main thread.
class CameraCoreSystemPreferredCameraObserver : public QObject {
  Q_OBJECT
 public:
  CameraCoreSystemPreferredCameraObserver(AppSettings& settings, CameraDeviceRegistry& cameras,
                                          QObject* parent = nullptr);
  // Over the application's settings and cameras.
  explicit CameraCoreSystemPreferredCameraObserver(QObject* parent = nullptr);

  std::function<void()> onChange;
  const QString keyPath = QStringLiteral("systemPreferredCamera");

  std::optional<QString> preferredCameraID() const { return m_current; }

 private:
  std::optional<QString> compute() const;
  void reevaluate();

  AppSettings& m_settings;
  CameraDeviceRegistry& m_cameras;
  std::optional<QString> m_current;
};
