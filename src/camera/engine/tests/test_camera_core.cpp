#include "platform/testing/test_registry.h"
#include "camera/engine/camera_core.h"
#include "camera/pipeline/camera_core_preview_presenting.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"

#include <QtTest>

#include <atomic>

namespace {

// A registry of synthetic cameras only, plugged in by the test.
struct CameraRig {
  CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
  std::map<QString, std::shared_ptr<SyntheticCamera::Control>> controls;

  std::shared_ptr<CameraDevice> plug(const QString& name, const QStringList& formats) {
    SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
    for (const QString& text : formats) description.formats.push_back(*SyntheticCamera::parseFormat(text));
    auto control = std::make_shared<SyntheticCamera::Control>();
    controls[name] = control;
    auto device = SyntheticCamera::make(description, control);
    registry.plug(device);
    return device;
  }
};

// Camera 1's processed frames as the engine hands them on.
struct FrameCounter {
  std::atomic<int> primary{0};
  std::atomic<int> secondary{0};
  std::atomic<int> width{0};
  std::atomic<int> height{0};
  std::atomic<qint64> lastCounter{-2};

  void attach(CameraCore& core) {
    core.onProcessedFrame = [this](CameraCoreCameraSlot slot, const PixelBuffer& frame, MediaTime) {
      if (slot == CameraCoreCameraSlot::secondary) {
        ++secondary;
        return;
      }
      ++primary;
      width = frame.width();
      height = frame.height();
      lastCounter = SyntheticCamera::frameCounter(frame);
    };
  }
};

CameraCoreOutcome configureCore(CameraCore& core, std::optional<QString> camera1, std::optional<QString> camera2 = {},
                                CameraCoreResolution resolution = CameraCoreResolution::p720,
                                CameraCoreFrameRate rate = CameraCoreFrameRate::fps30) {
  return core.configure(true, resolution, rate, camera1, camera2, std::nullopt, CameraCoreCodec::h264,
                        CameraCoreEncodingTier::medium);
}

// A preview consumer that counts what reaches it, and on which thread.
class CountingPreviewPresenter final : public QObject, public CameraCorePreviewPresenting {
 public:
  void presentPreviewImage(const QImage& image) override {
    if (QThread::currentThread() != qApp->thread()) offMainThread = true;
    ++images;
    lastSize = image.size();
  }
  int images = 0;
  bool offMainThread = false;
  QSize lastSize;
};

const QString kA = QStringLiteral("synthetic:A");
const QString kB = QStringLiteral("synthetic:B");

}  // namespace

class CameraCoreTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutACameraNothingStarts() {
    CameraRig rig;
    CameraCore core(rig.registry);
    auto failure = core.startSession();
    QVERIFY(failure && failure->is(CameraCoreError::Kind::notConfigured));

    failure = configureCore(core, std::nullopt);
    QVERIFY(failure && failure->is(CameraCoreError::Kind::notConfigured));
    QCOMPARE(failure->description(),
             QStringLiteral("No camera available. Connect a camera or choose one in the camera settings."));
    QCOMPARE(core.captureStatusSnapshot().primaryAvailability, CameraCoreDeviceAvailability::noneFound);

    failure = configureCore(core, kA);
    QVERIFY(failure && failure->is(CameraCoreError::Kind::noCameraDevice));
    QCOMPARE(failure->description(),
             QStringLiteral("Selected camera is unavailable. Connect a camera or choose one in the camera settings."));
    QCOMPARE(core.captureStatusSnapshot().primaryAvailability, CameraCoreDeviceAvailability::disconnected);
    QVERIFY(core.startSession());  // still not configured
  }

  // Camera 1 is the user's choice when connected (not merely the first camera), else the first.
  void cameraOneFollowsTheChoice() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    rig.plug(QStringLiteral("B"), {QStringLiteral("1280x720@30")});
    CameraCore core(rig.registry);
    LogCapture log;
    QVERIFY(!configureCore(core, kB));
    QVERIFY(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 1: B")));
    QCOMPARE(core.configuredCameraName(), std::optional<QString>(QStringLiteral("B")));

    CameraCore other(rig.registry);
    QVERIFY(!configureCore(other, QStringLiteral("synthetic:gone")));
    QCOMPARE(other.configuredCameraName(), std::optional<QString>(QStringLiteral("A")));

    // Choosing another camera while idle rebuilds; changing only the quality does not.
    log.clear();
    QVERIFY(!configureCore(core, kA));
    QVERIFY(log.hasLine(QStringLiteral("CameraCore: Rebuilding session graph (camera or full reset).")));
    QCOMPARE(core.configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    log.clear();
    QVERIFY(!configureCore(core, kA, std::nullopt, CameraCoreResolution::p1080));
    QVERIFY(!log.contains(QStringLiteral("Rebuilding")));
    QVERIFY(log.hasLine(QStringLiteral("🎬 CameraCore: Configured A @ 1080p 30.0fps")));
  }

  void sessionsDeliverFramesAtTheNegotiatedSize() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    CameraCore core(rig.registry);
    FrameCounter frames;
    frames.attach(core);
    LogCapture log;
    QVERIFY(!configureCore(core, std::nullopt));
    QVERIFY(!core.startSession());
    QVERIFY(log.containsInOrder({QStringLiteral("📹 CameraCore: Using Camera 1: A"),
                                 QStringLiteral("Configured Camera 1 capture graph (A)."),
                                 QStringLiteral("Configured capture session graph (Camera 1 + MCMicCapture)."),
                                 QStringLiteral("Camera 1 session startRunning()")}));
    QVERIFY(core.isSessionRunning());
    QTRY_VERIFY_WITH_TIMEOUT(frames.primary >= 10, 10000);
    QCOMPARE(frames.width.load(), 1280);
    QCOMPARE(frames.height.load(), 720);
    QCOMPARE(core.lastOverlayVideoFrameSize(), QSize(1280, 720));
    // Mirrored by default: the counter row reads backwards; unmirrored it reads again.
    QCOMPARE(frames.lastCounter.load(), qint64(-1));
    core.setMirror(false);
    QTRY_VERIFY_WITH_TIMEOUT(frames.lastCounter >= 0, 2000);
    // Starting again only checks; stopping stops.
    log.clear();
    QVERIFY(!core.startSession());
    QVERIFY(!log.contains(QStringLiteral("startRunning")));
    core.stopSession();
    QVERIFY(!core.isSessionRunning());
    QVERIFY(log.hasLine(QStringLiteral("Camera 1 session stopRunning()")));
    QCOMPARE(core.captureStatusSnapshot().primaryAvailability, CameraCoreDeviceAvailability::available);
  }

  void cameraTwoRunsBesideCameraOne() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    rig.plug(QStringLiteral("B"), {QStringLiteral("1920x1080@30")});
    CameraCore core(rig.registry);
    FrameCounter frames;
    frames.attach(core);

    // The same camera twice is one camera.
    QVERIFY(!configureCore(core, kB, kB));
    QVERIFY(!core.isDualCameraActive());
    QCOMPARE(core.captureStatusSnapshot().secondaryAvailability, CameraCoreDeviceAvailability::available);

    LogCapture log;
    QVERIFY(!configureCore(core, kB, kA));
    QVERIFY(core.isDualCameraActive());
    QVERIFY(!core.startSession());
    QVERIFY(core.isSecondarySessionRunning());
    QTRY_VERIFY_WITH_TIMEOUT(frames.primary >= 5 && frames.secondary >= 5, 10000);
    QVERIFY(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 2: A")));

    // A Camera 2 that is not connected leaves Camera 1 running and the configuration successful.
    QVERIFY(!configureCore(core, kB, QStringLiteral("synthetic:gone")));
    QVERIFY(!core.isDualCameraActive());
    QVERIFY(core.isSessionRunning());
    core.stopSession();
  }

  void refusedAndBusyCameras() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    CameraCore core(rig.registry);
    rig.controls[QStringLiteral("A")]->accessDenied = true;
    auto failure = configureCore(core, kA);
    QVERIFY(failure);
    QCOMPARE(failure->description(), QStringLiteral("Camera permission denied."));
    auto snapshot = core.captureStatusSnapshot();
    QCOMPARE(snapshot.cameraAuthorization, CameraCoreMediaAuthorization::denied);
    QCOMPARE(snapshot.primaryAvailability, CameraCoreDeviceAvailability::permissionDenied);
    QCOMPARE(snapshot.primaryStatusText(), std::optional<QString>(QStringLiteral("Camera permission denied.")));
    bool granted = true;
    bool answered = false;
    CameraCore::requestAccess(CameraCoreMediaType::video, [&](bool value) {
      granted = value;
      answered = true;
    });
    QTRY_VERIFY(answered);
    QVERIFY(!granted);

    rig.controls[QStringLiteral("A")]->accessDenied = false;
    rig.controls[QStringLiteral("A")]->busy = true;
    QVERIFY(!configureCore(core, kA));
    QCOMPARE(core.captureStatusSnapshot().cameraAuthorization, CameraCoreMediaAuthorization::authorized);
    LogCapture log;
    QVERIFY(!core.startSession());
    QVERIFY(!core.isSessionRunning());
    QVERIFY(log.hasLine(QStringLiteral("⚠️ CameraCore: Camera 1 session could not start: Camera is in use by another app.")));
  }

  void previewConsumersAttachAndDetach() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("640x480@30")});
    CameraCore core(rig.registry);
    LogCapture log;
    CountingPreviewPresenter presenter;
    core.attachPreview(&presenter);
    QVERIFY(log.hasLine(QStringLiteral("Registered filtered preview consumer (Camera 1).")));
    // Something that shows no previews is refused and the registered one stays.
    QObject plain;
    core.attachPreview(&plain);
    QVERIFY(log.hasLine(QStringLiteral("attachPreview: view must conform to CameraCorePreviewPresenting")));
    QVERIFY(core.hasPreviewPresenter(CameraCoreCameraSlot::primary));
    QVERIFY(!configureCore(core, std::nullopt));
    QVERIFY(!core.startSession());
    QTRY_VERIFY_WITH_TIMEOUT(presenter.images >= 3, 10000);
    QVERIFY(!presenter.offMainThread);
    QCOMPARE(presenter.lastSize, QSize(640, 480));
    // Detaching another view changes nothing and says nothing.
    log.clear();
    core.detachPreview(&plain);
    QVERIFY(!log.contains(QStringLiteral("Detached")));
    QVERIFY(core.hasPreviewPresenter(CameraCoreCameraSlot::primary));
    core.detachPreview(&presenter);
    QVERIFY(log.hasLine(QStringLiteral("Detached filtered preview consumer (Camera 1).")));
    QVERIFY(!core.hasPreviewPresenter(CameraCoreCameraSlot::primary));
    QCoreApplication::processEvents();
    const int shown = presenter.images;
    QTest::qWait(200);
    QCOMPARE(presenter.images, shown);
    core.stopSession();
  }

  void filterChangesAreLoggedAndReported() {
    CameraRig rig;
    CameraCore core(rig.registry);
    std::optional<CameraCoreFilterID> reported;
    core.onFilterChange = [&](CameraCoreFilterID filter) {
      QCOMPARE(QThread::currentThread(), qApp->thread());
      reported = filter;
    };
    LogCapture log;
    core.setFilter(CameraCoreFilterID::highContrast);
    QCOMPARE(core.activeFilterID(), CameraCoreFilterID::highContrast);
    QVERIFY(log.hasLine(QStringLiteral("Filter set to highContrast")));
    QTRY_COMPARE(reported, std::optional<CameraCoreFilterID>(CameraCoreFilterID::highContrast));
  }

  // A camera plugged in is reported and listed, never switched to; one already known is not
  // announced again when another leaves.
  void devicesComingAndGoingAreReported() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    CameraCore core(rig.registry);
    std::atomic<int> changes{0};
    core.onDeviceAvailabilityChange = [&] { ++changes; };
    QVERIFY(!configureCore(core, kA));
    QVERIFY(!core.startSession());
    LogCapture log;
    rig.plug(QStringLiteral("B"), {QStringLiteral("1280x720@30")});
    QTRY_COMPARE(changes.load(), 1);
    QVERIFY(log.hasLine(QStringLiteral("Camera connected (list only, no auto-activate): B")));
    QCOMPARE(core.configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    QVERIFY(!core.isSecondarySessionRunning());

    rig.plug(QStringLiteral("C"), {QStringLiteral("1280x720@30")});
    QTRY_COMPARE(changes.load(), 2);
    rig.registry.unplug(QStringLiteral("synthetic:C"));
    QTRY_COMPARE(changes.load(), 3);
    const auto connected = [&log](const QString& name) {
      return log.lines().count(QStringLiteral("Camera connected (list only, no auto-activate): ") + name);
    };
    QCOMPARE(connected(QStringLiteral("B")), 1);
    QCOMPARE(connected(QStringLiteral("C")), 1);
    QCOMPARE(core.configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    core.stopSession();
  }

  // A busy camera is tried again only while something uses it: freed while the session is
  // wanted it starts; freed after the session was stopped it stays off.
  void aBusyCameraIsRetriedOnlyWhileTheSessionIsWanted_data() {
    QTest::addColumn<bool>("stopFirst");
    QTest::newRow("session still wanted") << false;
    QTest::newRow("session stopped") << true;
  }
  void aBusyCameraIsRetriedOnlyWhileTheSessionIsWanted() {
    QFETCH(bool, stopFirst);
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("640x480@30")});
    const auto control = rig.controls[QStringLiteral("A")];
    CameraCore core(rig.registry);
    QVERIFY(!configureCore(core, kA));
    control->busy = true;
    QVERIFY(!core.startSession());
    QVERIFY(!core.isSessionRunning());
    QCOMPARE(core.state().kind, CameraCore::State::Case::interrupted);
    if (stopFirst) {
      core.stopSession();
      QCOMPARE(core.state().kind, CameraCore::State::Case::idle);
    }
    const int started = control->streamsStarted;
    control->busy = false;
    if (!stopFirst) {
      QTRY_VERIFY_WITH_TIMEOUT(core.isSessionRunning(), 3000);
      QCOMPARE(core.state().kind, CameraCore::State::Case::idle);
      core.stopSession();
      return;
    }
    QTest::qWait(3000);
    QVERIFY(!core.isSessionRunning());
    QCOMPARE(control->streamsStarted.load(), started);
  }

  // A camera without the chosen size streams its own default; configuring it again (as every
  // recording's start does) leaves its stream alone instead of restarting it.
  void aCameraWithoutTheChosenSizeIsNotRestartedByAConfiguration() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("640x480@30")});
    const auto control = rig.controls[QStringLiteral("A")];
    CameraCore core(rig.registry);
    QVERIFY(!configureCore(core, kA));
    QVERIFY(!core.startSession());
    QCOMPARE(control->streamsStarted.load(), 1);
    for (int i = 0; i < 3; ++i) QVERIFY(!configureCore(core, kA));
    QCOMPARE(control->streamsStarted.load(), 1);
    core.stopSession();
  }

  // Camera 1 held by another program, and the user chooses another camera: the session is built
  // again with it at once, and the busy camera is not tried again (not even once it is free).
  void aChoiceWhileTheCameraIsBusyTakesTheNewCamera() {
    CameraRig rig;
    rig.plug(QStringLiteral("D"), {QStringLiteral("640x480@30")});
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    const auto busy = rig.controls[QStringLiteral("D")];
    busy->busy = true;
    CameraCore core(rig.registry);
    FrameCounter frames;
    frames.attach(core);
    QVERIFY(!configureCore(core, QStringLiteral("synthetic:D")));
    QVERIFY(!core.startSession());
    QCOMPARE(core.state().kind, CameraCore::State::Case::interrupted);
    QCOMPARE(core.captureStatusSnapshot().primaryAvailability, CameraCoreDeviceAvailability::inUse);

    LogCapture log;
    QVERIFY(!configureCore(core, kA));
    QVERIFY(!core.startSession());
    QVERIFY2(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 1: A")), qPrintable(log.lines().join('\n')));
    QCOMPARE(core.configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    QCOMPARE(core.state().kind, CameraCore::State::Case::idle);
    QVERIFY(core.isSessionRunning());
    QTRY_VERIFY_WITH_TIMEOUT(frames.primary >= 3 && frames.width == 1280, 3000);
    QCOMPARE(core.captureStatusSnapshot().primaryAvailability, CameraCoreDeviceAvailability::available);
    const int tries = busy->streamsStarted;
    busy->busy = false;
    QTest::qWait(2500);
    QCOMPARE(busy->streamsStarted.load(), tries);
    QCOMPARE(core.configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    core.stopSession();
  }

  // Both cameras held by another program, then Camera 2 let go (its window off screen) while
  // Camera 1 still waits: Camera 2 is not started once it is free, only Camera 1 is.
  void aCamera2LeftWhileCamera1IsBusyIsNotStartedOnceFree() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    rig.plug(QStringLiteral("B"), {QStringLiteral("640x480@30")});
    for (const auto& [name, control] : rig.controls) control->busy = true;
    CameraCore core(rig.registry);
    QVERIFY(!configureCore(core, kA, kB));
    QVERIFY(!core.startSession());
    QCOMPARE(core.state().kind, CameraCore::State::Case::interrupted);
    QVERIFY(!configureCore(core, kA));
    const int tries = rig.controls[QStringLiteral("B")]->streamsStarted;
    for (const auto& [name, control] : rig.controls) control->busy = false;
    QTRY_VERIFY_WITH_TIMEOUT(core.isSessionRunning(), 3000);
    QTest::qWait(1500);
    QCOMPARE(rig.controls[QStringLiteral("B")]->streamsStarted.load(), tries);
    QVERIFY(!core.isSecondarySessionRunning());
    core.stopSession();
  }

  // Camera 2 chosen while it is not plugged in: Camera 1 streams alone, and Camera 2 streams
  // beside it once it is plugged in.
  void aCamera2ChosenWhileMissingStreamsOnceItComes() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    CameraCore core(rig.registry);
    QVERIFY(!configureCore(core, kA, kB));
    QVERIFY(!core.startSession());
    QTRY_VERIFY_WITH_TIMEOUT(core.isSessionRunning(), 3000);
    QVERIFY(!core.isSecondarySessionRunning());
    rig.plug(QStringLiteral("B"), {QStringLiteral("640x480@30")});
    QTRY_VERIFY_WITH_TIMEOUT(core.isSecondarySessionRunning(), 3000);
    QVERIFY(core.isSessionRunning());
    core.stopSession();
  }

  // Camera 1 unplugged while it shows: no other camera is switched on in its place (the status
  // says it is disconnected), and the same camera comes back when it is plugged in again.
  void aLostCameraIsWaitedForNotReplaced() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    rig.plug(QStringLiteral("B"), {QStringLiteral("640x480@30")});
    CameraCore core(rig.registry);
    FrameCounter frames;
    frames.attach(core);
    QVERIFY(!configureCore(core, kA));
    QVERIFY(!core.startSession());
    QTRY_VERIFY_WITH_TIMEOUT(frames.primary >= 3, 3000);
    rig.registry.unplug(kA);
    QTRY_VERIFY_WITH_TIMEOUT(!core.configuredCameraName(), 3000);
    QTest::qWait(500);
    QVERIFY(!core.isSessionRunning());
    QCOMPARE(rig.controls[QStringLiteral("B")]->streamsStarted.load(), 0);
    QCOMPARE(core.captureStatusSnapshot().primaryAvailability, CameraCoreDeviceAvailability::disconnected);
    QCOMPARE(core.lostCameraID(), std::optional<QString>(kA));

    rig.plug(QStringLiteral("A"), {QStringLiteral("1280x720@30")});
    QTRY_VERIFY_WITH_TIMEOUT(core.isSessionRunning(), 2000);
    QCOMPARE(core.configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    QVERIFY(!core.lostCameraID());
    QCOMPARE(rig.controls[QStringLiteral("B")]->streamsStarted.load(), 0);
    core.stopSession();
  }

  // A window opened while its chosen camera is not connected films it once it is plugged in,
  // although the engine never had that camera (no configuration ever succeeded).
  void aCameraMissingFromTheStartIsTakenWhenItComes() {
    CameraRig rig;
    rig.plug(QStringLiteral("B"), {QStringLiteral("640x480@30")});
    CameraCore core(rig.registry);
    core.waitForCamera(kA);  // what the window's recorder asks of a chosen camera not connected
    QVERIFY(configureCore(core, kA));
    QVERIFY(core.startSession());
    QTest::qWait(200);
    QVERIFY(!core.isSessionRunning());
    rig.plug(QStringLiteral("A"), {QStringLiteral("640x480@30")});
    QTRY_VERIFY_WITH_TIMEOUT(core.isSessionRunning(), 2000);
    QCOMPARE(core.configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    QCOMPARE(rig.controls[QStringLiteral("B")]->streamsStarted.load(), 0);
    core.stopSession();
  }

  // A window whose only camera was unplugged shows it again when it is plugged back in: the
  // session restarts and frames flow, instead of the last picture staying on screen.
  void aCameraPluggedBackInRestartsTheSession() {
    CameraRig rig;
    rig.plug(QStringLiteral("A"), {QStringLiteral("640x480@30")});
    CameraCore core(rig.registry);
    FrameCounter frames;
    frames.attach(core);
    QVERIFY(!configureCore(core, kA));
    QVERIFY(!core.startSession());
    QTRY_VERIFY_WITH_TIMEOUT(frames.primary >= 3, 3000);
    rig.registry.unplug(kA);
    QTRY_VERIFY_WITH_TIMEOUT(!core.isSessionRunning(), 3000);
    QTRY_VERIFY(!core.configuredCameraName());
    rig.plug(QStringLiteral("A"), {QStringLiteral("640x480@30")});
    QTRY_VERIFY_WITH_TIMEOUT(core.isSessionRunning(), 3000);
    const int before = frames.primary;
    QTRY_VERIFY_WITH_TIMEOUT(frames.primary >= before + 3, 3000);
    core.stopSession();

    // Held by another program when it was pulled out, then free and plugged in again: it streams.
    QVERIFY(!core.startSession());
    QTRY_VERIFY_WITH_TIMEOUT(core.isSessionRunning(), 3000);
    core.stopSession();
    rig.controls[QStringLiteral("A")]->busy = true;
    QVERIFY(!core.startSession());
    QCOMPARE(core.state().kind, CameraCore::State::Case::interrupted);
    rig.registry.unplug(kA);
    QTRY_VERIFY(!core.configuredCameraName());
    rig.controls[QStringLiteral("A")]->busy = false;
    rig.registry.plug(SyntheticCamera::make({kA, QStringLiteral("A"), {*SyntheticCamera::parseFormat(QStringLiteral("640x480@30"))}},
                                            rig.controls[QStringLiteral("A")]));
    QTRY_VERIFY_WITH_TIMEOUT(core.isSessionRunning(), 3000);
    core.stopSession();

    // Nobody uses the camera: plugging it in again starts nothing.
    rig.registry.unplug(kA);
    QTRY_VERIFY(!core.configuredCameraName());
    rig.plug(QStringLiteral("A"), {QStringLiteral("640x480@30")});
    QTest::qWait(500);
    QVERIFY(!core.isSessionRunning());
    QCOMPARE(rig.controls[QStringLiteral("A")]->streamsStarted.load(), 0);
  }
};

QUILLORA_TEST_MAIN(CameraCoreTest)
#include "test_camera_core.moc"
