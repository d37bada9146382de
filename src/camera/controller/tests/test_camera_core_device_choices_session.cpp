#include "platform/testing/test_registry.h"
#include "recording/camera_control/camera_core_controller.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera/devices/camera_core_device_catalog.h"
#include "camera/engine/camera_core.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/microphone_source_watcher.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"

#include <QScopeGuard>
#include <QtTest>

namespace {

void plugCamera(CameraDeviceRegistry& registry, const QString& name) {
  SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
  description.formats.push_back(*SyntheticCamera::parseFormat(QStringLiteral("640x480@30")));
  registry.plug(SyntheticCamera::make(description, std::make_shared<SyntheticCamera::Control>()));
}

}  // namespace

// The camera controller's device choices through the CameraCore engine recorder: Camera 2, and
// the stored microphone that goes away.
class CameraCoreDeviceChoicesTest : public QObject {
  Q_OBJECT
  TestEnvironment::IsolatedHome m_home;

 private slots:
  void init() {
    AppSettings::shared().setCameraCoreCameraID(std::nullopt);
    AppSettings::shared().setCameraCoreSecondaryCameraID(std::nullopt);
    AppSettings::shared().setCameraCoreMicrophoneID(std::nullopt);
  }

  void camera2IsStoredAndAppliedUnlessItIsCamera1() {
    CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
    plugCamera(registry, QStringLiteral("A"));
    plugCamera(registry, QStringLiteral("B"));
    AppSettings::shared().setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(registry),
                                                               CameraCoreEngineRecorder::Environment{});
    CameraCoreController controller(recorder);

    // Camera 1 chosen as Camera 2: nothing is stored and the session is not started.
    QSignalSpy changes(&AppSettings::shared(), &AppSettings::settingChanged);
    controller.selectSecondaryCamera(QStringLiteral("synthetic:A"));
    QCOMPARE(changes.count(), 0);
    QVERIFY(!controller.isPrimarySessionRunning());
    QVERIFY(!recorder->core().configuredCameraName());

    // Nothing uses the camera: the choice is stored and the camera stays off.
    controller.selectSecondaryCamera(QStringLiteral("synthetic:B"));
    QCOMPARE(AppSettings::shared().cameraCoreSecondaryCameraID(), std::optional<QString>(QStringLiteral("synthetic:B")));
    QVERIFY(!controller.isPrimarySessionRunning());
    QVERIFY(!recorder->core().isDualCameraActive());
    controller.selectPrimaryCamera(QStringLiteral("synthetic:A"));
    QVERIFY(!controller.isPrimarySessionRunning());

    // In use (the camera window shows it), with no Camera 2 window: Camera 2 stays off.
    recorder->setCameraShown(CameraCoreCameraSlot::primary, true);
    controller.applyConfigurationAndStartSession();
    QVERIFY(controller.isPrimarySessionRunning());
    QVERIFY(!recorder->core().isDualCameraActive());
    // Its window shows it: it joins at once, and leaves with the window.
    recorder->setCameraShown(CameraCoreCameraSlot::secondary, true);
    QVERIFY(recorder->core().isDualCameraActive());
    QTRY_VERIFY(recorder->core().isSecondarySessionRunning());
    recorder->setCameraShown(CameraCoreCameraSlot::secondary, false);
    QVERIFY(!recorder->core().isDualCameraActive());
    recorder->setCameraShown(CameraCoreCameraSlot::secondary, true);
    QVERIFY(recorder->core().isDualCameraActive());
    controller.selectSecondaryCamera(std::nullopt);
    QCOMPARE(AppSettings::shared().cameraCoreSecondaryCameraID(), std::optional<QString>());
    QVERIFY(!recorder->core().isDualCameraActive());
    QCOMPARE(recorder->core().configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    controller.stopSession();
    // Stopped: choices wait again.
    QTRY_VERIFY(!controller.isPrimarySessionRunning());
    controller.selectSecondaryCamera(QStringLiteral("synthetic:B"));
    QVERIFY(!controller.isPrimarySessionRunning());
    QVERIFY(!recorder->core().isDualCameraActive());
  }

  // Camera 1 unplugged while the window shows it: a recording's start (which configures the
  // engine from the settings again) does not switch to the other camera; the window says the
  // camera is disconnected until it comes back, and then shows it again.
  void aLostCameraIsNotSwappedAtStart() {
    CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
    plugCamera(registry, QStringLiteral("A"));
    plugCamera(registry, QStringLiteral("B"));
    AppSettings::shared().setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(registry),
                                                               CameraCoreEngineRecorder::Environment{});
    CameraCoreController controller(recorder);
    recorder->setCameraShown(CameraCoreCameraSlot::primary, true);
    controller.applyConfigurationAndStartSession();
    QVERIFY(controller.isPrimarySessionRunning());
    registry.unplug(QStringLiteral("synthetic:A"));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isPrimarySessionRunning(), 3000);
    // What a Start does first.
    controller.applyConfigurationAndStartSession();
    QVERIFY(!controller.isPrimarySessionRunning());
    QVERIFY(!registry.device(QStringLiteral("synthetic:B"))->isStreaming());
    QTRY_COMPARE(controller.statusMessage(), std::optional<QString>(QStringLiteral("Camera disconnected.")));
    plugCamera(registry, QStringLiteral("A"));
    QTRY_VERIFY_WITH_TIMEOUT(controller.isPrimarySessionRunning(), 2000);
    QCOMPARE(recorder->core().configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    QVERIFY(!registry.device(QStringLiteral("synthetic:B"))->isStreaming());

    // A choice of a camera that is not connected is waited for too, not replaced by B.
    AppSettings::shared().setCameraCoreCameraID(QStringLiteral("synthetic:C"));
    controller.applyConfigurationAndStartSession();
    QTRY_VERIFY(!controller.isPrimarySessionRunning());
    QVERIFY(!registry.device(QStringLiteral("synthetic:A"))->isStreaming());
    QVERIFY(!registry.device(QStringLiteral("synthetic:B"))->isStreaming());
    QTRY_COMPARE(controller.statusMessage(), std::optional<QString>(QStringLiteral("Camera disconnected.")));
    plugCamera(registry, QStringLiteral("C"));
    QTRY_VERIFY_WITH_TIMEOUT(controller.isPrimarySessionRunning(), 2000);
    QCOMPARE(recorder->core().configuredCameraName(), std::optional<QString>(QStringLiteral("C")));
    controller.stopSession();
  }

  // The stored microphone is forgotten when its source leaves the sound server, and only then.
  void aStoredMicrophoneThatGoesAwayIsForgotten() {
    QUILLORA_REQUIRE_SESSION();
    MicrophoneSourceWatcher microphones;
    CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
    CameraCoreEngineRecorder::Environment environment;
    environment.microphones = [&microphones] { return &microphones; };
    auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(registry), environment);
    CameraCoreController controller(recorder);

    QString module;
    QVERIFY(MediaTools::pactl({"load-module", "module-sine-source", "source_name=camera_choice_mic", "frequency=660"},
                              &module));
    auto unload = qScopeGuard([module] { MediaTools::pactl({"unload-module", module}); });
    QTRY_VERIFY(recorder->devices().audioDeviceIDs().contains(QStringLiteral("camera_choice_mic")));
    AppSettings::shared().setCameraCoreMicrophoneID(QStringLiteral("camera_choice_mic"));
    controller.refreshMicrophoneSelection();
    QCOMPARE(AppSettings::shared().cameraCoreMicrophoneID(), std::optional<QString>(QStringLiteral("camera_choice_mic")));

    // Another camera coming changes nothing about it.
    plugCamera(registry, QStringLiteral("C"));
    QTRY_VERIFY(recorder->devices().videoDeviceIDs().contains(QStringLiteral("synthetic:C")));
    QCOMPARE(AppSettings::shared().cameraCoreMicrophoneID(), std::optional<QString>(QStringLiteral("camera_choice_mic")));

    QVERIFY(MediaTools::pactl({"unload-module", module}));
    unload.dismiss();
    QTRY_COMPARE(AppSettings::shared().cameraCoreMicrophoneID(), std::optional<QString>());
  }

  // Without a microphone list to check against, the choice stays.
  void withoutAMicrophoneListTheChoiceStays() {
    CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
    auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(registry),
                                                               CameraCoreEngineRecorder::Environment{});
    CameraCoreController controller(recorder);
    AppSettings::shared().setCameraCoreMicrophoneID(QStringLiteral("somewhere"));
    controller.refreshMicrophoneSelection();
    QCOMPARE(AppSettings::shared().cameraCoreMicrophoneID(), std::optional<QString>(QStringLiteral("somewhere")));
  }
};

QUILLORA_TEST_MAIN(CameraCoreDeviceChoicesTest)
#include "test_camera_core_device_choices_session.moc"
