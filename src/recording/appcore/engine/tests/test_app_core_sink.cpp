#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/pixel_buffer.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "recording/appcore/engine/app_core_sink.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

#include <QDir>
#include <map>
#include <QSemaphore>
#include <QtTest>

namespace {

MediaTime sinkSeconds(double s) { return MediaTime::fromSeconds(s, MediaTime::kHostTimescale); }

// A sink over a real writer of 64 × 48 that is never started, so frames stay queued.
struct SinkFixture {
  TestEnvironment::IsolatedHome home;
  SerialQueue videoQ{QStringLiteral("test.appcore.video")};
  SerialQueue audioQ{QStringLiteral("test.appcore.audio")};
  MCPauseTimeline timeline;
  std::shared_ptr<AppCoreSink> sink;

  explicit SinkFixture(const QString& folder = {}) {
    const QDir dir(folder.isEmpty() ? home.path() : folder);
    auto bundle = makeWriterBundle(QUrl::fromLocalFile(dir.filePath(QStringLiteral("sink.mov"))), false, 64,
                                   48, 30, VideoCodec::h264, 48000, 3, 256000, false, false, std::nullopt);
    if (!bundle) return;
    AppCoreSink::Request request;
    request.writer = bundle.value();
    request.t0Host = sinkSeconds(100);
    request.expectedW = 64;
    request.expectedH = 48;
    request.videoQueue = &videoQ;
    request.audioQueue = &audioQ;
    request.pauseTimeline = &timeline;
    sink = std::make_shared<AppCoreSink>(request);
  }
  ~SinkFixture() {
    if (sink) sink->writer->writer->cancelWriting();
  }

  CaptureFrame frame(int w, int h, double capturedAt) const {
    CaptureFrame f;
    f.sample.pixels = PixelBuffer::make(w, h, PixelBuffer::Format::bgra);
    f.sample.timings = {SampleTiming{MediaTime(1, 30), sinkSeconds(capturedAt), MediaTime::invalid()}};
    return f;
  }
  std::vector<MediaTime> queued() {
    std::vector<MediaTime> times;
    videoQ.sync([&] { times = sink->pendingTimes(); });
    return times;
  }
};

}  // namespace

class AppCoreSinkTest : public QObject {
  Q_OBJECT

 private slots:
  void framesAreTimedOnTheFilesClock_data() {
    QTest::addColumn<double>("presented");
    QTest::addColumn<double>("paused");
    QTest::addColumn<double>("last");  // negative: no frame before
    QTest::addColumn<qint64>("expected600");
    QTest::newRow("plain") << 101.5 << 0.0 << -1.0 << qint64(900);
    QTest::newRow("15 s after the anchor, 10 s paused") << 115.0 << 10.0 << -1.0 << qint64(3000);
    QTest::newRow("same time as the last") << 101.0 << 0.0 << 1.0 << qint64(601);
    QTest::newRow("before the last") << 100.5 << 0.0 << 1.0 << qint64(601);
    QTest::newRow("before the anchor") << 99.0 << 0.0 << -1.0 << qint64(0);
    QTest::newRow("before the anchor, after a frame") << 99.0 << 0.0 << 0.0 << qint64(1);
  }
  void framesAreTimedOnTheFilesClock() {
    QFETCH(double, presented);
    QFETCH(double, paused);
    QFETCH(double, last);
    QFETCH(qint64, expected600);
    const MediaTime lastPTS = last < 0 ? MediaTime::invalid() : MediaTime(qint64(last * 600), 600);
    const MediaTime time = AppCoreSink::frameTime(sinkSeconds(presented), sinkSeconds(100), sinkSeconds(paused), lastPTS);
    QCOMPARE(time.timescale(), 600);
    QCOMPARE(time.value(), expected600);
  }

  // A frame of the writer's size is queued at its time; one during a pause is dropped uncounted;
  // one that cannot be brought to the writer's size is counted as a mismatch.
  void framesArePausedQueuedOrRejected() {
    SinkFixture f;
    QVERIFY(f.sink);
    LogCapture log;
    f.videoQ.sync([&] { f.sink->handleFrame(f.frame(64, 48, 102)); });
    f.timeline.pause(sinkSeconds(103));
    f.videoQ.sync([&] { f.sink->handleFrame(f.frame(64, 48, 104)); });
    f.timeline.resume(sinkSeconds(105));
    f.videoQ.sync([&] { f.sink->handleFrame(f.frame(64, 48, 106)); });
    f.videoQ.sync([&] { f.sink->handleFrame(f.frame(1, 1, 107)); });
    const std::vector<MediaTime> times = f.queued();
    QCOMPARE(times.size(), size_t(2));
    QCOMPARE(times[0], MediaTime(1200, 600));
    QCOMPARE(times[1], MediaTime(2400, 600));  // 6 s after the anchor, 2 s of it paused
    QCOMPARE(f.sink->mismatchDroppedFrames.load(), qint64(1));
    QCOMPARE(f.sink->frameCount.load(), qint64(0));
    QCOMPARE(log.count(QStringLiteral("⚠️ AppCoreSink: Could not correct frame 1x1 format BGRA to 64x48 BGRA")), 1);
  }

  void aFullQueueDropsTheOldestAndLogsEveryTenth() {
    SinkFixture f;
    QVERIFY(f.sink);
    LogCapture log;
    f.videoQ.sync([&] {
      for (int i = 0; i < 33; ++i) f.sink->enqueueFrame(PixelBuffer::make(64, 48, PixelBuffer::Format::bgra), MediaTime(i, 600));
    });
    std::vector<MediaTime> times = f.queued();
    QCOMPARE(times.size(), size_t(32));
    QCOMPARE(times.front(), MediaTime(1, 600));
    QCOMPARE(f.sink->droppedFrames.load(), qint64(1));
    QCOMPARE(log.count(QStringLiteral("Queue full")), 0);
    f.videoQ.sync([&] {
      for (int i = 33; i < 53; ++i) f.sink->enqueueFrame(PixelBuffer::make(64, 48, PixelBuffer::Format::bgra), MediaTime(i, 600));
    });
    QCOMPARE(f.sink->droppedFrames.load(), qint64(21));
    QCOMPARE(log.lines().filter(QStringLiteral("Queue full")),
             QStringList({QStringLiteral("⚠️ AppCoreSink: Queue full, dropped 10 frames (writer too slow)"),
                          QStringLiteral("⚠️ AppCoreSink: Queue full, dropped 20 frames (writer too slow)")}));
  }

  // A full queue loses a frame that repeats the picture before it (a still screen's tick) before
  // it loses the only frame that showed a change; only distinct pictures lose the oldest.
  void aFullQueueLosesARepeatBeforeAChange_data() {
    QTest::addColumn<QList<int>>("pictures");  // per frame, its picture; frame i is timed i/600 s
    QTest::addColumn<qint64>("front");
    QTest::addColumn<qint64>("back");
    QList<int> change(41, 2);
    change[0] = 1;
    QList<int> distinct, arrivingRepeat;
    for (int i = 0; i < 33; ++i) distinct << 10 + i;
    for (int i = 0; i < 32; ++i) arrivingRepeat << 10 + i;
    arrivingRepeat << 41;
    QTest::newRow("a change, then a still screen") << change << qint64(0) << qint64(40);
    QTest::newRow("every frame a change") << distinct << qint64(1) << qint64(32);
    QTest::newRow("the arriving frame repeats the last") << arrivingRepeat << qint64(0) << qint64(31);
  }
  void aFullQueueLosesARepeatBeforeAChange() {
    QFETCH(QList<int>, pictures);
    QFETCH(qint64, front);
    QFETCH(qint64, back);
    SinkFixture f;
    QVERIFY(f.sink);
    std::map<int, PixelBuffer> made;
    f.videoQ.sync([&] {
      for (int i = 0; i < pictures.size(); ++i) {
        if (!made.count(pictures[i])) made[pictures[i]] = PixelBuffer::make(64, 48, PixelBuffer::Format::bgra);
        f.sink->enqueueFrame(made[pictures[i]], MediaTime(i, 600));
      }
    });
    const std::vector<MediaTime> times = f.queued();
    QCOMPARE(times.size(), size_t(AppCoreSink::maxPendingFrames));
    QCOMPARE(times.front().value(), front);  // in 600ths of a second
    QCOMPARE(times.back().value(), back);
    QCOMPARE(f.sink->droppedFrames.load(), qint64(pictures.size() - AppCoreSink::maxPendingFrames));
  }

  // A picture the writer does not take, while the writer itself goes on, is lost: counted as
  // dropped (every tick is either in the movie or said to be lost) and said once, with why.
  void aPictureTheWriterRefusesIsCountedAsDropped_data() {
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an empty picture") << true << QStringLiteral("the picture was empty");
    QTest::newRow("a picture without a time") << false << QStringLiteral("the picture had no time");
  }
  void aPictureTheWriterRefusesIsCountedAsDropped() {
    QFETCH(bool, empty);
    QFETCH(QString, reason);
    SinkFixture f;
    QVERIFY(f.sink);
    f.sink->start();
    LogCapture log;
    const PixelBuffer pixels = PixelBuffer::make(64, 48, PixelBuffer::Format::bgra);
    f.videoQ.sync([&] {
      f.sink->enqueueFrame(pixels, MediaTime(0, 600));
      for (int i = 1; i <= 2; ++i)
        f.sink->enqueueFrame(empty ? PixelBuffer() : pixels, empty ? MediaTime(i * 20, 600) : MediaTime::invalid());
      f.sink->enqueueFrame(pixels, MediaTime(60, 600));
    });
    QTRY_COMPARE_WITH_TIMEOUT(f.sink->frameCount.load() + f.sink->droppedFrames.load(), qint64(4), 10000);
    QCOMPARE(f.sink->frameCount.load(), qint64(2));
    QCOMPARE(f.sink->droppedFrames.load(), qint64(2));
    QCOMPARE(f.sink->refusedFrames.load(), qint64(2));
    QCOMPARE(log.lines().filter(QStringLiteral("did not take")),
             QStringList{QStringLiteral("⚠️ AppCoreSink: The writer did not take a frame - %1 (counted as dropped)").arg(reason)});
  }

  void theHealthCheckWarnsAboveThreeQuartersFull_data() {
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("line");
    QTest::newRow("25 of 32") << 25 << QStringLiteral("⚠️ AppCoreSink Health: Queue depth is 25/32 (78%)");
    QTest::newRow("24 of 32") << 24 << QString();
  }
  void theHealthCheckWarnsAboveThreeQuartersFull() {
    QFETCH(int, queued);
    QFETCH(QString, line);
    SinkFixture f;
    QVERIFY(f.sink);
    const PixelBuffer pixels = PixelBuffer::make(64, 48, PixelBuffer::Format::bgra);
    LogCapture log;
    f.videoQ.sync([&] {
      for (int i = 0; i < queued; ++i) f.sink->enqueueFrame(pixels, MediaTime(i, 600));
      f.sink->checkHealth();
    });
    const QStringList depth = log.lines().filter(QStringLiteral("Queue depth"));
    QCOMPARE(depth, line.isEmpty() ? QStringList() : QStringList{line});
  }

  // Frames the writer took count; the file is confirmed only when it exists and holds data.
  void finishConfirmsTheWrittenFile() {
    SinkFixture f;
    QVERIFY(f.sink);
    f.sink->start();
    QVERIFY(f.sink->isHealthMonitorRunning());
    for (int i = 0; i < 10; ++i) f.videoQ.sync([&] { f.sink->handleFrame(f.frame(64, 48, 100.1 + i / 30.0)); });
    // The writer takes the queued frames as it becomes ready again.
    QTRY_COMPARE_WITH_TIMEOUT(f.sink->frameCount.load(), qint64(10), 10000);
    f.sink->writer->markInputsFinished();
    QSemaphore done;
    f.sink->writer->finishAsync([&] { done.release(); });
    QVERIFY(done.tryAcquire(1, 30000));
    QVERIFY(f.sink->finish());
    QVERIFY(!f.sink->isHealthMonitorRunning());
    QVERIFY(QFile::remove(f.sink->writer->url.toLocalFile()));
    LogCapture log;
    QVERIFY(!f.sink->finish());
    QVERIFY(log.contains(QStringLiteral("❌ AppCoreSink: File does not exist at ")));
  }

  // The output folder renamed while it records: the writer finishes the file where the folder now
  // is, and that file is the one confirmed.
  void finishConfirmsTheFileInAMovedFolder() {
    TestEnvironment::IsolatedHome home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Recordings"));
    const QString moved = QDir(home.path()).filePath(QStringLiteral("Moved"));
    QVERIFY(QDir().mkpath(folder));
    SinkFixture f(folder);
    QVERIFY(f.sink);
    f.sink->start();
    for (int i = 0; i < 5; ++i) f.videoQ.sync([&] { f.sink->handleFrame(f.frame(64, 48, 100.1 + i / 30.0)); });
    QTRY_COMPARE_WITH_TIMEOUT(f.sink->frameCount.load(), qint64(5), 10000);
    QVERIFY(QFile::rename(folder, moved));
    for (int i = 5; i < 10; ++i) f.videoQ.sync([&] { f.sink->handleFrame(f.frame(64, 48, 100.1 + i / 30.0)); });
    QTRY_COMPARE_WITH_TIMEOUT(f.sink->frameCount.load(), qint64(10), 10000);
    f.sink->writer->markInputsFinished();
    QSemaphore done;
    f.sink->writer->finishAsync([&] { done.release(); });
    QVERIFY(done.tryAcquire(1, 30000));
    LogCapture log;
    QVERIFY2(f.sink->finish(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(log.contains(QStringLiteral("✅ AppCoreSink: Successfully finished writing - sink.mov")));
    QVERIFY(QFileInfo(QDir(moved).filePath(QStringLiteral("sink.mov"))).size() > 0);
    QVERIFY(!QFileInfo::exists(folder));
  }
};

QUILLORA_TEST_MAIN(AppCoreSinkTest)
#include "test_app_core_sink.moc"
