#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "recording/engine/primitives/workload_detector.h"
#include "recording/manager/recording_manager.h"

#include <QtTest>

class WorkloadDetectorTest : public QObject {
  Q_OBJECT

 private slots:
  void statesFollowRecordingCameraAndActivation() {
    NotificationCenter center;
    RecordingManager recording(center);
    bool active = true;
    WorkloadDetector detector(recording, center, [&] { return active; });
    detector.startMonitoring();
    QList<WorkloadState> posted;
    center.addObserver(QStringLiteral("WorkloadStateChanged"),
                       [&](const Notification& n) { posted << n.object.value<WorkloadState>(); });
    LogCapture log;

    recording.setCameraCoreWindowVisible(true);
    detector.updateWorkload();  // the camera window alone
    QCOMPARE(posted, QList<WorkloadState>{WorkloadState::light});
    QVERIFY(log.hasLine(QStringLiteral("📊 Workload changed: Idle → Light")));

    recording.setRecording(true);  // "RecordingStateChanged" re-evaluates
    QCOMPARE(detector.currentWorkload(), WorkloadState::heavy);
    QCOMPARE(posted, (QList<WorkloadState>{WorkloadState::light, WorkloadState::heavy}));

    // Nothing changed: nothing posted or logged, but the check time moves.
    const QDateTime before = detector.lastWorkloadCheck();
    log.clear();
    QTest::qWait(5);
    center.post(QStringLiteral("CameraCorePowerChanged"));
    QCOMPARE(posted.size(), 2);
    QVERIFY(log.lines().isEmpty());
    QVERIFY(detector.lastWorkloadCheck() > before);

    // Losing activation outranks everything; regaining it comes back to the recording's state.
    active = false;
    QCOMPARE(detector.updateWorkload(), WorkloadState::backgrounded);
    active = true;
    recording.setCameraCoreWindowVisible(false);
    QCOMPARE(detector.updateWorkload(), WorkloadState::light);
    QCOMPARE(posted.last(), WorkloadState::light);
  }

  void aFirstEvaluationDuringACameraRecordingIsHeavyOnce() {
    NotificationCenter center;
    RecordingManager recording(center);
    recording.setRecording(true);
    recording.setCameraCoreWindowVisible(true);
    WorkloadDetector detector(recording, center, [] { return true; });
    int posts = 0;
    center.addObserver(QStringLiteral("WorkloadStateChanged"), [&](const Notification& n) {
      ++posts;
      QCOMPARE(n.object.value<WorkloadState>(), WorkloadState::heavy);
    });
    QCOMPARE(detector.updateWorkload(), WorkloadState::heavy);
    QCOMPARE(detector.updateWorkload(), WorkloadState::heavy);
    QCOMPARE(posts, 1);
  }
};

QUILLORA_TEST_MAIN(WorkloadDetectorTest)
#include "test_workload_detector.moc"
