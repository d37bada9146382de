#include "platform/testing/test_registry.h"
#include "camera/engine/camera_power_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QtTest>

class CameraPowerControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void switchesTheCameraUnlessTheTargetHidesIt_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("switchedOn");
    QTest::newRow("screen, main display") << "sc" << "main" << true;
    QTest::newRow("screen, active display") << "sc" << "active" << false;
    QTest::newRow("appcore, main display") << "appcore" << "main" << true;
  }
  void switchesTheCameraUnlessTheTargetHidesIt() {
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(bool, switchedOn);
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setDisplayMode("multi");
    settings.setRecordingEngine(engine);
    settings.setRecordingTarget(target);
    settings.setCameraEnabled(false);
    settings.setAppCoreCameraEnabled(false);
    CameraPowerController controller(&settings);
    LogCapture log;
    const bool appCore = engine == QLatin1String("appcore");
    if (appCore) controller.setAppCoreCameraEnabled(true, "Menu");
    else controller.setMobilityCoreCameraEnabled(true, "Menu");
    QCOMPARE(appCore ? settings.appCoreCameraEnabled() : settings.cameraEnabled(), switchedOn);
    if (switchedOn) {
      QVERIFY(log.hasLine(appCore ? "📹 CameraPowerController[Menu]: Setting AppCore appCoreCameraEnabled -> true"
                                  : "📹 CameraPowerController[Menu]: Setting MobilityCore cameraEnabled -> true"));
      // The same request again changes nothing.
      if (appCore) controller.setAppCoreCameraEnabled(true, "Menu");
      else controller.setMobilityCoreCameraEnabled(true, "Menu");
      QVERIFY(log.contains("already true (no-op)"));
    }
  }
};

QUILLORA_TEST_MAIN(CameraPowerControllerTest)
#include "test_camera_power_controller.moc"
