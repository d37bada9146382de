#include "platform/testing/test_registry.h"
#include "camera/engine/camera_headless_capture_service.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QMutex>
#include <QtTest>
#include <atomic>

namespace {

struct HeadlessRig {
  std::vector<std::shared_ptr<CameraDevice>> devices;
  std::vector<std::shared_ptr<SyntheticCamera::Control>> controls;
  std::shared_ptr<std::atomic<qint64>> now = std::make_shared<std::atomic<qint64>>(5'000'000'000);
  QMutex mutex;  // the device list, read on the service's queue

  void addCamera(const QString& name, const QStringList& formats) {
    SyntheticCamera::Description description;
    description.uniqueID = QStringLiteral("synthetic:") + name;
    description.name = name;
    for (const QString& line : formats) description.formats.push_back(*SyntheticCamera::parseFormat(line));
    auto control = std::make_shared<SyntheticCamera::Control>();
    QMutexLocker lock(&mutex);
    devices.push_back(SyntheticCamera::make(description, control));
    controls.push_back(control);
  }
  std::unique_ptr<CameraHeadlessCaptureService> service() {
    auto list = [this] {
      QMutexLocker lock(&mutex);
      return devices;
    };
    auto clock = [time = now] { return time->load(); };
    return std::make_unique<CameraHeadlessCaptureService>(list, clock);
  }
  void advance(double seconds) { now->fetch_add(qint64(seconds * 1e9)); }
};

MobilityCoreOptions headlessOptions(bool inject, qint64 fps = 30, std::optional<QString> camera = std::nullopt) {
  MobilityCoreOptions options;
  options.allowHeadlessCameraInjection = inject;
  options.cameraFPS = fps;
  options.preferredCameraUniqueID = camera;
  return options;
}

}  // namespace

class CameraHeadlessCaptureServiceTest : public QObject {
  Q_OBJECT

 private slots:
  // A 4:3 camera reaches the recording's 16:9 picture-in-picture cropped at the top and the
  // bottom, as the bubble shows it, never stretched: the middle 640×360 of its 640×480.
  void aCameraOfAnotherShapeIsCroppedToThePictureInPicture() {
    HeadlessRig rig;
    rig.addCamera(QStringLiteral("A"), {QStringLiteral("640x480@30")});
    auto service = rig.service();
    setupHeadlessCamera(*service, headlessOptions(true), QStringLiteral("MobilityCore"));
    QTRY_VERIFY(service->latestFrame().has_value());
    const PixelBuffer frame = *service->latestFrame();
    QCOMPARE(QSize(frame.width(), frame.height()), QSize(640, 360));
    // The synthetic picture's green grows with the row: the crop's first row is the camera's row 60,
    // its last the camera's row 419 (one of two columns may be under the moving bar).
    const auto green = [&frame](int x, int y) { return int(frame.data()[size_t(y) * frame.bytesPerRow() + size_t(x) * 4 + 1]); };
    const auto bar = [&frame](int x, int y) { return frame.data()[size_t(y) * frame.bytesPerRow() + size_t(x) * 4] == 0xff; };
    const int x = bar(0, 0) ? 320 : 0;
    QCOMPARE(green(x, 0), 60 * 255 / 479);
    QCOMPARE(green(x, 359), 419 * 255 / 479);
    QCOMPARE(SyntheticCamera::frameCounter(frame), -1);  // the frame number's row is cropped away
    service->stop();
  }

  void keepsOnlyAFreshFrameByTheMonotonicClock() {
    HeadlessRig rig;
    rig.addCamera(QStringLiteral("A"), {QStringLiteral("640x360@30"), QStringLiteral("1280x720@1-30")});
    auto service = rig.service();
    LogCapture log;
    setupHeadlessCamera(*service, headlessOptions(true), QStringLiteral("MobilityCore"));
    QVERIFY(log.hasLine("📹 MobilityCore: Headless camera started (720p, fps=30)"));
    // The widest format at 1/30 s.
    QCOMPARE(rig.devices[0]->activeFormat()->width, 1280);
    QCOMPARE(rig.devices[0]->activeMinFrameDuration(), MediaTime(1, 30));
    QTRY_VERIFY(service->latestFrame().has_value());
    QCOMPARE(service->latestFrame()->width(), 1280);
    QCOMPARE(service->latestFrame()->height(), 720);
    QVERIFY(service->isDeliveringFrames());

    // Frames stop coming: one second on the frame still counts, but the camera no longer delivers.
    rig.controls[0]->suspended = true;
    QTest::qWait(100);
    rig.advance(1.0);
    QVERIFY(service->latestFrame().has_value());
    QVERIFY(!service->isDeliveringFrames());
    rig.advance(0.1);
    QVERIFY(!service->latestFrame().has_value());

    log.clear();
    service->stop();
    service->stop();
    QVERIFY(log.containsInOrder({"⏹️ CameraHeadless: Stopped and hardware released",
                                 "⚡️ CameraHeadless: Already stopped (fast-path)"}));
    QCOMPARE(rig.devices[0]->consumerCount(), 0);
    QVERIFY(!rig.devices[0]->isStreaming());
  }

  void injectionOffTouchesNoCamera() {
    HeadlessRig rig;
    rig.addCamera(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    auto service = rig.service();
    LogCapture log;
    setupHeadlessCamera(*service, headlessOptions(false), QStringLiteral("AppCore Pipeline"));
    QCOMPARE(log.lines(), QStringList({"📹 AppCore Pipeline: setupHeadlessCamera (allowHeadlessCameraInjection=false)",
                                       "📹 AppCore Pipeline: Skipping headless camera (injection disabled)"}));
    QCOMPARE(rig.controls[0]->streamsStarted.load(), 0);
    QVERIFY(!service->isRunning());
  }

  // Without its camera (none connected, or not the one chosen) the recording says so and waits for
  // it, filming no other camera: once that camera is plugged in it is filmed, as the bubble takes it.
  void aMissingCameraIsWaitedForAndNoOtherFilmed_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("error");
    QTest::newRow("no camera at all") << "" << "No camera is connected.";
    QTest::newRow("the chosen one missing") << "synthetic:B" << "The chosen camera is not connected.";
  }
  void aMissingCameraIsWaitedForAndNoOtherFilmed() {
    QFETCH(QString, chosen);
    QFETCH(QString, error);
    HeadlessRig rig;
    if (!chosen.isEmpty()) rig.addCamera(QStringLiteral("A"), {QStringLiteral("640x360@30")});
    auto service = rig.service();
    LogCapture log;
    setupHeadlessCamera(*service, headlessOptions(true, 60, chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen)),
                        QStringLiteral("MobilityCore"));
    QVERIFY(log.contains("⚠️ MobilityCore: Failed to setup headless camera: " + error));
    QVERIFY(!log.contains("Headless camera started"));
    QVERIFY(!service->videoInput());
    QTest::qWait(1200);
    QVERIFY(!service->latestFrame());
    for (const auto& control : rig.controls) QCOMPARE(control->streamsStarted.load(), 0);

    rig.addCamera(QStringLiteral("B"), {QStringLiteral("640x360@30")});
    QTRY_VERIFY_WITH_TIMEOUT(service->isDeliveringFrames(), 3000);
    QCOMPARE(service->videoInput(), rig.devices.back());
    for (std::size_t i = 0; i + 1 < rig.controls.size(); ++i) QCOMPARE(rig.controls[i]->streamsStarted.load(), 0);
    service->stop();
    QCOMPARE(rig.devices.back()->consumerCount(), 0);
  }

  // The bubble's rule: the chosen camera and no other, the first one when none is chosen.
  void choosesTheChosenCameraOnlyElseTheFirst_data() {
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("preferred B") << "synthetic:B" << "synthetic:B";
    QTest::newRow("unknown id") << "synthetic:gone" << "";
    QTest::newRow("none") << "" << "synthetic:A";
  }
  void choosesTheChosenCameraOnlyElseTheFirst() {
    QFETCH(QString, preferred);
    QFETCH(QString, chosen);
    HeadlessRig rig;
    rig.addCamera(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    rig.addCamera(QStringLiteral("B"), {QStringLiteral("640x480@30")});
    auto service = rig.service();
    const std::optional<PlatformError> error = service->configure(
        CameraCoreResolution::p720, 30, preferred.isEmpty() ? std::nullopt : std::optional<QString>(preferred));
    QCOMPARE(error.has_value(), chosen.isEmpty());
    QCOMPARE(service->videoInput() ? service->videoInput()->uniqueID() : QString(), chosen);
  }

  void aRateTheCameraLacksTakesTheNearestOne() {
    HeadlessRig rig;
    rig.addCamera(QStringLiteral("A"), {QStringLiteral("1920x1080@15-30")});
    auto service = rig.service();
    LogCapture log;
    QVERIFY(!service->configure(CameraCoreResolution::p1080, 60, std::nullopt));
    QCOMPARE(rig.devices[0]->activeMinFrameDuration(), MediaTime(1, 30));
    QVERIFY(log.contains("⚠️ CameraHeadless: 60.0 fps is not offered by 1920x1080"));
  }

  // A camera pulled out mid-recording ages out of the picture-in-picture, and comes back into it
  // once plugged in again.
  void aCameraPulledMidRecordingAgesOutAndComesBack() {
    HeadlessRig rig;
    rig.addCamera(QStringLiteral("A"), {QStringLiteral("640x360@30")});
    auto service = rig.service();
    setupHeadlessCamera(*service, headlessOptions(true), QStringLiteral("MobilityCore"));
    QTRY_VERIFY(service->isDeliveringFrames());
    rig.devices[0]->markDisconnected();
    QTest::qWait(100);
    rig.advance(1.1);
    QVERIFY(!service->latestFrame());
    QVERIFY(!service->isDeliveringFrames());

    // Plugged back in: the recording's picture comes back from the same camera.
    {
      QMutexLocker lock(&rig.mutex);
      rig.devices.clear();
      rig.controls.clear();
    }
    rig.addCamera(QStringLiteral("A"), {QStringLiteral("640x360@30")});
    QTRY_COMPARE_WITH_TIMEOUT(rig.controls[0]->streamsStarted.load(), 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(service->isDeliveringFrames(), 3000);
    QCOMPARE(service->videoInput(), rig.devices[0]);
    QVERIFY(SyntheticCamera::frameCounter(*service->latestFrame()) >= 0);
    service->stop();
  }
};

QUILLORA_TEST_MAIN(CameraHeadlessCaptureServiceTest)
#include "test_camera_headless_capture_service.moc"
