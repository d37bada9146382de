#pragma once

// What the camera session tests start the application with: the synthetic camera "A"
// (1280×720 at 30 frames per second) or none, the test session switch, and settings stored
// before the application reads them. Keep it alive while the application runs: the camera
// folder goes with it.
#include "platform/foundation/user_defaults.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

class CameraAppSeed {
 public:
  // False when the camera or the settings could not be written.
  // `moreCameras`: further synthetic cameras, by name, with their format line ("640x480@30").
  bool seed(const QVariantMap& settings, bool cameraConnected = true, const QMap<QString, QByteArray>& moreCameras = {}) {
    if (cameraConnected) {
      QFile camera(m_cameras.filePath(QStringLiteral("A.camera")));
      if (!camera.open(QIODevice::WriteOnly) || camera.write("1280x720@30\n") < 0) return false;
    }
    for (auto more = moreCameras.begin(); more != moreCameras.end(); ++more) {
      QFile camera(m_cameras.filePath(more.key() + QStringLiteral(".camera")));
      if (!camera.open(QIODevice::WriteOnly) || camera.write(more.value() + "\n") < 0) return false;
    }
    qputenv("QUILLORA_TEST_SESSION", "1");
    qputenv("QUILLORA_SYNTHETIC_CAMERAS", m_cameras.path().toUtf8());
    UserDefaults defaults(QStringLiteral("com.orbitalquarry.Quillora"),
                          qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
    for (auto value = settings.begin(); value != settings.end(); ++value)
      if (!defaults.set(value.key(), value.value())) return false;
    return defaults.synchronize();
  }

 private:
  QTemporaryDir m_cameras;
};
