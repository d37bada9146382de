// The Live Filters window as the camera window's Filters button opens it, on a desktop with room
// beside the camera window.
#include "platform/testing/test_registry.h"

#include "camera/controller/camera_core_engine_recorder.h"
#include "camera/engine/camera_core.h"
#include "camera_windows/views/camera_core_window_controller.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/camera_device_registry.h"
#include "platform/testing/test_environment.h"
#include "recording/manager/recording_manager.h"

#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

class CameraLiveFiltersSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // It opens beside the camera window, never over its picture, and says what it is.
  void liveFiltersOpenBesideTheCamera() {
    TestEnvironment::IsolatedHome home;
    CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
    NotificationCenter center;
    RecordingManager manager{center, RecordingManagerEnvironment{}};
    auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(registry),
                                                               CameraCoreEngineRecorder::Environment{});
    CameraCoreWindowController window(CameraCoreWindowRole::primary, nullptr, recorder, &manager);
    window.present();
    QTRY_VERIFY(window.window()->isVisible());
    auto* button = window.window()->findChild<QToolButton*>(QStringLiteral("cameraCoreLiveFiltersButton"));
    QVERIFY(button);
    button->click();
    QWidget* filters = GuideWindowController::windowFor(GuideWindowID::cameraCoreCaptureSettings);
    QVERIFY(filters);
    auto closeFilters = qScopeGuard([] { GuideWindowController::dismiss(GuideWindowID::cameraCoreCaptureSettings); });
    QVERIFY2(!filters->geometry().intersects(window.window()->geometry()),
             qPrintable(QStringLiteral("%1 over %2")
                            .arg(QDebug::toString(filters->geometry()), QDebug::toString(window.window()->geometry()))));
    QCOMPARE(filters->windowTitle(), QStringLiteral("Live Filters"));
    window.window()->close();
  }
};

QUILLORA_TEST_MAIN(CameraLiveFiltersSessionTest)
#include "test_camera_live_filters_session.moc"
