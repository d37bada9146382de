#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/seamless/multi_stream_writer_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

PixelBuffer writerSolid(int width, int height, uint8_t red) {
  PixelBuffer buffer = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = buffer.data() + size_t(y) * buffer.bytesPerRow();
    for (int x = 0; x < width; ++x) {
      row[x * 4] = 0;
      row[x * 4 + 1] = 0;
      row[x * 4 + 2] = red;
      row[x * 4 + 3] = 255;
    }
  }
  return buffer;
}

// One helper with its two queues and a folder for its movie.
struct WriterBench {
  SerialQueue video{QStringLiteral("test.multistream.video")};
  SerialQueue audio{QStringLiteral("test.multistream.audio")};
  std::shared_ptr<MultiStreamWriterHelper> helper = MultiStreamWriterHelper::make(&audio, &video);
  QTemporaryDir folder;
  MobilityCoreOptions options;

  WriterBench() {
    options.fps = 30;
    options.captureMicrophone = false;
  }
  QUrl url(const QString& name) const { return QUrl::fromLocalFile(QDir(folder.path()).filePath(name)); }
  void append(const PixelBuffer& frame, MediaTime time) {
    video.sync([&] { helper->appendVideoFrame(frame, time); });
  }
  MediaTime lastTime() {
    MediaTime t;
    video.sync([&] { t = helper->lastPTS(); });
    return t;
  }
};

}  // namespace

class MultiStreamWriterHelperTest : public QObject {
  Q_OBJECT

 private slots:
  void aMp4NameGetsARealMp4WithLetterboxedFramesInOrder() {
    WriterBench bench;
    bench.options.container = MobilityCoreContainer::mp4;
    auto bundle = bench.helper->prepareWriter(bench.url(QStringLiteral("active.mp4")), 320, 240, bench.options);
    QVERIFY(bundle);
    bench.helper->startFeeding();
    LogCapture log;
    for (int i = 0; i < 30; ++i) bench.append(writerSolid(160, 100, 255), MediaTime(i * 20, 600));
    // The same time twice: the second frame goes 1/600 s later.
    bench.append(writerSolid(320, 240, 255), MediaTime(580, 600));
    QCOMPARE(bench.lastTime(), MediaTime(581, 600));
    QCOMPARE(log.count(QStringLiteral("🎞️ MultiStreamWriterHelper: Letterboxing 160x100 to 320x240")), 1);
    QVERIFY(bench.helper->finish());
    const QJsonObject probe = MediaTools::ffprobe(bench.url(QStringLiteral("active.mp4")).toLocalFile());
    const QString brand =
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject().value(QStringLiteral("major_brand")).toString();
    QVERIFY2(!brand.isEmpty() && brand != QStringLiteral("qt  "), qPrintable(brand));
    const QJsonObject v = probe.value(QStringLiteral("streams")).toArray().first().toObject();
    QCOMPARE(v.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    QCOMPARE(v.value(QStringLiteral("width")).toInt(), 320);
    QVERIFY(MultiStreamWriterHelper::verifyActiveDisplayOutput(bench.url(QStringLiteral("active.mp4"))));
  }

  // Frames are placed by when they were captured, not by when they come: one captured before the
  // pause is kept even when it comes after the pause began, one captured in it is gone even when
  // it comes after the resume, and the pause lasts whole ticks (at 30 fps a tick is 33,333,333 ns),
  // so the frames after it keep to the ticks of those before it.
  void pausedFramesAreDroppedAndLaterOnesCloseTheGap() {
    WriterBench bench;
    QVERIFY(bench.helper->prepareWriter(bench.url(QStringLiteral("paused.mov")), 64, 64, bench.options));
    bench.helper->t0Host = MediaTime::zero();
    bench.helper->startFeeding();
    constexpr int64_t tickNs = 1'000'000'000 / 30;
    const auto atTick = [](int64_t tick) { return MediaTime(tick * tickNs, MediaTime::kHostTimescale); };
    bench.append(writerSolid(64, 64, 200), atTick(149));
    const MediaTime start = atTick(150) - MediaTime(1, 1000);
    QVERIFY(bench.helper->pauseTimeline.pause(start));
    QVERIFY(!bench.helper->pauseTimeline.pause(start));
    bench.append(writerSolid(64, 64, 200), atTick(150) - MediaTime(2, 1000));  // before the pause, come late: kept
    QCOMPARE(bench.lastTime(), atTick(150).convertScale(600) - MediaTime(1, 600));
    bench.append(writerSolid(64, 64, 200), atTick(150));  // in the pause: gone
    // 2 s and a little: 61 ticks, the last of them running past the resume.
    QVERIFY(bench.helper->pauseTimeline.resume(start + MediaTime(2, 1)));
    QCOMPARE(bench.helper->pauseTimeline.totalPausedHost(), MediaTime(61 * tickNs, MediaTime::kHostTimescale));
    bench.append(writerSolid(64, 64, 200), atTick(210));  // captured in the pause's last tick, come after it: gone
    QCOMPARE(bench.lastTime(), atTick(150).convertScale(600) - MediaTime(1, 600));
    bench.append(writerSolid(64, 64, 200), atTick(211));  // the tick after the one before the pause
    QCOMPARE(bench.lastTime(), atTick(150).convertScale(600));
    QVERIFY(bench.helper->finish());
  }

  void aMovieWithoutRealFramesIsNotKept() {
    {
      WriterBench bench;
      QVERIFY(bench.helper->prepareWriter(bench.url(QStringLiteral("empty.mov")), 64, 64, bench.options));
      bench.helper->startFeeding();
      LogCapture log;
      QVERIFY(!bench.helper->finish());
      QVERIFY(!QFileInfo::exists(bench.url(QStringLiteral("empty.mov")).toLocalFile()));
      QVERIFY(!log.contains(QStringLiteral("Not saving a synthetic black frame")));
    }
    {
      WriterBench bench;
      QVERIFY(bench.helper->prepareWriter(bench.url(QStringLiteral("broken.mov")), 64, 64, bench.options));
      bench.helper->startFeeding();
      bench.append(PixelBuffer(), MediaTime(1, 600));
      bench.helper->uncorrectedMismatchDrops += 2;  // the display outputs' drops, added at stop
      LogCapture log;
      QVERIFY(!bench.helper->finish());
      QVERIFY(log.contains(QStringLiteral("Not saving a synthetic black frame — 3 frame(s)")));
      QVERIFY(!QFileInfo::exists(bench.url(QStringLiteral("broken.mov")).toLocalFile()));
    }
  }

  void aStartThatIsAbandonedLeavesNoFile() {
    WriterBench bench;
    auto bundle = bench.helper->prepareWriter(bench.url(QStringLiteral("gone.mov")), 64, 64, bench.options);
    QVERIFY(bundle);
    bench.helper->startFeeding();
    bench.append(writerSolid(64, 64, 10), MediaTime(1, 600));
    bench.helper->abandon();
    QVERIFY(!QFileInfo::exists(bench.url(QStringLiteral("gone.mov")).toLocalFile()));
    // A name that is taken is never replaced.
    QFile taken(bench.url(QStringLiteral("taken.mov")).toLocalFile());
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("keep");
    taken.close();
    auto second = bench.helper->prepareWriter(bench.url(QStringLiteral("taken.mov")), 64, 64, bench.options);
    QVERIFY(second);
    QCOMPARE(QFileInfo(second.value()->url.toLocalFile()).fileName(), QStringLiteral("taken_2.mov"));
    bench.helper->abandon();
    QCOMPARE(QFileInfo(taken.fileName()).size(), 4);
  }
};

QUILLORA_TEST_MAIN(MultiStreamWriterHelperTest)
#include "test_multi_stream_writer_helper.moc"
