#include "platform/testing/test_registry.h"
#include "diagnostics/capture_run.h"
#include "diagnostics/capture_run_history_reset_service.h"
#include "diagnostics/capture_run_journal.h"
#include "diagnostics/capture_run_live_state_listener.h"
#include "diagnostics/capture_run_observer.h"
#include "diagnostics/capture_run_settings.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

const QDateTime kStart(QDate(2026, 12, 15), QTime(11, 42, 25, 123), Qt::UTC);

// Observer, journal, settings and recording state wired as the application wires them, with a
// clock and main queue that only move when the test says so.
struct RunFixture {
  TestEnvironment::IsolatedHome home;
  TestScheduler scheduler{kStart};
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  UserDefaultsCaptureRunSettings settings{*defaults};
  NotificationCenter center;
  RecordingManager manager{center};
  QTemporaryDir base;
  CaptureRunJournal journal{base.path(), [this] { return scheduler.now(); }};
  CaptureRunObserver observer{&journal, scheduler, [this] {
                                return CaptureRunJournal::environmentSnapshot(settings, scheduler.now());
                              }};
  CaptureRunLiveStateListener listener{observer, &settings, manager, scheduler};

  RunFixture() {
    observer.setSnapshotAppliedHook([this] { listener.start(); });
  }
  QStringList transcriptLines() const { return observer.transcript().split(QLatin1Char('\n')); }
  QStringList messages() const {
    QStringList out;
    for (const QString& line : transcriptLines()) out.append(line.section(QStringLiteral("] "), 3));
    return out;
  }
};

}  // namespace

class TestCaptureRun : public QObject {
  Q_OBJECT

 private slots:
  void transcriptLineFlattensTheMessage_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written");
    QTest::newRow("crlf between words") << "two\r\nwords" << "two words";
    QTest::newRow("lone breaks") << "a\nb\rc" << "a b c";
    QTest::newRow("padding trimmed") << "  \n microphone on \t" << "microphone on";
    QTest::newRow("only white space") << " \r\n\t " << "(empty)";
  }
  void transcriptLineFlattensTheMessage() {
    QFETCH(QString, message);
    QFETCH(QString, written);
    const CaptureRunEvent event{kStart, CaptureRunKind::webRecording, CaptureRunPhase::configuration, message};
    QCOMPARE(event.transcriptLine(),
             QStringLiteral("[2026-12-15T11:42:25.123Z] [webRecording] [configuration] ") + written);
  }

  void ringCapacityAndTrimming() {
    QCOMPARE(CaptureRunRingBuffer(20).capacity(), 100);
    CaptureRunRingBuffer ring(1500);
    QCOMPARE(ring.capacity(), 1500);
    ring.begin(CaptureRunKind::recording, {kStart, CaptureRunKind::recording, CaptureRunPhase::started, "go"}, "env");
    for (int i = 1; i <= 1500; ++i)
      ring.append({kStart, CaptureRunKind::recording, CaptureRunPhase::paused, QString::number(i)});
    const QStringList lines = ring.lines();
    QCOMPARE(lines.size(), 1500);
    QVERIFY(lines.first().endsWith(QStringLiteral("[paused] 1")));  // "started" is gone
    QVERIFY(lines.last().endsWith(QStringLiteral("[paused] 1500")));
  }

  void ringStates() {
    CaptureRunRingBuffer ring(100, [] { return kStart.addSecs(90); });
    const CaptureRunEvent note{kStart, CaptureRunKind::recording, CaptureRunPhase::paused, "p"};
    QVERIFY(!ring.append(note));
    QVERIFY(ring.lines().isEmpty());
    QVERIFY(!ring.endSession());

    ring.begin(CaptureRunKind::webRecording, {kStart, CaptureRunKind::webRecording, CaptureRunPhase::started, "s"}, "E");
    const auto snapshot = ring.append(note);
    QVERIFY(snapshot && snapshot->isSessionActive);
    QCOMPARE(snapshot->environment, QStringLiteral("E"));

    const auto finished = ring.endSession();
    QVERIFY(finished);
    QVERIFY(!finished->snapshot.isSessionActive);
    QVERIFY(finished->snapshot.transcript.endsWith(
        QStringLiteral("[2026-12-15T11:43:55.123Z] [webRecording] [ended] Run ended")));
    QCOMPARE(finished->record.kind, CaptureRunKind::webRecording);
    QCOMPARE(finished->record.startedAt, kStart);
    QCOMPARE(finished->record.endedAt, kStart.addSecs(90));
    QCOMPARE(finished->record.environment, QStringLiteral("E"));
    QCOMPARE(finished->record.transcript, finished->snapshot.transcript);
    QVERIFY(QUuid::fromString(finished->record.id).version() == QUuid::Random);
    QCOMPARE(finished->record.id, finished->record.id.toUpper());
    QVERIFY(!ring.endSession());
    QCOMPARE(ring.lines().size(), 3);  // kept for display after the end
    QVERIFY(!ring.append(note));

    ring.begin(CaptureRunKind::recording, {kStart, CaptureRunKind::recording, CaptureRunPhase::started, "x"}, "");
    const auto emptyEnd = ring.endSession(QString());
    QVERIFY(emptyEnd->snapshot.transcript.endsWith(QStringLiteral("[ended] (empty)")));

    QCOMPARE(ring.reset(), (CaptureRunSnapshot{false, {}, {}}));
    QVERIFY(ring.lines().isEmpty());
  }

  void runJournalledWithItsConfigurationLines() {
    RunFixture f;
    f.defaults->set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
    f.defaults->set(QStringLiteral("RecordingTarget"), QStringLiteral("window"));
    f.defaults->set(QStringLiteral("RecordMicrophone"), true);

    f.observer.beginRun(CaptureRunKind::recording);
    QVERIFY(f.observer.isSessionActive());
    QVERIFY(f.observer.activeRunEnvironment().startsWith(QStringLiteral("Quillora environment\nGenerated: ")));
    f.scheduler.runPending();
    QCOMPARE(f.messages(), (QStringList{
                               "Run started", "microphone on", "camera off", "recording target window",
                               "recording state isRecording=false engine=idle webPaused=false cameraPaused=false cameraCore=none"}));
    QVERIFY(f.transcriptLines().at(0).startsWith(QStringLiteral("[2026-12-15T11:42:25.123Z] [recording] [started] ")));
    QVERIFY(f.transcriptLines().at(1).contains(QStringLiteral("] [recording] [configuration] microphone on")));

    // One changed value gives one line; an unrelated setting gives none.
    f.defaults->set(QStringLiteral("RecordMicrophone"), false);
    f.defaults->set(QStringLiteral("ScreenshotFormat"), QStringLiteral("PNG"));
    f.scheduler.runPending();
    QCOMPARE(f.messages().mid(5), QStringList{"microphone off"});
    f.manager.setRecording(true);
    f.scheduler.runPending();
    QCOMPARE(f.messages().size(), 7);
    QVERIFY(f.messages().last().startsWith(QStringLiteral("recording state isRecording=true ")));

    f.scheduler.advance(2500);
    auto finished = f.observer.buffer().endSession(QStringLiteral("Recording inactive"));
    QVERIFY(finished);
    f.observer.completeRun(*finished);
    QVERIFY(!f.observer.isSessionActive());
    QVERIFY(f.observer.transcript().endsWith(QStringLiteral("[ended] Recording inactive")));

    const QString path = QDir(f.base.path()).filePath(QStringLiteral("runs/") + finished->record.id + ".json");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QString json = QString::fromUtf8(file.readAll());
    QVERIFY(json.startsWith(QStringLiteral("{\n  \"endedAt\" : \"2026-12-15T11:42:27Z\",\n  \"environment\" : ")));
    QVERIFY(json.contains(QStringLiteral("\"startedAt\" : \"2026-12-15T11:42:25Z\",\n  \"transcript\" : ")));
    QVERIFY(json.contains(QStringLiteral("outputPath: \\/")));  // slashes escaped
    QVERIFY(json.endsWith(QStringLiteral("\"\n}")));
    QCOMPARE(f.journal.records().size(), 1);
    QCOMPARE(f.journal.records().first().transcript, finished->record.transcript);

    // After the end, setting changes write nothing; the next run starts with all four again.
    f.defaults->set(QStringLiteral("RecordMicrophone"), true);
    f.scheduler.runPending();
    QVERIFY(f.observer.transcript().endsWith(QStringLiteral("Recording inactive")));
    f.observer.beginRun(CaptureRunKind::recording, QStringLiteral("  Web recording started \n"));
    f.scheduler.runPending();
    QCOMPARE(f.messages().size(), 5);
    QCOMPARE(f.messages().first(), QStringLiteral("Web recording started"));
    QCOMPARE(f.listener.subscriptionCount(), 3);
  }

  void liveStateValuesFollowTheEngine() {
    RunFixture f;
    f.defaults->set(QStringLiteral("RecordingEngine"), QStringLiteral("cameracore"));
    f.manager.setCameraCoreState(RecordingManager::CameraCoreState::idle);
    f.observer.beginRun(CaptureRunKind::recording);
    f.scheduler.runPending();
    QCOMPARE(f.messages().at(1), QStringLiteral("microphone on"));  // camera audio is always on
    QCOMPARE(f.messages().at(2), QStringLiteral("camera off"));
    f.manager.setCameraCoreState(RecordingManager::CameraCoreState::paused);
    f.scheduler.runPending();
    QCOMPARE(f.messages().at(5), QStringLiteral("camera on"));
    QVERIFY(f.messages().at(6).contains(QStringLiteral("cameraPaused=true cameraCore=paused")));

    f.defaults->set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
    f.defaults->set(QStringLiteral("RecordingTarget"), QStringLiteral("webRecording"));
    f.scheduler.runPending();
    QVERIFY(f.transcriptLines().last().contains(QStringLiteral("] [webRecording] [configuration] recording target webRecording")));
  }

  void beginOffTheInterfaceThreadFillsTheEnvironmentLater() {
    RunFixture f;
    QThread* worker = QThread::create([&f] { f.observer.beginRun(CaptureRunKind::recording); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QVERIFY(!f.observer.isSessionActive());  // nothing published before the main queue turns
    f.scheduler.runPending();
    QVERIFY(f.observer.isSessionActive());
    QVERIFY(f.observer.activeRunEnvironment().startsWith(QStringLiteral("Quillora environment")));
    QVERIFY(f.observer.transcript().contains(QStringLiteral("[started] Run started")));
  }

  void appSettingsFeedTheRunSettings() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings app(*defaults, center, scheduler);
    AppSettingsCaptureRunSettings settings(app);
    QSignalSpy changed(&settings, &CaptureRunSettings::changed);
    app.setRecordMicrophone(!app.recordMicrophone());
    QVERIFY(changed.size() >= 1);
    QCOMPARE(settings.recordMicrophone(), app.recordMicrophone());
    QCOMPARE(settings.recordingEngine(), app.recordingEngine());
    QVERIFY(settings.cameraCoreAudioEnabled());
    QVERIFY(!settings.recordingOutputDirectory().isEmpty());
  }

  void beginWhileOpenJournalsNothingAndResetClears() {
    RunFixture f;
    f.observer.beginRun(CaptureRunKind::recording);
    f.observer.beginRun(CaptureRunKind::recording, QStringLiteral("second"));
    QVERIFY(f.journal.runFileURLs().isEmpty());
    f.observer.publishSnapshot(f.observer.buffer().reset());
    QVERIFY(!f.observer.isSessionActive());
    QVERIFY(f.observer.transcript().isEmpty());
    QVERIFY(f.observer.activeRunEnvironment().isEmpty());
    f.observer.noteConfiguration(CaptureRunKind::recording, QStringLiteral("dropped"));
    QVERIFY(f.observer.transcript().isEmpty());
  }

  void factoryResetClearsJournalAndLiveRun() {
    RunFixture f;
    f.observer.beginRun(CaptureRunKind::recording);
    f.observer.completeRun(*f.observer.buffer().endSession());
    f.observer.beginRun(CaptureRunKind::recording);
    QCOMPARE(f.journal.records().size(), 1);
    CaptureRunHistoryResetService reset(&f.journal, &f.observer);
    reset.removeAllRuns();
    reset.resetLiveTranscript();
    QVERIFY(f.journal.records().isEmpty());
    QVERIFY(!QFileInfo::exists(f.journal.baseDirectory()));
    QVERIFY(!f.observer.isSessionActive());
    QVERIFY(f.observer.transcript().isEmpty());
    QVERIFY(!f.observer.buffer().endSession());  // the open run is gone, not journalled
  }
};

QUILLORA_TEST_MAIN(TestCaptureRun)
#include "test_capture_run.moc"
