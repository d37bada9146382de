#include "platform/testing/test_registry.h"
#include "camera/engine/camera_headless_capture_service.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/sck/pip/camera_pip_compositor_service.h"
#include "recording/engine/sck/pip/camera_pip_frame_order.h"
#include "settings/store/app_settings.h"

#include <QtTest>
#include <cstring>

namespace {

// A flat frame of one BGRA colour.
PixelBuffer compositorFrame(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
  PixelBuffer frame = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = frame.data() + size_t(y) * size_t(frame.bytesPerRow());
    for (int x = 0; x < width; ++x) {
      row[x * 4] = b;
      row[x * 4 + 1] = g;
      row[x * 4 + 2] = r;
      row[x * 4 + 3] = 255;
    }
  }
  return frame;
}

// A camera frame whose left half is blue and right half red (to see the mirroring).
PixelBuffer halvesFrame(int width, int height) {
  PixelBuffer frame = compositorFrame(width, height, 255, 0, 0);
  for (int y = 0; y < height; ++y)
    for (int x = width / 2; x < width; ++x) {
      uint8_t* p = frame.data() + size_t(y) * size_t(frame.bytesPerRow()) + size_t(x) * 4;
      p[0] = 0;
      p[2] = 255;
    }
  return frame;
}

QColor pixelAt(const PixelBuffer& frame, int x, int y) {
  const uint8_t* p = frame.data() + size_t(y) * size_t(frame.bytesPerRow()) + size_t(x) * 4;
  return QColor(p[2], p[1], p[0]);
}

struct CompositorRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  std::unique_ptr<CameraPiPCompositorService> compositor;

  explicit CompositorRig(const QString& preset = QStringLiteral("medium"), double x = 0.95, double y = 0.05) {
    settings.setRecordingEngine("sc");
    settings.setCameraEnabled(true);
    settings.setCameraSizePreset(preset);
    settings.setCameraPiPNormalizedX(x);
    settings.setCameraPiPNormalizedY(y);
    settings.setCameraMirrorEnabled(false);
    compositor = std::make_unique<CameraPiPCompositorService>(settings, center);
  }
  // The refresh the notifications schedule on the main queue.
  void settle() { QCoreApplication::processEvents(); }
};

// A recording's headless camera delivering the synthetic camera's 320×180 frames.
struct DeliveringCamera {
  std::shared_ptr<CameraDevice> camera =
      SyntheticCamera::make({.uniqueID = QStringLiteral("synthetic:A"), .name = QStringLiteral("A"),
                             .formats = {*SyntheticCamera::parseFormat(QStringLiteral("320x180@30"))}});
  CameraHeadlessCaptureService headless{[c = camera] { return std::vector<std::shared_ptr<CameraDevice>>{c}; }};

  DeliveringCamera() {
    MobilityCoreOptions options;
    options.allowHeadlessCameraInjection = true;
    setupHeadlessCamera(headless, options, QStringLiteral("MobilityCore"));
  }
  ~DeliveringCamera() { headless.stop(); }
};

}  // namespace

class CameraPiPCompositorTest : public QObject {
  Q_OBJECT

 private slots:
  void burnsTheCameraIntoItsRoundedRectangle() {
    CompositorRig rig;
    LogCapture log;
    const PixelBuffer screen = compositorFrame(1920, 1080, 0, 200, 0);
    const auto out = rig.compositor->composite(screen, compositorFrame(1280, 720, 255, 0, 0), 1920, 1080);
    QVERIFY(out);
    // (0.95, 0.05) y-up puts the 320×180 picture at (1520, 855) from the top left.
    QCOMPARE(pixelAt(*out, 1520 + 160, 855 + 90), QColor(0, 0, 255));
    QCOMPARE(pixelAt(*out, 1520 + 20, 855 + 1), QColor(0, 0, 255));
    QCOMPARE(pixelAt(*out, 1519, 855 + 90), QColor(0, 200, 0));
    QCOMPARE(pixelAt(*out, 1520 + 160, 854), QColor(0, 200, 0));
    QCOMPARE(pixelAt(*out, 1520 + 160, 1035), QColor(0, 200, 0));
    // The rounded corner leaves the screen showing; the frame's own corners are untouched.
    QCOMPARE(pixelAt(*out, 1520, 855), QColor(0, 200, 0));
    QCOMPARE(pixelAt(*out, 0, 0), QColor(0, 200, 0));
    QCOMPARE(pixelAt(*out, 1919, 1079), QColor(0, 200, 0));
    // The screen frame itself is left as it was.
    QCOMPARE(pixelAt(screen, 1680, 945), QColor(0, 200, 0));
    QVERIFY(log.hasLine("📹 CameraPiPCompositor: Frame 1 - PiP: 320×180, cornerRadius: 13.5px (proportional)"));
    QVERIFY(log.hasLine("📹 CameraPiPCompositor: Created new pixel buffer pool (1920x1080)"));
  }

  void mirrorsLeftToRight() {
    CompositorRig rig;
    rig.settings.setCameraMirrorEnabled(true);
    rig.settle();
    const auto out = rig.compositor->composite(compositorFrame(1920, 1080, 0, 0, 0), halvesFrame(640, 360), 1920, 1080);
    QVERIFY(out);
    QCOMPARE(pixelAt(*out, 1520 + 40, 855 + 90), QColor(255, 0, 0));   // the camera's right half, now left
    QCOMPARE(pixelAt(*out, 1520 + 280, 855 + 90), QColor(0, 0, 255));
  }

  void radiusFollowsThePresetOnOneFrameSize() {
    CompositorRig rig;
    LogCapture log;
    const PixelBuffer screen = compositorFrame(1920, 1080, 0, 0, 0);
    const PixelBuffer camera = compositorFrame(640, 360, 255, 255, 255);
    QVERIFY(rig.compositor->composite(screen, camera, 1920, 1080));
    rig.settings.setCameraSizePreset("extra large");
    rig.settle();
    for (int i = 0; i < 300; ++i) QVERIFY(rig.compositor->composite(screen, camera, 1920, 1080));
    // Frame 1 and frame 301 are logged, none between.
    QCOMPARE(log.count("📹 CameraPiPCompositor: Frame "), 2);
    QVERIFY(log.hasLine("📹 CameraPiPCompositor: Frame 301 - PiP: 640×360, cornerRadius: 27px (proportional)"));
  }

  void extraSmallHasItsOwnRadius() {
    CompositorRig rig(QStringLiteral("extra small"));
    LogCapture log;
    QVERIFY(rig.compositor->composite(compositorFrame(1920, 1080, 0, 0, 0), compositorFrame(64, 36, 9, 9, 9), 1920, 1080));
    QVERIFY(log.hasLine("📹 CameraPiPCompositor: Frame 1 - PiP: 160×90, cornerRadius: 6.75px (proportional)"));
  }

  void theOriginIsAValidPosition() {
    CompositorRig rig(QStringLiteral("medium"), 0, 0);
    const auto out = rig.compositor->composite(compositorFrame(1920, 1080, 0, 0, 0), compositorFrame(64, 36, 255, 0, 0), 1920, 1080);
    QVERIFY(out);
    // Bottom left, y up: the last rows of the frame.
    QCOMPARE(pixelAt(*out, 160, 1080 - 90), QColor(0, 0, 255));
    QCOMPARE(pixelAt(*out, 160, 1080 - 181), QColor(0, 0, 0));
  }

  void aPictureWiderThanTheFrameIsCut() {
    CompositorRig rig;
    const auto out = rig.compositor->composite(compositorFrame(200, 150, 0, 0, 0), compositorFrame(64, 36, 255, 0, 0), 200, 150);
    QVERIFY(out);
    QCOMPARE(out->width(), 200);
  }

  void badCameraFramesGiveNothing() {
    CompositorRig rig;
    QVERIFY(!rig.compositor->composite(compositorFrame(1920, 1080, 0, 0, 0), PixelBuffer(), 1920, 1080));
    QVERIFY(!rig.compositor->composite(compositorFrame(1920, 1080, 0, 0, 0),
                                       PixelBuffer::make(640, 360, PixelBuffer::Format::nv12), 1920, 1080));
  }

  void theCameraSwitchFollowsTheEngine() {
    CompositorRig rig;
    QVERIFY(rig.compositor->isCameraEnabledForCurrentEngine());
    // The engine change is announced only as a configuration change.
    rig.settings.setRecordingEngine("appcore");
    rig.settle();
    QVERIFY(!rig.compositor->isCameraEnabledForCurrentEngine());
    rig.settings.setAppCoreCameraEnabled(true);
    rig.settle();
    QVERIFY(rig.compositor->isCameraEnabledForCurrentEngine());
    rig.settings.setRecordingEngine("cameracore");
    rig.settle();
    QVERIFY(!rig.compositor->isCameraEnabledForCurrentEngine());
    // A recording start refreshes without any notification.
    rig.settings.setRecordingEngine("sc");
    rig.settle();
    rig.settings.setCameraEnabled(false);
    QVERIFY(rig.compositor->isCameraEnabledForCurrentEngine());
    rig.compositor->refreshSettings();
    QVERIFY(!rig.compositor->isCameraEnabledForCurrentEngine());
  }

  void framesLeaveInOrderWithTheCameraBurntIn() {
    CompositorRig rig(QStringLiteral("extra small"), 0.5, 0.5);
    DeliveringCamera camera;
    CameraHeadlessCaptureService& headless = camera.headless;
    QTRY_VERIFY(headless.isDeliveringFrames());

    SerialQueue queue(QStringLiteral("test.sink"));
    auto owner = std::make_shared<int>(0);
    CameraPiPFrameOrder order;
    QMutex mutex;
    std::vector<qint64> times;
    int withCamera = 0;
    const PixelBuffer screen = compositorFrame(640, 360, 0, 0, 0);
    for (int i = 0; i < 60; ++i) {
      // Every third frame skips the camera: the plain ones must not overtake the composites.
      order.submit(i % 3 != 0, screen, MediaTime(i, 600), owner, &queue,
                   [&](const PixelBuffer& frame, MediaTime at) {
                     QMutexLocker locker(&mutex);
                     times.push_back(at.value());
                     if (pixelAt(frame, 320, 180) != QColor(0, 0, 0)) ++withCamera;
                   },
                   *rig.compositor, headless);
    }
    rig.compositor->waitForIdle();
    queue.waitForIdle();
    QMutexLocker locker(&mutex);
    QCOMPARE(int(times.size()), 60);
    for (int i = 0; i < 60; ++i) QCOMPARE(times[size_t(i)], qint64(i));
    QCOMPARE(withCamera, 40);
    QCOMPARE(order.waiting(), 0);
  }

  // A file of one of several displays carries the camera only while the bubble is on its display;
  // a recording of one file carries it wherever the bubble is.
  void theCameraGoesIntoTheFileOfTheBubblesDisplay_data() {
    QTest::addColumn<std::optional<quint32>>("fileDisplay");
    QTest::addColumn<std::optional<quint32>>("bubbleDisplay");
    QTest::addColumn<bool>("carriesCamera");
    QTest::newRow("the bubble's display") << std::optional<quint32>(7) << std::optional<quint32>(7) << true;
    QTest::newRow("another display") << std::optional<quint32>(7) << std::optional<quint32>(8) << false;
    QTest::newRow("one file") << std::optional<quint32>() << std::optional<quint32>(8) << true;
    QTest::newRow("no bubble display known") << std::optional<quint32>(7) << std::optional<quint32>() << true;
  }
  void theCameraGoesIntoTheFileOfTheBubblesDisplay() {
    QFETCH(std::optional<quint32>, fileDisplay);
    QFETCH(std::optional<quint32>, bubbleDisplay);
    QFETCH(bool, carriesCamera);
    CompositorRig rig(QStringLiteral("extra small"), 0.5, 0.5);
    if (bubbleDisplay) rig.compositor->setBubbleDisplay(*bubbleDisplay);
    DeliveringCamera camera;
    QTRY_VERIFY(camera.headless.isDeliveringFrames());

    SerialQueue queue(QStringLiteral("test.sink"));
    auto owner = std::make_shared<int>(0);
    CameraPiPFrameOrder order;
    if (fileDisplay) order.keepInsetToDisplay(*fileDisplay);
    std::atomic<int> withCamera{0};
    const PixelBuffer screen = compositorFrame(640, 360, 0, 0, 0);
    for (int i = 0; i < 10; ++i)
      order.submit(true, screen, MediaTime(i, 600), owner, &queue,
                   [&](const PixelBuffer& frame, MediaTime) {
                     if (pixelAt(frame, 320, 180) != QColor(0, 0, 0)) ++withCamera;
                   },
                   *rig.compositor, camera.headless);
    rig.compositor->waitForIdle();
    queue.waitForIdle();
    QCOMPARE(withCamera.load(), carriesCamera ? 10 : 0);
  }
};

QUILLORA_TEST_MAIN(CameraPiPCompositorTest)
#include "test_camera_pip_compositor.moc"
