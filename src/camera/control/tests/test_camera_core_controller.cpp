#include "platform/testing/test_registry.h"

#include "camera/control/tests/fake_camera_core_recorder.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QTest>

class CameraCoreControllerTest : public QObject {
  Q_OBJECT
 private slots:
  void aStopCompletesOnceWhicheverComesFirst() {
    TestScheduler scheduler;
    auto recorder = std::make_shared<FakeCameraCoreRecorder>();
    CameraCoreController controller(recorder, &scheduler);
    QStringList results;
    controller.startRecording("CameraCore", [&](const CameraCoreRecordingResult& r) {
      results << (r.succeeded() ? r.file->toLocalFile() : r.errorDescription);
    });
    // A second start while the first is pending is refused.
    controller.startRecording("CameraCore", [&](const CameraCoreRecordingResult& r) { results << r.errorDescription; });
    recorder->starts.takeFirst()(CameraCoreRecordingResult::success(QUrl::fromLocalFile("/tmp/a.mov")));
    scheduler.runPending();
    QCOMPARE(results, (QStringList{"Recording already in progress.", "/tmp/a.mov"}));
    QCOMPARE(controller.state().kind, CameraCoreController::StateCase::recording);

    controller.pauseRecording();
    QVERIFY(controller.isRecordingPaused());
    controller.resumeRecording();
    controller.resumeRecording();  // not paused: nothing
    QCOMPARE(recorder->calls.count("resume"), 1);

    // The watchdog wins; the recorder's late answer is dropped.
    LogCapture log;
    results.clear();
    controller.stopRecording(15.0, [&](const CameraCoreRecordingResult& r) { results << r.errorDescription; });
    QCOMPARE(controller.state().kind, CameraCoreController::StateCase::finalizing);
    scheduler.advance(14999);
    QVERIFY(results.isEmpty());
    scheduler.advance(1);
    QCOMPARE(results, QStringList{"Recording finalize timed out."});
    QVERIFY(log.contains("Finalize watchdog fired."));
    QCOMPARE(controller.state().kind, CameraCoreController::StateCase::idle);
    recorder->stops.takeFirst()(CameraCoreRecordingResult::success(QUrl::fromLocalFile("/tmp/a.mov")));
    scheduler.advance(20000);
    QCOMPARE(results.size(), 1);

    // Not recording: refused at once.
    controller.stopRecording(15.0, [&](const CameraCoreRecordingResult& r) { results << r.errorDescription; });
    QCOMPARE(results.last(), QStringLiteral("No active recording to stop."));
  }
};

QUILLORA_TEST_MAIN(CameraCoreControllerTest)
#include "test_camera_core_controller.moc"
