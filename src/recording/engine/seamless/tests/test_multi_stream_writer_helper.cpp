#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/sck/tests/sck_session_support.h"
#include "recording/engine/seamless/multi_stream_writer_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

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
  // Frames come as fast as the helper takes them: the movie's time runs ahead of any encoder,
  // which a live input would answer by letting pictures go.
  void startFeeding() {
    if (const auto bundle = helper->writer(); bundle && bundle->videoInput)
      bundle->videoInput->dropsPicturesPastLagBound = false;
    helper->startFeeding();
  }
  void append(const PixelBuffer& frame, MediaTime time) {
    video.sync([&] { helper->appendVideoFrame(frame, time); });
  }
  MediaTime lastTime() {
    MediaTime t;
    video.sync([&] { t = helper->lastPTS(); });
    return t;
  }
};

// 0.1 s of a 440 Hz stereo sine captured at `startNs` (host time).
AudioSampleBuffer writerSine(int64_t startNs) {
  constexpr int frames = 4800;
  std::vector<float> samples(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double t = double(startNs) / 1e9 + double(i) / 48000.0;
    samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = float(0.5 * std::sin(2 * M_PI * 440 * t));
  }
  return AudioSampleBuffer(std::move(samples), 2, 48000, MediaTime(startNs, MediaTime::kHostTimescale));
}

// ffmpeg's silencedetect lines for the movie's sound past its first and last 0.1 s.
QString writerSilences(const QString& path, double soundEnd) {
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostats"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                                          QStringLiteral("0:a:0"), QStringLiteral("-af"),
                                          QStringLiteral("atrim=0.1:%1,silencedetect=d=0.005").arg(soundEnd - 0.1),
                                          QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000)) return QStringLiteral("ffmpeg did not finish");
  QStringList lines;
  for (const QString& line : QString::fromUtf8(ffmpeg.readAllStandardError()).split(QLatin1Char('\n')))
    if (line.contains(QStringLiteral("silence_"))) lines << line.trimmed();
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

class MultiStreamWriterHelperTest : public QObject {
  Q_OBJECT

 private slots:
  void aMp4NameGetsARealMp4WithLetterboxedFramesInOrder() {
    WriterBench bench;
    bench.options.container = MobilityCoreContainer::mp4;
    auto bundle = bench.helper->prepareWriter(bench.url(QStringLiteral("active.mp4")), 320, 240, bench.options);
    QVERIFY(bundle);
    bench.startFeeding();
    LogCapture log;
    for (int i = 0; i < 30; ++i) bench.append(writerSolid(160, 100, 255), MediaTime(i * 20, 600));
    // The same time twice: the second frame takes the first one's tick.
    bench.append(writerSolid(320, 240, 255), MediaTime(580, 600));
    QCOMPARE(bench.lastTime(), MediaTime(580, 600));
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
    bench.startFeeding();
    constexpr int64_t tickNs = 1'000'000'000 / 30;
    const auto atTick = [](int64_t tick) { return MediaTime(tick * tickNs, MediaTime::kHostTimescale); };
    bench.append(writerSolid(64, 64, 200), atTick(148));
    const MediaTime start = atTick(150) - MediaTime(1, 1000);
    QVERIFY(bench.helper->pauseTimeline.pause(start));
    QVERIFY(!bench.helper->pauseTimeline.pause(start));
    bench.append(writerSolid(64, 64, 200), atTick(149));  // before the pause, come late: kept
    QCOMPARE(bench.lastTime(), atTick(149).convertScale(600));
    bench.append(writerSolid(64, 64, 200), atTick(150));  // in the pause: gone
    // 2 s and a little: 61 ticks, the last of them running past the resume.
    QVERIFY(bench.helper->pauseTimeline.resume(start + MediaTime(2, 1)));
    QCOMPARE(bench.helper->pauseTimeline.totalPausedHost(), MediaTime(61 * tickNs, MediaTime::kHostTimescale));
    bench.append(writerSolid(64, 64, 200), atTick(210));  // captured in the pause's last tick, come after it: gone
    QCOMPARE(bench.lastTime(), atTick(149).convertScale(600));
    bench.append(writerSolid(64, 64, 200), atTick(211));  // the tick after the one before the pause
    QCOMPARE(bench.lastTime(), atTick(150).convertScale(600));
    QVERIFY(bench.helper->finish());
  }

  // The microphone hands its sound over late, and by a different amount at the pause than at the
  // resume: sound is cut by when it was captured, so what was heard just before the pause is kept
  // though it comes during it, what was heard in the pause is gone though it comes after the
  // resume, and the sound plays on across the pause without a hole.
  void soundIsCutByWhenItWasCaptured() {
    WriterBench bench;
    bench.options.captureMicrophone = true;
    QVERIFY(bench.helper->prepareWriter(bench.url(QStringLiteral("sound.mov")), 64, 64, bench.options));
    bench.helper->t0Host = MediaTime::zero();
    bench.startFeeding();
    constexpr int64_t tickNs = 1'000'000'000 / 30;
    constexpr int64_t tenthNs = 100'000'000;
    const auto hear = [&](int64_t from, int64_t until) {
      for (int64_t tenth = from; tenth < until; ++tenth)
        bench.audio.sync([&] { bench.helper->handleMicrophoneSample(writerSine(tenth * tenthNs)); });
    };
    for (int tick = 0; tick < 30; ++tick) bench.append(writerSolid(64, 64, 200), MediaTime(tick * tickNs, MediaTime::kHostTimescale));
    hear(0, 8);
    QVERIFY(bench.helper->pauseTimeline.pause(MediaTime(1, 1)));
    hear(8, 11);  // 0.2 s late: the last 0.2 s before the pause, and the pause's first 0.1 s
    QVERIFY(bench.helper->pauseTimeline.resume(MediaTime(2, 1)));
    hear(19, 30);  // 0.1 s late: the pause's last 0.1 s, then the second after it
    const int64_t resumedNs = bench.helper->pauseTimeline.totalPausedHost().convertScale(MediaTime::kHostTimescale).value() +
                              1'000'000'000;
    for (int64_t at = resumedNs; at < 3'000'000'000; at += tickNs)
      bench.append(writerSolid(64, 64, 200), MediaTime(at, MediaTime::kHostTimescale));
    bench.helper->stopHostNs = 3'000'000'000;
    QVERIFY(bench.helper->finish());

    const QString path = bench.url(QStringLiteral("sound.mov")).toLocalFile();
    const QJsonObject probe = MediaTools::ffprobe(path);
    double soundEnd = 0;
    for (const auto& stream : probe.value(QStringLiteral("streams")).toArray())
      if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QStringLiteral("audio"))
        soundEnd = stream.toObject().value(QStringLiteral("start_time")).toString().toDouble() +
                   stream.toObject().value(QStringLiteral("duration")).toString().toDouble();
    qInfo("sound ends at %.3f s", soundEnd);
    // One second before the pause and what was kept of the one after it.
    QVERIFY2(soundEnd > 1.9 && soundEnd < 2.05, qPrintable(QString::number(soundEnd)));
    const QString silences = writerSilences(path, soundEnd);
    QVERIFY2(silences.isEmpty(), qPrintable(silences));
  }

  // The streams go on delivering while the stop takes them down: a picture captured after the
  // stop is left out though it comes before the writer finishes, one captured before it is kept
  // though it comes after it, so the picture ends in the tick the stop fell in, where the sound ends.
  void thePictureEndsWithTheSoundAtTheStop() {
    WriterBench bench;
    bench.options.captureMicrophone = true;
    QVERIFY(bench.helper->prepareWriter(bench.url(QStringLiteral("stop.mov")), 64, 64, bench.options));
    bench.helper->t0Host = MediaTime::zero();
    bench.startFeeding();
    constexpr int64_t tickNs = 1'000'000'000 / 30;
    const auto atTick = [](int64_t tick) { return MediaTime(tick * tickNs, MediaTime::kHostTimescale); };
    for (int tick = 0; tick < 90; ++tick) bench.append(writerSolid(64, 64, 200), atTick(tick));
    bench.helper->stopHostNs = 3'010'000'000;  // 10 ms into tick 90
    for (int64_t tenth = 0; tenth < 32; ++tenth)
      bench.audio.sync([&] { bench.helper->handleMicrophoneSample(writerSine(tenth * 100'000'000)); });
    for (int tick = 90; tick < 100; ++tick) bench.append(writerSolid(64, 64, 200), atTick(tick));
    QVERIFY(bench.helper->finish());

    const QJsonObject probe = MediaTools::ffprobe(bench.url(QStringLiteral("stop.mov")).toLocalFile());
    double pictureEnd = -1;
    double soundEnd = -1;
    for (const auto& value : probe.value(QStringLiteral("streams")).toArray()) {
      const QJsonObject stream = value.toObject();
      const double end = stream.value(QStringLiteral("start_time")).toString().toDouble() +
                         stream.value(QStringLiteral("duration")).toString().toDouble();
      if (stream.value(QStringLiteral("codec_type")).toString() == QStringLiteral("video")) pictureEnd = end;
      if (stream.value(QStringLiteral("codec_type")).toString() == QStringLiteral("audio")) soundEnd = end;
    }
    qInfo("the picture ends at %.4f s, the sound at %.4f s", pictureEnd, soundEnd);
    QVERIFY2(std::abs(pictureEnd - 91.0 / 30.0) < 0.002, qPrintable(QString::number(pictureEnd)));
    QVERIFY2(std::abs(soundEnd - 3.01) < 1.0 / 30.0, qPrintable(QString::number(soundEnd)));
  }

  // Every display's stream ticks from its own start: after a switch the pictures come between
  // the movie's ticks (here 3 ms after them, then about half a tick after them with a little
  // jitter either way), and at the switch both displays deliver for a tick. Every picture still
  // lasts whole ticks of the movie, the switch's tick once.
  void picturesOfEveryDisplayKeepToTheMoviesTicks() {
    WriterBench bench;
    QVERIFY(bench.helper->prepareWriter(bench.url(QStringLiteral("grid.mov")), 64, 64, bench.options));
    bench.helper->t0Host = MediaTime::zero();
    bench.startFeeding();
    constexpr int64_t tickNs = 1'000'000'000 / 30;
    const auto at = [](int64_t ns) { return MediaTime(ns, MediaTime::kHostTimescale); };
    for (int tick = 0; tick < 45; ++tick) bench.append(writerSolid(64, 64, 40), at(tick * tickNs + 3'000'000));
    for (int tick = 44; tick < 90; ++tick)
      bench.append(writerSolid(64, 64, 240), at(tick * tickNs + 16'000'000 + (tick % 2 ? 1'500'000 : -1'500'000)));
    bench.helper->stopHostNs = 90 * tickNs;  // the stop moved to a tick's end, as the engine does
    QVERIFY(bench.helper->finish());
    const QString path = bench.url(QStringLiteral("grid.mov")).toLocalFile();
    const QString fault = SckSession::tickSampleFault(path, 30, 0);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const MediaTools::FrameCount count = MediaTools::countFrames(path);
    QVERIFY2(count.ok, qPrintable(count.errors));
    QCOMPARE(count.frames.value(0), qint64(90));
  }

  void aMovieWithoutRealFramesIsNotKept() {
    {
      WriterBench bench;
      QVERIFY(bench.helper->prepareWriter(bench.url(QStringLiteral("empty.mov")), 64, 64, bench.options));
      bench.startFeeding();
      LogCapture log;
      QVERIFY(!bench.helper->finish());
      QVERIFY(!QFileInfo::exists(bench.url(QStringLiteral("empty.mov")).toLocalFile()));
      QVERIFY(!log.contains(QStringLiteral("Not saving a synthetic black frame")));
    }
    {
      WriterBench bench;
      QVERIFY(bench.helper->prepareWriter(bench.url(QStringLiteral("broken.mov")), 64, 64, bench.options));
      bench.startFeeding();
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
    bench.startFeeding();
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
