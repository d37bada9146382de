#include "platform/testing/test_registry.h"

#include "recording/camera_control/tests/fake_camera_core_recorder.h"
#include "platform/foundation/notification_center.h"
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

  // Over a recorder with its own state the controller only mirrors: state, pause flag (false
  // whenever the state leaves recording), log line, errors; the recorder's watchdog decides.
  void aReportingRecorderIsMirrored() {
    TestScheduler scheduler;
    auto recorder = std::make_shared<ReportingCameraCoreRecorder>();
    auto controller = std::make_unique<CameraCoreController>(recorder, &scheduler);
    using Case = CameraCoreRecorderCallbacks::StateCase;
    QStringList results;
    auto note = [&](const CameraCoreRecordingResult& r) { results << (r.succeeded() ? r.file->toLocalFile() : r.errorDescription); };
    controller->startRecording("CameraCore", note);
    recorder->callbacks.stateChanged(Case::recording, QUrl::fromLocalFile("/v/a.mov"), {});
    recorder->starts.takeFirst()(CameraCoreRecordingResult::success(QUrl::fromLocalFile("/v/a.mov")));
    scheduler.runPending();
    QCOMPARE(controller->state().text(), QStringLiteral("recording(/v/a.mov)"));

    QList<QVariant> pauseNotes;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        "CameraCoreRecordingPausedChanged", [&](const Notification& n) { pauseNotes << n.object; });
    controller->pauseRecording();
    QCOMPARE(recorder->calls, QStringList{"pause"});
    QVERIFY(!controller->isRecordingPaused());  // until the recorder says so
    recorder->callbacks.pausedChanged(true);
    recorder->callbacks.logLine("⏸️ CameraCore: Recording paused");
    scheduler.runPending();
    QVERIFY(controller->isRecordingPaused());
    QCOMPARE(controller->lastLogLine(), QStringLiteral("⏸️ CameraCore: Recording paused"));

    controller->stopRecording(15.0, note);
    QCOMPARE(recorder->stopTimeouts, QList<double>{15.0});
    recorder->callbacks.stateChanged(Case::finalizing, {}, {});
    scheduler.runPending();
    QCOMPARE(controller->state().kind, CameraCoreController::StateCase::finalizing);
    QVERIFY(!controller->isRecordingPaused());
    scheduler.advance(60000);  // no watchdog of the controller's own
    QCOMPARE(results, QStringList{"/v/a.mov"});
    recorder->stops.takeFirst()(CameraCoreRecordingResult::failure("Recording finalize timed out."));
    recorder->callbacks.stateChanged(Case::idle, {}, {});
    scheduler.runPending();
    QCOMPARE(results.last(), QStringLiteral("Recording finalize timed out."));
    QCOMPARE(controller->lastErrorText(), QStringLiteral("Recording finalize timed out."));
    QCOMPARE(controller->state().kind, CameraCoreController::StateCase::idle);

    // The pause notification goes out even when the controller is gone.
    recorder->callbacks.pausedChanged(false);
    controller.reset();
    scheduler.runPending();
    QCOMPARE(pauseNotes, (QList<QVariant>{true, false}));
    NotificationCenter::defaultCenter().removeObserver(token);
  }
};

QUILLORA_TEST_MAIN(CameraCoreControllerTest)
#include "test_camera_core_controller.moc"
