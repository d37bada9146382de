#include "platform/testing/test_registry.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/appcore/mobility_core_app_core_engine.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"
#include "recording/engine/core/tests/support/recording_delegate_log.h"

#include <QtTest>

Q_DECLARE_METATYPE(MobilityCoreCaptureMode)

class MobilityCoreAppCoreEngineTest : public QObject {
  Q_OBJECT

 private slots:
  void theFacadeReportsTheRefusalAndReleasesEverything_data() {
    QTest::addColumn<MobilityCoreCaptureMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("region") << MobilityCoreCaptureMode::region(QRectF(0, 0, 300, 200), 1)
                            << QStringLiteral("AppCore doesn't support region recording - use MobilityCore");
    QTest::newRow("windows") << MobilityCoreCaptureMode::windows({1, 2})
                             << QStringLiteral("AppCore doesn't support multi-window recording - use MobilityCore");
    QTest::newRow("regions") << MobilityCoreCaptureMode::regions({})
                             << QStringLiteral("AppCore doesn't support multi-region recording - use MobilityCore");
    QTest::newRow("window without per-app audio")
        << MobilityCoreCaptureMode::window(5) << QStringLiteral("Window recording is only available with Per-App Audio");
    QTest::newRow("display") << MobilityCoreCaptureMode::currentDisplay()
                             << QStringLiteral("The AppCore engine is not part of this build");
  }
  void theFacadeReportsTheRefusalAndReleasesEverything() {
    QFETCH(MobilityCoreCaptureMode, mode);
    QFETCH(QString, text);
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    MobilityCoreAppCoreEngine::installFactory();
    TestScheduler scheduler;
    RecordingDelegateLog delegate;
    MobilityCoreCaptureEngine facade(scheduler);
    facade.setDelegate(&delegate);
    facade.options().useAppCoreEngine = true;
    bool done = false;
    facade.start(mode, [&] { done = true; });
    QVERIFY(done);
    QCOMPARE(delegate.events, QStringList{QStringLiteral("fail:Unknown error: ") + text});
    QCOMPARE(facade.state(), MobilityCoreState::idle);
    QVERIFY(!facade.currentKind());
    MobilityCoreExclusiveLock fresh(facade.options().exclusiveLockName);
    QVERIFY(fresh.tryLock());
  }
};

QUILLORA_TEST_MAIN(MobilityCoreAppCoreEngineTest)
#include "test_mobility_core_app_core_engine.moc"
