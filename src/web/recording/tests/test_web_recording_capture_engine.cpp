#include "platform/testing/test_registry.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/tests/support/recording_delegate_log.h"
#include "web/recording/web_recording_capture_engine.h"

#include <QtTest>

class WebRecordingCaptureEngineTest : public QObject {
  Q_OBJECT

 private slots:
  void aTabStartIsRefusedByName() {
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    WebRecordingCaptureEngine::installFactory();
    TestScheduler scheduler;
    RecordingDelegateLog delegate;
    MobilityCoreCaptureEngine facade(scheduler);
    facade.setDelegate(&delegate);
    facade.options().useAppCoreEngine = true;  // a tab goes to the web recorder all the same
    facade.start(MobilityCoreCaptureMode::webRecording(QUuid::createUuid()));
    QCOMPARE(delegate.events,
             QStringList{QStringLiteral("fail:Unknown error: The Web Recording engine is not part of this build")});
    QVERIFY(!facade.holdsLock());
  }
};

QUILLORA_TEST_MAIN(WebRecordingCaptureEngineTest)
#include "test_web_recording_capture_engine.moc"
