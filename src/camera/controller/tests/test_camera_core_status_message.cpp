#include "platform/testing/test_registry.h"
#include "recording/camera_control/camera_core_controller.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera/engine/camera_core.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"

#include <QtTest>

namespace {

std::shared_ptr<CameraCoreEngineRecorder> statusRecorderOver(CameraDeviceRegistry& registry) {
  auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(registry),
                                                             CameraCoreEngineRecorder::Environment{});
  recorder->setCameraShown(CameraCoreCameraSlot::primary, true);  // as the camera window on screen does
  return recorder;
}

}  // namespace

// The one line the camera window shows, as configuration and session starts succeed or fail.
class CameraCoreStatusMessageTest : public QObject {
  Q_OBJECT
  TestEnvironment::IsolatedHome m_home;

 private slots:
  void noCameraSaysSoAndAWorkingOneClearsIt() {
    CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
    auto recorder = statusRecorderOver(registry);
    CameraCoreController controller(recorder);
    // Nothing configured and no camera: the availability speaks, not the "not configured" error.
    controller.applyConfigurationAndStartSession();
    QTRY_COMPARE(controller.statusMessage(), std::optional<QString>(QStringLiteral("No camera found.")));
    QVERIFY(recorder->lastErrorText().has_value());

    SyntheticCamera::Description description{QStringLiteral("synthetic:A"), QStringLiteral("A"), {}};
    description.formats.push_back(*SyntheticCamera::parseFormat(QStringLiteral("640x480@30")));
    registry.plug(SyntheticCamera::make(description, std::make_shared<SyntheticCamera::Control>()));
    controller.applyConfigurationAndStartSession();
    QTRY_COMPARE(controller.statusMessage(), std::optional<QString>());
    QVERIFY(!recorder->lastErrorText());
    QVERIFY(controller.isPrimarySessionRunning());

    // A runtime failure's own text wins right after the failure.
    recorder->presentStartError(CameraCoreFailure::of(CameraCoreError::notConfigured()));
    QTRY_COMPARE(controller.statusMessage(), std::optional<QString>());  // Camera 1 is available
    controller.stopSession();
  }

  void selectingTheActiveLookWritesNothing() {
    CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
    AppSettings::shared().setCameraCoreFilterID(CameraCoreFilterID::sepia);
    auto recorder = statusRecorderOver(registry);
    CameraCoreController controller(recorder);
    QTRY_COMPARE(controller.activeFilterID(), CameraCoreFilterID::sepia);
    QSignalSpy changes(&AppSettings::shared(), &AppSettings::settingChanged);
    controller.selectFilter(CameraCoreFilterID::sepia);
    QCOMPARE(changes.count(), 0);
    controller.selectFilter(CameraCoreFilterID::warm);
    QCOMPARE(AppSettings::shared().cameraCoreFilterIDCase(), CameraCoreFilterID::warm);
    QCOMPARE(recorder->core().activeFilterID(), CameraCoreFilterID::warm);
  }
};

QUILLORA_TEST_MAIN(CameraCoreStatusMessageTest)
#include "test_camera_core_status_message.moc"
