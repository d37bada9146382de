#include "platform/testing/test_registry.h"
#include "camera/engine/camera_core.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_scheduler.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cerrno>

namespace {

// Synthetic cameras plugged in by the test, an engine over them with a test clock, and what the
// engine answered (completions arrive on its queue).
struct RecordingRig {
  CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
  std::map<QString, std::shared_ptr<SyntheticCamera::Control>> controls;
  TestScheduler clock;
  QTemporaryDir dir;
  std::unique_ptr<CameraCore> core;
  mutable QMutex mutex;
  QStringList answers;     // "<tag>: <file name or error>"
  QStringList unattended;  // movies saved with nobody waiting
  std::vector<std::function<void()>> heldReports;

  RecordingRig() {
    core = std::make_unique<CameraCore>(registry);
    core->setClock(&clock);
    core->onUnattendedRecordingSaved = [this](const QUrl& url) {
      QMutexLocker lock(&mutex);
      unattended << QFileInfo(url.toLocalFile()).fileName();
    };
  }
  ~RecordingRig() { core.reset(); }

  void plug(const QString& name, const QString& format) {
    SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
    description.formats.push_back(*SyntheticCamera::parseFormat(format));
    auto control = std::make_shared<SyntheticCamera::Control>();
    controls[name] = control;
    registry.plug(SyntheticCamera::make(description, control));
  }
  CameraCoreOutcome configure(std::optional<QString> camera2 = std::nullopt) {
    return core->configure(false, CameraCoreResolution::p720, CameraCoreFrameRate::fps30,
                           QStringLiteral("synthetic:A"), camera2, std::nullopt, CameraCoreCodec::h264,
                           CameraCoreEncodingTier::low);
  }
  void holdFinishReports() {
    core->setFinishReportHold([this](std::function<void()> release) {
      QMutexLocker lock(&mutex);
      heldReports.push_back(std::move(release));
    });
  }
  int heldCount() const {
    QMutexLocker lock(&mutex);
    return int(heldReports.size());
  }
  void releaseHeld() {
    std::vector<std::function<void()>> reports;
    {
      QMutexLocker lock(&mutex);
      reports.swap(heldReports);
    }
    for (auto& report : reports) report();
  }
  QUrl url(const QString& name) const { return QUrl::fromLocalFile(dir.filePath(name)); }
  CameraCore::RecordingCompletion note(const QString& tag) {
    return [this, tag](const CameraCoreRecordingOutcome& outcome) {
      QMutexLocker lock(&mutex);
      answers << tag + QStringLiteral(": ") +
                     (outcome.succeeded() ? QFileInfo(outcome.file->toLocalFile()).fileName() : outcome.errorDescription());
    };
  }
  QStringList answered() const {
    QMutexLocker lock(&mutex);
    return answers;
  }
  bool answeredLine(const QString& line) const { return answered().contains(line); }
  void settle() { core->sessionQueue().sync([] {}); }
  void advance(int ms) {
    settle();
    clock.advance(ms);
    settle();
  }
};

// The synthetic camera's frame numbers that one video track of a movie shows, in order (-1 for
// a frame whose number cannot be read).
QList<qint64> movieFrameNumbers(const QString& path, int track) {
  const QJsonArray streams = MediaTools::ffprobe(path).value("streams").toArray();
  int width = 0;
  int videoTrack = 0;
  for (const QJsonValue& stream : streams) {
    if (stream.toObject().value("codec_type").toString() != "video") continue;
    if (videoTrack++ == track) width = stream.toObject().value("width").toInt();
  }
  if (width <= 0) return {};
  const int rows = 16;  // the number's row of blocks
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-map", QStringLiteral("0:v:%1").arg(track), "-vf",
                          QStringLiteral("crop=iw:%1:0:0").arg(rows), "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo", "-"});
  QByteArray bytes;
  while (ffmpeg.state() != QProcess::NotRunning || ffmpeg.bytesAvailable() > 0) {
    if (!ffmpeg.waitForReadyRead(60000) && ffmpeg.state() != QProcess::NotRunning) break;
    bytes += ffmpeg.readAllStandardOutput();
  }
  ffmpeg.waitForFinished(5000);
  bytes += ffmpeg.readAllStandardOutput();
  QList<qint64> numbers;
  const qsizetype frameBytes = qsizetype(width) * rows * 4;
  for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    PixelBuffer frame = PixelBuffer::make(width, rows, PixelBuffer::Format::bgra);
    for (int row = 0; row < rows; ++row)
      memcpy(frame.data() + size_t(row) * frame.bytesPerRow(), bytes.constData() + at + qsizetype(row) * width * 4,
             size_t(width) * 4);
    numbers << SyntheticCamera::frameCounter(frame);
  }
  return numbers;
}

// The first place where a run of frame numbers skips or repeats one, or -1 when it counts up
// one by one throughout.
qsizetype firstGap(const QList<qint64>& numbers) {
  for (qsizetype i = 0; i < numbers.size(); ++i)
    if (numbers[i] < 0 || (i > 0 && numbers[i] != numbers[i - 1] + 1)) return i;
  return -1;
}

}  // namespace

// The recording lifecycle of the engine over synthetic cameras, with a test clock for the
// watchdog and a hold on the writer's finish report (a finish that hangs).
class CameraCoreRecordingTest : public QObject {
  Q_OBJECT

 private slots:
  void refusalsAndANormalRecording() {
    RecordingRig rig;
    rig.plug("A", "640x360@30");
    rig.core->stopRecording(rig.note("stop unconfigured"), 15);
    rig.core->startRecording(rig.url("x.mov"), rig.note("start unconfigured"));
    QVERIFY(!rig.configure());
    QVERIFY(!rig.core->startSession());
    rig.core->stopRecording(rig.note("stop idle"), 15);
    rig.core->startRecording(rig.url("one.mov"), rig.note("start"));
    rig.core->startRecording(rig.url("two.mov"), rig.note("start again"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("start: one.mov"), 10000);
    bool paused = true;
    rig.core->resumeRecording([&](bool ended) { paused = ended; });
    rig.settle();
    QVERIFY(!paused);  // resume without a pause
    rig.core->pauseRecording([&](bool began) { paused = began; });
    rig.settle();
    QVERIFY(paused);
    rig.core->pauseRecording([&](bool began) { paused = began; });
    rig.settle();
    QVERIFY(!paused);  // a second pause
    QVERIFY(rig.core->isRecordingPaused());
    rig.core->resumeRecording();
    QTest::qWait(300);
    rig.core->stopRecording(rig.note("stop"), 15);
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("stop: one.mov"), 30000);
    QCOMPARE(rig.answered(), (QStringList{"stop unconfigured: No camera available. Connect a camera or choose one in the camera settings.",
                                          "start unconfigured: No camera available. Connect a camera or choose one in the camera settings.",
                                          "stop idle: No active recording to stop.",
                                          "start again: Recording already in progress.", "start: one.mov",
                                          "stop: one.mov"}));
    QCOMPARE(rig.core->state(), CameraCore::State::idle());
    QVERIFY(!MediaTools::ffprobe(rig.dir.filePath("one.mov")).value("streams").toArray().isEmpty());
  }

  // An encoder slow to open loses none of the camera's frames: the movie, each track of it, counts
  // the camera's frames one by one from its first, through the time the encoders took to open.
  void anEncoderSlowToOpenLosesNoFrames_data() {
    QTest::addColumn<bool>("dual");
    QTest::newRow("one camera") << false;
    QTest::newRow("two cameras") << true;
  }
  void anEncoderSlowToOpenLosesNoFrames() {
    QFETCH(bool, dual);
    RecordingRig rig;
    rig.plug("A", "640x360@30");
    rig.plug("B", "640x360@30");
    QVERIFY(!rig.configure(dual ? std::optional<QString>(QStringLiteral("synthetic:B")) : std::nullopt));
    rig.core->setMirror(false);  // the numbers read left to right
    QVERIFY(!rig.core->startSession());
    rig.core->setWriterOpenDelay([] { QThread::msleep(500); });
    rig.core->startRecording(rig.url("slow.mov"), rig.note("start"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("start: slow.mov"), 10000);
    QTest::qWait(700);
    rig.core->stopRecording(rig.note("stop"), 15);
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("stop: slow.mov"), 15000);
    for (int track = 0; track < (dual ? 2 : 1); ++track) {
      const QList<qint64> numbers = movieFrameNumbers(rig.dir.filePath("slow.mov"), track);
      QVERIFY2(numbers.size() >= 20, qPrintable(QStringLiteral("track %1: %2 frames").arg(track).arg(numbers.size())));
      // The frames that came while the encoders opened (half a second: 15) and a few after.
      const qsizetype gap = firstGap(numbers.mid(0, 20));
      QVERIFY2(gap < 0, qPrintable(QStringLiteral("track %1 skips at frame %2: %3 then %4")
                                       .arg(track)
                                       .arg(gap)
                                       .arg(gap > 0 ? numbers[gap - 1] : -1)
                                       .arg(numbers.value(gap))));
    }
  }

  // A camera pulled out of a two-camera recording and plugged back in is filmed again: its track
  // goes on with the returned camera's frames (its counter starts over), the other track runs on,
  // and while it is away the engine says it is disconnected.
  void aCameraBackMidRecordingIsFilmedAgain_data() {
    QTest::addColumn<QString>("pulled");
    QTest::addColumn<int>("track");
    QTest::newRow("Camera 1") << "A" << 0;
    QTest::newRow("Camera 2") << "B" << 1;
  }
  void aCameraBackMidRecordingIsFilmedAgain() {
    QFETCH(QString, pulled);
    QFETCH(int, track);
    RecordingRig rig;
    rig.plug("A", "640x360@30");
    rig.plug("B", "640x360@30");
    QVERIFY(!rig.configure(QStringLiteral("synthetic:B")));
    rig.core->setMirror(false);
    QVERIFY(!rig.core->startSession());
    rig.core->startRecording(rig.url("back.mov"), rig.note("start"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("start: back.mov"), 10000);
    QTest::qWait(600);
    rig.registry.unplug("synthetic:" + pulled);
    const auto availability = [&] {
      const CameraCoreCaptureStatusSnapshot status = rig.core->captureStatusSnapshot();
      return track == 0 ? status.primaryAvailability : status.secondaryAvailability;
    };
    QTRY_COMPARE_WITH_TIMEOUT(availability(), CameraCoreDeviceAvailability::disconnected, 3000);
    QTest::qWait(300);
    rig.plug(pulled, "640x360@30");
    QTRY_COMPARE_WITH_TIMEOUT(rig.controls[pulled]->streamsStarted.load(), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(availability(), CameraCoreDeviceAvailability::available, 3000);
    QTest::qWait(800);
    QCOMPARE(rig.core->state().kind, CameraCore::State::Case::recording);
    rig.core->stopRecording(rig.note("stop"), 15);
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("stop: back.mov"), 15000);
    const QList<qint64> numbers = movieFrameNumbers(rig.dir.filePath("back.mov"), track);
    const qsizetype restart = firstGap(numbers);
    QVERIFY2(restart > 10 && numbers[restart] >= 0 && numbers[restart] < numbers[restart - 1],
             qPrintable(QStringLiteral("the track never starts over: %1 frames, first break at %2")
                            .arg(numbers.size())
                            .arg(restart)));
    // The returned camera's frames run on to the end of the movie.
    QVERIFY2(numbers.size() - restart >= 15, qPrintable(QStringLiteral("%1 frames after the return").arg(numbers.size() - restart)));
    const QList<qint64> after = numbers.mid(restart);
    QVERIFY(std::is_sorted(after.begin(), after.end()) && after.first() >= 0);
    const QList<qint64> other = movieFrameNumbers(rig.dir.filePath("back.mov"), 1 - track);
    QVERIFY(other.size() > numbers.size() - restart);
  }

  // A stop before the camera delivered anything: both waiting completions fail, no file is left.
  void aStopBeforeAnyFrameLeavesNoFile() {
    RecordingRig rig;
    rig.plug("A", "640x360@30");
    QVERIFY(!rig.configure());
    rig.controls["A"]->suspended = true;
    QVERIFY(!rig.core->startSession());
    rig.core->startRecording(rig.url("empty.mov"), rig.note("start"));
    rig.core->stopRecording(rig.note("stop"), 15);
    QTRY_COMPARE_WITH_TIMEOUT(rig.answered().size(), 2, 10000);
    QCOMPARE(rig.answered(), (QStringList{"start: Recording start failed: No video was recorded.",
                                          "stop: Recording stop failed: No video was recorded."}));
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(rig.core->state(), CameraCore::State::idle());
  }

  // A finish that never reports: the watchdog fails the stop, the engine takes a new start at
  // once, and the abandoned movie is still listed when its report comes late.
  void theWatchdogGivesUpOnAHungFinish() {
    RecordingRig rig;
    rig.plug("A", "640x360@30");
    QVERIFY(!rig.configure());
    QVERIFY(!rig.core->startSession());
    rig.holdFinishReports();
    LogCapture log;
    rig.core->startRecording(rig.url("hung.mov"), rig.note("start"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("start: hung.mov"), 10000);
    QTest::qWait(200);
    rig.core->stopRecording(rig.note("stop"), 15);
    QTRY_COMPARE_WITH_TIMEOUT(rig.heldCount(), 1, 30000);
    rig.advance(14999);
    QCOMPARE(rig.core->state(), CameraCore::State::finalizing());
    rig.advance(1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("stop: Recording finalize timed out."), 5000);
    QVERIFY(log.hasLine("Finalize watchdog fired."));
    QVERIFY(log.hasLine("Hard reset capture graph: finalize timeout"));
    QCOMPARE(rig.core->state(), CameraCore::State::idle());

    rig.core->startRecording(rig.url("next.mov"), rig.note("start"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("start: next.mov"), 10000);
    rig.releaseHeld();  // the late report: listed, but it decides nothing
    QTRY_COMPARE_WITH_TIMEOUT(rig.unattended, QStringList{"hung.mov"}, 5000);
    QCOMPARE(rig.core->state().kind, CameraCore::State::Case::recording);
    rig.core->stopRecording(rig.note("stop"), 15);
    QTRY_COMPARE_WITH_TIMEOUT(rig.heldCount(), 1, 30000);
    rig.releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("stop: next.mov"), 5000);
  }

  // Two starts during a finalisation: the first is cancelled, the second runs once the movie is
  // finished.
  void onlyTheLatestHeldBackStartRuns() {
    RecordingRig rig;
    rig.plug("A", "640x360@30");
    QVERIFY(!rig.configure());
    QVERIFY(!rig.core->startSession());
    rig.holdFinishReports();
    LogCapture log;
    rig.core->startRecording(rig.url("first.mov"), rig.note("start"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("start: first.mov"), 10000);
    rig.core->stopRecording(rig.note("stop"), 15);
    rig.core->startRecording(rig.url("second.mov"), rig.note("queued 1"));
    rig.core->startRecording(rig.url("third.mov"), rig.note("queued 2"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.heldCount(), 1, 30000);
    QVERIFY(rig.answeredLine("queued 1: Recording start failed: Cancelled by a newer start."));
    rig.releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("queued 2: third.mov"), 10000);
    QVERIFY(log.containsInOrder({"Queued start while finalizing -> second.mov", "Queued start while finalizing -> third.mov",
                                 "Draining queued start -> third.mov"}));
    const QStringList answers = rig.answered();
    QVERIFY(answers.indexOf("stop: first.mov") < answers.indexOf("queued 2: third.mov"));
    QVERIFY(!QFile::exists(rig.dir.filePath("second.mov")));
  }

  // Camera 1 busy with another program mid-recording: the movie so far is finished and listed,
  // the engine is interrupted, retries every second and is idle once the camera is free.
  void anInterruptionFinishesTheMovieSoFar() {
    RecordingRig rig;
    rig.plug("A", "640x360@30");
    QVERIFY(!rig.configure());
    QVERIFY(!rig.core->startSession());
    LogCapture log;
    rig.core->startRecording(rig.url("cut.mov"), rig.note("start"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.answeredLine("start: cut.mov"), 10000);
    QTest::qWait(500);
    rig.controls["A"]->busy = true;
    rig.controls["A"]->failWithErrno = EBUSY;
    QTRY_COMPARE_WITH_TIMEOUT(rig.core->state(), CameraCore::State::interrupted("interrupted"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.unattended, QStringList{"cut.mov"}, 30000);
    rig.core->startRecording(rig.url("no.mov"), rig.note("start while interrupted"));
    rig.settle();
    QVERIFY(rig.answeredLine("start while interrupted: Recording start failed: Currently interrupted: interrupted"));
    rig.advance(1000);  // still busy
    QCOMPARE(rig.core->state().kind, CameraCore::State::Case::interrupted);
    rig.controls["A"]->busy = false;
    rig.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.core->state(), CameraCore::State::idle(), 5000);
    QVERIFY(log.hasLine("Interruption ended (Camera 1)."));
    rig.core->stopRecording(rig.note("stop"), 15);
    rig.settle();
    QVERIFY(rig.answeredLine("stop: No active recording to stop."));
    QVERIFY(MediaTools::ffprobe(rig.dir.filePath("cut.mov")).value("format").toObject().value("duration").toString().toDouble() > 0.2);
  }
};

QUILLORA_TEST_MAIN(CameraCoreRecordingTest)
#include "test_camera_core_recording.moc"
