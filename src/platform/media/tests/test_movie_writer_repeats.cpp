#include "platform/testing/test_registry.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture_lag_bound.h"
#include "platform/media/tests/fixtures/cores_held.h"
#include "platform/media/tests/fixtures/movie_finish.h"
#include "platform/media/tests/fixtures/written_repeats.h"
#include "platform/media/video_frame_grabber.h"
#include "platform/testing/media_tools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <thread>
#include <sched.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 192;
constexpr int kFps = 30;

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
  }
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAll());
}

// A picture of its own colour, with a texture the encoder has to spend bits on; with `grain`, a
// fine noise over the texture too, which an encoder cannot code at once at a low bit rate and
// refines picture after picture when it is handed the picture again.
PixelBuffer picture(uint32_t colour, int seed, bool grain = false) {
  PixelBuffer buffer = PixelBuffer::make(kWidth, kHeight, PixelBuffer::Format::bgra);
  uint32_t noise = 0x9e3779b9u * uint32_t(seed + 1);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(buffer.data() + size_t(y) * size_t(buffer.bytesPerRow()));
    for (int x = 0; x < kWidth; ++x) {
      row[x] = (x / 8 + y / 8 + seed) % 3 == 0 && x > kWidth / 2 ? 0xff000000u | ((colour ^ 0x303030u) & 0xffffffu)
                                                                : colour;
      if (grain && x > kWidth / 2) {
        noise = noise * 1664525u + 1013904223u;
        row[x] ^= (noise >> 8) & 0x1f1f1fu;
      }
    }
  }
  return buffer;
}

bool near(QRgb got, uint32_t expected) {
  return std::abs(qRed(got) - qRed(expected)) < 14 && std::abs(qGreen(got) - qGreen(expected)) < 14 &&
         std::abs(qBlue(got) - qBlue(expected)) < 14;
}


// The writer takes a picture once its queue has room; false if it never does.
bool appendWhenReady(MovieWriterInput& video, const PixelBuffer& picture, MediaTime time) {
  for (int tries = 0; tries < 20000; ++tries) {
    if (video.isReadyForMoreMediaData() && video.appendPixelBuffer(picture, time)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// Ends the movie and waits for its last write; false if it never ends.
bool finishWriting(MovieWriter& writer, MovieWriterInput& video) {
  video.markAsFinished();
  return finishedWithin(writer, std::chrono::seconds(60));
}

}  // namespace

class MovieWriterRepeatsTest : public QObject {
  Q_OBJECT

 private slots:
  // A still screen hands the writer the same picture on every tick. The movie keeps one sample a
  // tick at its stated rate, each repeat decodes to exactly the picture it repeats, key frames
  // come at least every two seconds however long the screen stays still, and the decoders the
  // project reads movies with (FFmpeg's, GStreamer's, the app's own frame grabber) take it
  // without a complaint. A grainy picture at a low bit rate is one an encoder handed it again
  // goes on refining: a repeat the encoder made shows as a picture unlike the one before. Such a
  // picture is judged after the first change until the file lags by the lag bound, when ticks go
  // to the encoder to bring its pictures out, which may refine it. x265 sizes its frame
  // threads (and with them how many pictures it holds) by the cores it may use, so HEVC is also
  // written on two, as on a small laptop or a CI runner.
  void aStillScreenKeepsEveryTickAsTheSamePicture_data() {
    QTest::addColumn<bool>("hevc");
    QTest::addColumn<bool>("grain");
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<int>("cores");
    for (bool grain : {false, true}) {
      const char* suffix = grain ? ", grain at a low bit rate" : "";
      QTest::addRow("H.264%s", suffix) << false << grain << QStringLiteral("h264parse ! avdec_h264") << 0;
      QTest::addRow("HEVC%s", suffix) << true << grain << QStringLiteral("h265parse ! avdec_h265") << 0;
      QTest::addRow("HEVC%s, on two cores", suffix) << true << grain << QStringLiteral("h265parse ! avdec_h265") << 2;
    }
  }
  void aStillScreenKeepsEveryTickAsTheSamePicture() {
    QFETCH(bool, hevc);
    QFETCH(bool, grain);
    QFETCH(QString, decoder);
    QFETCH(int, cores);
    const CoresHeld held(cores);
    struct Run {
      uint32_t colour;
      int ticks;
    };
    // A run longer than the key frame interval; single pictures between runs.
    const std::vector<Run> runs = {{0xff2060d0u, 1},  {0xffd0a020u, 40}, {0xff30b040u, 100},
                                   {0xffc03070u, 1},  {0xff707070u, 5},  {0xff2060d0u, 30}};
    QTemporaryDir dir;
    QString error;
    auto writer = MovieWriter::create(dir.filePath(QStringLiteral("movie.mp4")), MovieFileType::mpeg4, &error);
    QVERIFY2(writer, qPrintable(error));
    MovieVideoSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.expectedFrameRate = kFps;
    settings.codec = hevc ? VideoCodec::hevc : VideoCodec::h264;
    if (grain) settings.averageBitRate = 400000;
    auto video = MovieWriterInput::video(settings);
    writer->addInput(video);
    QVERIFY2(writer->startWriting(), qPrintable(writer->errorText()));
    writer->startSession(MediaTime::zero());
    int tick = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
      const PixelBuffer still = picture(runs[r].colour, int(r), grain);
      for (int i = 0; i < runs[r].ticks; ++i, ++tick) {
        QVERIFY2(appendWhenReady(*video, still, MediaTime(tick * 20LL, 600)), "the writer stopped taking pictures");
      }
    }
    QVERIFY(finishWriting(*writer, *video));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    const QString path = writer->path();

    QCOMPARE(run(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-err_detect"),
                                                     QStringLiteral("explode"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                     QStringLiteral("null"), QStringLiteral("-")}),
             QString());

    const QJsonObject stream = MediaTools::ffprobe(path).value(QStringLiteral("streams")).toArray().at(0).toObject();
    QCOMPARE(stream.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));
    QCOMPARE(stream.value(QStringLiteral("nb_frames")).toString().toInt(), tick);

    // Every tick decodes; within a run every picture is the first one's, bit for bit.
    const QStringList hashes = [&] {
      QStringList out;
      const QString text = run(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                   QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                                   QStringLiteral("framemd5"), QStringLiteral("-")});
      for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('#'))) out << line.section(QLatin1Char(','), 5).trimmed();
      return out;
    }();
    QCOMPARE(hashes.size(), tick);
    int at = 0;
    // The first picture is the movie's first tick: the run after it lags by the bound one tick early.
    const int beforeTheBound = int(kMovieMaxLagPts * kFps / 600) - 1;
    for (size_t r = 0; r < runs.size(); ++r) {
      for (int i = 1; i < (!grain ? runs[r].ticks : r == 1 ? beforeTheBound : 0); ++i)
        QVERIFY2(hashes[at + i] == hashes[at],
                 qPrintable(QStringLiteral("tick %1 of run %2 decodes unlike the run's first").arg(i).arg(r)));
      if (r) QVERIFY(hashes[at] != hashes[at - 1]);
      at += runs[r].ticks;
    }

    // Key frames every two seconds or sooner, to the end; repeats cost a few bytes each.
    const QJsonArray packets = QJsonDocument::fromJson(
                                   run(QStringLiteral("/usr/bin/ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                        QStringLiteral("packet=pts_time,flags,size"), QStringLiteral("-of"),
                                        QStringLiteral("json"), path})
                                       .toUtf8())
                                   .object()
                                   .value(QStringLiteral("packets"))
                                   .toArray();
    QCOMPARE(packets.size(), tick);
    double lastKey = 0;
    int largestRepeat = 0;
    for (int k = 0; k < packets.size(); ++k) {
      const QJsonObject packet = packets[k].toObject();
      const double pts = packet.value(QStringLiteral("pts_time")).toString().toDouble();
      const bool key = packet.value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K'));
      QVERIFY2(std::abs(pts - k / double(kFps)) < 1e-3, qPrintable(QStringLiteral("sample %1 at %2 s").arg(k).arg(pts)));
      QVERIFY2(pts - lastKey <= 2.0 + 1e-6, qPrintable(QStringLiteral("no key frame from %1 s to %2 s").arg(lastKey).arg(pts)));
      if (key) lastKey = pts;
      else if (k && hashes[k] == hashes[k - 1])
        largestRepeat = std::max(largestRepeat, packet.value(QStringLiteral("size")).toString().toInt());
    }
    // HEVC's repeat is a slice for each row of 64×64 blocks.
    const int repeatBound = hevc ? 24 * ((kHeight + 63) / 64) : 32;
    QVERIFY2(largestRepeat > 0 && largestRepeat <= repeatBound, qPrintable(QStringLiteral("a repeat of %1 bytes").arg(largestRepeat)));

    int gstExit = 0;
    const QString gst = run(QStringLiteral("/usr/bin/gst-launch-1.0"),
                            QStringList{QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + path,
                                        QStringLiteral("!"), QStringLiteral("qtdemux"), QStringLiteral("!")}
                                + decoder.split(QLatin1Char(' ')) + QStringList{QStringLiteral("!"), QStringLiteral("fakesink")},
                            &gstExit);
    QVERIFY2(gstExit == 0 && gst.trimmed().isEmpty(), qPrintable(gst));

    // Times inside runs, one of them past the key frame the long run needed.
    for (const auto& [seconds, colour] : {std::pair{0.7, runs[1].colour}, std::pair{2.2, runs[2].colour},
                                          std::pair{4.3, runs[2].colour}, std::pair{5.6, runs[5].colour}}) {
      const auto frame = VideoFrameGrabber::frame(path, {seconds}, QSize(kWidth, kHeight));
      QVERIFY2(frame, qPrintable(QStringLiteral("no picture at %1 s").arg(seconds)));
      const QRgb got = reinterpret_cast<const QRgb*>(frame->pixels.constData())[kHeight / 2 * kWidth + kWidth / 4];
      QVERIFY2(near(got, colour), qPrintable(QStringLiteral("%1 s: %2, not %3").arg(seconds).arg(got, 8, 16).arg(colour, 8, 16)));
    }
  }

  // A still screen but for one change a second. The encoder holds the last pictures it was given
  // until it is given more, and once the file lags by the lag bound (half a second) it is handed
  // the picture again until they come out: each change costs the encoder as many pictures as it
  // holds. The movie shows every change at its tick, every tick from the bound and those pictures
  // on to the next change is the writer's own repeat, and the encoder's pictures are few: at most
  // nine for each change, on two cores and on every core of the machine (with the preset's own
  // lookahead it held eleven on two cores, and one more for each further core: on fifteen,
  // twenty-five for each).
  void aStillScreenHandsTheEncoderFewPicturesForEachChange_data() {
    QTest::addColumn<int>("cores");
    QTest::newRow("two cores") << 2;
    QTest::newRow("every core") << CPU_SETSIZE;
  }

  void aStillScreenHandsTheEncoderFewPicturesForEachChange() {
    QFETCH(int, cores);
    // x264 holds one picture more for each frame thread, and would take a thread for each core the
    // opening thread may run on (its threads inherit the mask).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    QVERIFY(sched_getaffinity(0, sizeof allowed, &allowed) == 0);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    QVERIFY(sched_setaffinity(0, sizeof some, &some) == 0);
    struct Restore {
      cpu_set_t mask;
      ~Restore() { sched_setaffinity(0, sizeof mask, &mask); }
    } restore{allowed};

    constexpr int fps = 60, changes = 6, ticks = changes * fps;
    QTemporaryDir dir;
    QString error;
    auto writer = MovieWriter::create(dir.filePath(QStringLiteral("movie.mp4")), MovieFileType::mpeg4, &error);
    QVERIFY2(writer, qPrintable(error));
    MovieVideoSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.expectedFrameRate = fps;
    auto video = MovieWriterInput::video(settings);
    writer->addInput(video);
    QVERIFY2(writer->startWriting(), qPrintable(writer->errorText()));
    writer->startSession(MediaTime::zero());
    PixelBuffer still;
    for (int tick = 0; tick < ticks; ++tick) {
      if (tick % fps == 0) still = picture(0xff000000u | (0x2a4f13u * uint32_t(tick / fps + 1)), tick / fps);
      QVERIFY2(appendWhenReady(*video, still, MediaTime(tick * 10LL, 600)), "the writer stopped taking pictures");
    }
    QVERIFY(finishWriting(*writer, *video));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    const QString path = writer->path();

    QStringList hashes;
    for (const QString& line : run(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                       QStringLiteral("-err_detect"), QStringLiteral("explode"),
                                                                       QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                                       QStringLiteral("framemd5"), QStringLiteral("-")})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      if (!line.startsWith(QLatin1Char('#'))) hashes << line.section(QLatin1Char(','), 5).trimmed();
    QCOMPARE(hashes.size(), ticks);
    const std::vector<bool> repeats = WrittenRepeats::of(path);
    QCOMPARE(int(repeats.size()), ticks);
    // The first change finds the encoder empty: it takes the encoder's whole depth of pictures to
    // bring that one out; each later change, the pictures it holds.
    const auto perChange = [](int second) { return second == 0 ? 16 : 9; };
    const int boundTick = int(kMovieMaxLagPts * fps / 600);
    QString plan;  // the ticks as written: E the encoder's picture, r the writer's repeat
    for (int k = 0; k < ticks; ++k) plan += repeats[size_t(k)] ? QLatin1Char('r') : QLatin1Char('E');
    for (int k = 0; k < ticks; ++k) {
      if (k % fps == 0 && k) QVERIFY2(hashes[k] != hashes[k - 1], qPrintable(QStringLiteral("the change at tick %1 is not there").arg(k)));
      if (k % fps >= boundTick + perChange(k / fps))
        QVERIFY2(repeats[size_t(k)], qPrintable(QStringLiteral("tick %1 is the encoder's picture, with the file not behind: %2").arg(k).arg(plan)));
      if (repeats[size_t(k)]) QVERIFY2(hashes[k] == hashes[k - 1], qPrintable(QStringLiteral("the repeat at tick %1 decodes unlike the tick before").arg(k)));
    }
    for (int second = 0; second < changes; ++second) {
      const int encoded = int(plan.mid(second * fps, fps).count(QLatin1Char('E')));
      QVERIFY2(encoded <= perChange(second), qPrintable(QStringLiteral("%1 of the encoder's pictures for the change at %2 s on %3 cores: %4")
                                                          .arg(encoded).arg(second).arg(FFmpegSupport::availableCores()).arg(plan)));
    }
  }

  // A source change hands a picture timed into a tick a repeat of the old source already took:
  // once while that repeat still waits for its picture's packet, once where it went to the
  // encoder as a key frame. The movie keeps every picture, one sample a tick at most, its times
  // always going forward.
  void aPictureTimedIntoARepeatsTickTakesATickOfItsOwn() {
    constexpr int fps = 60;
    struct Hand {
      int picture;
      int pts600;
    };
    std::vector<Hand> hands;
    auto still = [&](int picture, int from, int to) {
      for (int at = from; at <= to; at += 10) hands.push_back({picture, at});
    };
    still(0, 0, 30);
    still(1, 26, 26);     // into the waiting repeat's tick
    still(2, 36, 36);
    still(3, 46, 1200);   // the tick at two seconds goes to the encoder as a key frame
    still(4, 1196, 1196);
    still(5, 1206, 1246);
    QTemporaryDir dir;
    QString error;
    auto writer = MovieWriter::create(dir.filePath(QStringLiteral("movie.mp4")), MovieFileType::mpeg4, &error);
    QVERIFY2(writer, qPrintable(error));
    MovieVideoSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.expectedFrameRate = fps;
    auto video = MovieWriterInput::video(settings);
    writer->addInput(video);
    QVERIFY2(writer->startWriting(), qPrintable(writer->errorText()));
    writer->startSession(MediaTime::zero());
    std::vector<PixelBuffer> pictures;
    for (int p = 0; p < 6; ++p) pictures.push_back(picture(0xff000000u | (0x2a4f13u * uint32_t(p + 1)), p));
    for (const Hand& hand : hands) {
      QVERIFY2(appendWhenReady(*video, pictures[size_t(hand.picture)], MediaTime(hand.pts600, 600)), "the writer stopped taking pictures");
    }
    QVERIFY(finishWriting(*writer, *video));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    const QString path = writer->path();

    QCOMPARE(run(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-err_detect"),
                                                     QStringLiteral("explode"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                     QStringLiteral("null"), QStringLiteral("-")}),
             QString());
    const QStringList times = run(QStringLiteral("/usr/bin/ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                   QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=dts"),
                                   QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(times.size() > 100);
    const int tick = 600 / fps;
    for (int k = 1; k < times.size(); ++k) {
      const int gap = times[k].toInt() - times[k - 1].toInt();
      QVERIFY2(gap > tick / 2, qPrintable(QStringLiteral("samples %1 and %2 %3/600 s apart").arg(k - 1).arg(k).arg(gap)));
    }
    QVERIFY2(times.size() <= times.last().toInt() / tick + 1, qPrintable(QStringLiteral("%1 samples").arg(times.size())));

    // Each picture handed is in the movie, in the order handed (told apart by the colour of its
    // plain half, which the encoder's refinements of a still picture leave alone).
    QProcess pixels;
    pixels.setStandardInputFile(QProcess::nullDevice());
    pixels.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
                  QStringLiteral("format=rgb24,crop=1:1:%1:%2").arg(kWidth / 4).arg(kHeight / 2), QStringLiteral("-fps_mode"),
                  QStringLiteral("passthrough"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    QVERIFY(pixels.waitForFinished(60000));
    const QByteArray rgb = pixels.readAllStandardOutput();
    QCOMPARE(rgb.size(), times.size() * 3);
    std::vector<int> order;
    for (int k = 0; k < times.size(); ++k) {
      const QRgb got = qRgb(uchar(rgb[3 * k]), uchar(rgb[3 * k + 1]), uchar(rgb[3 * k + 2]));
      int which = -1;
      for (int p = 0; p < 6; ++p)
        if (near(got, 0x2a4f13u * uint32_t(p + 1))) which = p;
      QVERIFY2(which >= 0, qPrintable(QStringLiteral("sample %1 is %2").arg(k).arg(got, 8, 16)));
      if (order.empty() || order.back() != which) order.push_back(which);
    }
    QCOMPARE(order, std::vector<int>({0, 1, 2, 3, 4, 5}));
  }
};

QUILLORA_TEST_MAIN(MovieWriterRepeatsTest)
#include "test_movie_writer_repeats.moc"
