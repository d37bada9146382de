// Test tool: the camera engine from the command line, over the real device catalogue.
//
//   camera-probe list                 prints "video<TAB>id<TAB>name" and "audio<TAB>id<TAB>name" lines
//   camera-probe run [SECONDS]        configures the engine from the settings, starts the session and
//                                     counts Camera 1's frames over SECONDS of stream time (default 2,
//                                     from the first frame's time stamp); prints
//                                     "dual true|false" and "frames N WxH"; "error: …" and status 1
//                                     when the engine refuses
//   camera-probe watch [SECONDS]      prints "cameras: id,id" now and after every change, for SECONDS
//
// Under the test session the cameras are the synthetic ones of $QUILLORA_SYNTHETIC_CAMERAS.
#include "camera/devices/camera_core_device_catalog.h"
#include "camera/engine/camera_core.h"
#include "camera/model/camera_core_configuration.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

void printLine(const QString& line) {
  std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
  std::fflush(stdout);
}

int list() {
  CameraCoreDeviceCatalog catalog;
  for (const auto& info : catalog.videoDevices())
    printLine(QStringLiteral("video\t%1\t%2").arg(info.uniqueID, info.localizedName));
  for (const auto& info : catalog.audioDevices())
    printLine(QStringLiteral("audio\t%1\t%2").arg(info.uniqueID, info.localizedName));
  return 0;
}

int run(QCoreApplication& app, double seconds) {
  const CameraCoreConfiguration configuration = CameraCoreConfiguration::fromSettings(AppSettings::shared());
  CameraCore core;
  // Counted by the frames' own time stamps, so that a busy machine delaying this process does not
  // shorten the window; runs on the session queue.
  std::atomic<int> frames{0};
  std::atomic<int> width{0}, height{0};
  MediaTime first;
  bool windowDone = false;
  core.onProcessedFrame = [&](CameraCoreCameraSlot slot, const PixelBuffer& frame, MediaTime time) {
    if (slot != CameraCoreCameraSlot::primary || windowDone) return;
    if (!first.isValid()) first = time;
    if ((time - first).seconds() >= seconds) {
      windowDone = true;
      QMetaObject::invokeMethod(&app, [&app] { app.quit(); }, Qt::QueuedConnection);
      return;
    }
    ++frames;
    width = frame.width();
    height = frame.height();
  };
  if (auto failure = core.configure(configuration.audioEnabled, configuration.quality.resolution,
                                    configuration.quality.frameRate, configuration.cameraDeviceID,
                                    configuration.secondaryCameraDeviceID, configuration.microphoneDeviceID,
                                    configuration.quality.codec, configuration.encodingTier)) {
    printLine(QStringLiteral("error: ") + failure->description());
    return 1;
  }
  core.setFilter(configuration.filterID);
  core.setMirror(configuration.mirrored);
  if (auto failure = core.startSession()) {
    printLine(QStringLiteral("error: ") + failure->description());
    return 1;
  }
  printLine(QStringLiteral("dual %1").arg(core.isDualCameraActive() ? QStringLiteral("true") : QStringLiteral("false")));
  QTimer::singleShot(int(seconds * 1000) + 5000, &app, [&] { app.quit(); });
  app.exec();
  core.stopSession();
  core.sessionQueue().sync([] {});
  printLine(QStringLiteral("frames %1 %2x%3").arg(frames.load()).arg(width.load()).arg(height.load()));
  return 0;
}

int watch(QCoreApplication& app, double seconds) {
  CameraCoreDeviceCatalog catalog;
  auto print = [&] { printLine(QStringLiteral("cameras: ") + catalog.videoDeviceIDs().join(QLatin1Char(','))); };
  print();
  QObject::connect(&catalog, &CameraCoreDeviceCatalog::devicesChanged, print);
  QTimer::singleShot(int(seconds * 1000), &app, [&] { app.quit(); });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  const QString command = arguments.value(0);
  const double seconds = arguments.size() > 1 ? arguments.value(1).toDouble() : 2.0;
  if (command == QLatin1String("list")) return list();
  if (command == QLatin1String("run") && seconds > 0) return run(app, seconds);
  if (command == QLatin1String("watch") && seconds > 0) return watch(app, seconds);
  std::fputs("usage: camera-probe list | run [SECONDS] | watch [SECONDS]\n", stderr);
  return 2;
}
