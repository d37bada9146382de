#include "platform/testing/test_registry.h"
#include "platform/media/converted_picture_budget.h"
#include "platform/media/encoder_thread_priority.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture_lag_bound.h"
#include "platform/media/tests/fixtures/cores_held.h"
#include "platform/media/tests/fixtures/movie_finish.h"
#include "platform/media/tests/fixtures/picture_movie.h"
#include "platform/media/video_frame_grabber.h"
#include "platform/testing/media_tools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// One audio buffer as a caller hands it over: its start against the session start and its length.
struct TimedAudio {
  double start;
  int frames;
};
using AudioPlan = std::vector<TimedAudio>;
constexpr double kSoundLag = 0.5;  // seconds of picture handed over before the sound of their time

// Buffers of `frames` one after another from `from` to `to` (seconds), each shifted by `step`
// against the previous one's end (negative: overlapping).
AudioPlan audioRun(double from, double to, int frames = 1024, double step = 0.0) {
  AudioPlan plan;
  for (double t = from; t < to; t += frames / 48000.0 + step) plan.push_back({t, frames});
  return plan;
}

AudioPlan operator+(AudioPlan a, const AudioPlan& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A small movie of one picture input (160x96 at 30 fps) and one sound input, its session begun
// at 1000 s as a capture clock's times are; `at` gives a time that many seconds into it.
struct TwoTrackMovie {
  std::unique_ptr<MovieWriter> writer;
  std::shared_ptr<MovieWriterInput> video;
  std::shared_ptr<MovieWriterInput> sound;
  const MediaTime sessionStart{1000 * 48000LL, 48000};
  VideoCodec codec = VideoCodec::h264;
  // `keyFrameInterval` 0: the writer's own.
  QString open(const QString& path, int keyFrameInterval = 0, MovieFileType type = MovieFileType::mpeg4) {
    QString error;
    writer = MovieWriter::create(path, type, &error);
    if (!writer) return QStringLiteral("no writer: %1").arg(error);
    MovieVideoSettings videoSettings;
    videoSettings.width = 160;
    videoSettings.height = 96;
    videoSettings.expectedFrameRate = 30;
    videoSettings.codec = codec;
    if (keyFrameInterval > 0) videoSettings.maxKeyFrameInterval = keyFrameInterval;
    video = MovieWriterInput::video(videoSettings);
    sound = MovieWriterInput::audio(MovieAudioSettings{});
    writer->addInput(video);
    writer->addInput(sound);
    if (!writer->startWriting()) return QStringLiteral("not started: %1").arg(writer->errorText());
    writer->startSession(sessionStart);
    return {};
  }
  MediaTime at(double seconds) const { return sessionStart + MediaTime(std::llround(seconds * 48000), 48000); }
};

// Appends as a capture source does: as soon as the input takes more, retrying while it is full.
template <typename Append>
void appendWhenReady(const std::shared_ptr<MovieWriterInput>& input, Append append) {
  for (int tries = 0; tries < 20000; ++tries) {
    if (input->isReadyForMoreMediaData() && append()) return;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  QFAIL("the writer stopped taking media");
}


QJsonArray probePackets(const QString& path, const QString& stream) {
  QProcess probe;
  probe.setStandardInputFile(QProcess::nullDevice());
  probe.start(QStringLiteral("/usr/bin/ffprobe"),
              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), stream,
               QStringLiteral("-show_entries"), QStringLiteral("packet=dts_time,duration_time"), QStringLiteral("-of"),
               QStringLiteral("json"), path});
  if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return {};
  return QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value(QStringLiteral("packets")).toArray();
}

// The nice values of this process's threads, by thread id.
std::map<QString, int> threadNiceValues() {
  std::map<QString, int> values;
  for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // Field 19; the fields after the command's closing parenthesis start at field 3.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 16) values[tid] = fields[16].toInt();
  }
  return values;
}

}  // namespace

Q_DECLARE_METATYPE(AudioPlan)
Q_DECLARE_METATYPE(VideoCodec)
Q_DECLARE_METATYPE(MovieFileType)

class MovieWriterTimingTest : public QObject {
  Q_OBJECT

 private slots:
  // Frames in memory the caller owns (a capture's shared memory) are converted from that memory:
  // the movie shows their pixels, and the writer lets go of every frame once it has encoded it,
  // so that the capture can reuse its buffers.
  void framesInTheCallersMemoryAreEncodedAndLetGo() {
    QTemporaryDir dir;
    auto [writer, video, error] = startedPictureMovie(dir, 160, 96, 30);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const int stride = 160 * 4 + 64;  // rows padded, as a capture's may be
    auto memory = std::make_shared<std::vector<uint8_t>>(size_t(stride) * 96);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 160; ++x)
        reinterpret_cast<uint32_t*>(memory->data() + size_t(y) * stride)[x] = x < 80 ? 0xff2060d0u : 0xffd0a020u;
    for (int i = 0; i < 15; ++i) {
      const PixelBuffer frame = PixelBuffer::wrapBGRA(memory->data(), 160, 96, stride, memory);
      appendWhenReady(video, [&] { return video->appendPixelBuffer(frame, MediaTime(i * 20LL, 600)); });
    }
    video->markAsFinished();
    QVERIFY(finishedWithin(*writer, std::chrono::seconds(60)));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    QCOMPARE(memory.use_count(), 1L);  // no frame still held anywhere

    const auto picture = VideoFrameGrabber::frame(writer->path(), {0.2}, QSize(160, 96));
    QVERIFY(picture);
    QCOMPARE(picture->size, QSize(160, 96));
    auto near = [&](int x, int y, QRgb expected) {
      const QRgb got = reinterpret_cast<const QRgb*>(picture->pixels.constData() + size_t(y) * 160 * 4)[x];
      return std::abs(qRed(got) - qRed(expected)) < 12 && std::abs(qGreen(got) - qGreen(expected)) < 12 &&
             std::abs(qBlue(got) - qBlue(expected)) < 12;
    };
    QVERIFY(near(20, 48, 0xff2060d0u));
    QVERIFY(near(140, 48, 0xffd0a020u));
  }

  // A picture of the movie's size is converted as it is queued, so the caller's buffer (a capture's
  // shared memory) is free again as soon as the append returns, however far the encoder is
  // behind; and the queue holds the seconds of pictures a busy spell of the machine leaves the
  // encoder behind by (a capture with its few buffers otherwise skips ticks whenever the encoder
  // falls behind further than the queue holds). A picture that needs scaling is still held until
  // it is encoded, and the movie shows both kinds.
  void queuedPicturesLetGoOfTheCallersBuffer() {
    QTemporaryDir dir;
    auto [writer, video, error] = startedPictureMovie(dir, 1280, 720, 60);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    auto paint = [](int width, int height, uint32_t colour) {
      auto memory = std::make_shared<std::vector<uint32_t>>(size_t(width) * size_t(height), colour);
      return std::make_pair(memory, PixelBuffer::wrapBGRA(reinterpret_cast<uint8_t*>(memory->data()), width, height,
                                                          width * 4, memory));
    };
    constexpr int queued = 120;  // 2 s at 60 fps
    for (int i = 0; i < queued; ++i) {
      auto [memory, picture] = paint(1280, 720, 0xff2060d0u);
      // Back to back, faster than any encoder takes them: the queue must have room for all.
      QVERIFY2(video->appendPixelBuffer(picture, MediaTime(i * 10LL, 600)), qPrintable(QString::number(i)));
      picture = PixelBuffer();
      QVERIFY2(memory.use_count() == 1, qPrintable(QStringLiteral("picture %1 is still held").arg(i)));
    }
    auto [scaledMemory, scaled] = paint(640, 360, 0xffd0a020u);
    appendWhenReady(video, [&, &scaled = scaled] { return video->appendPixelBuffer(scaled, MediaTime(queued * 10LL, 600)); });
    scaled = PixelBuffer();
    video->markAsFinished();
    QVERIFY(finishedWithin(*writer, std::chrono::seconds(60)));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    QCOMPARE(scaledMemory.use_count(), 1L);

    for (const auto& [at, expected] : {std::pair{0.4, 0xff2060d0u}, std::pair{(queued - 0.4) / 60.0, 0xffd0a020u}}) {
      const auto frame = VideoFrameGrabber::frame(writer->path(), {at}, QSize(1280, 720));
      QVERIFY2(frame, qPrintable(QStringLiteral("no frame at %1 s of %2").arg(at).arg(writer->path())));
      const QRgb got = reinterpret_cast<const QRgb*>(frame->pixels.constData())[720 / 2 * 1280 + 640];
      QVERIFY2(std::abs(qRed(got) - qRed(expected)) < 12 && std::abs(qGreen(got) - qGreen(expected)) < 12 &&
                   std::abs(qBlue(got) - qBlue(expected)) < 12,
               qPrintable(QStringLiteral("%1 s: %2").arg(at).arg(got, 8, 16)));
    }
  }

  // The finished movie is the plain one, whatever few samples its sound ends with: its pictures
  // one tick each from zero to the last, its sound from zero too (the encoder's priming skipped
  // by its edit list), and every sample of both read back.
  void theFinishedMovieStartsBothTracksAtZeroAndKeepsEveryTick_data() {
    QTest::addColumn<int>("soundSamples");
    QTest::newRow("whole frames") << 48 * 1024;
    QTest::newRow("ends 7 samples into a frame") << 48 * 1024 + 7;
    QTest::newRow("ends 40 samples into a frame") << 48 * 1024 + 40;
    QTest::newRow("ends 1000 samples into a frame") << 48 * 1024 + 1000;
  }
  void theFinishedMovieStartsBothTracksAtZeroAndKeepsEveryTick() {
    QFETCH(int, soundSamples);
    constexpr int fps = 30, pictures = 31;
    QTemporaryDir dir;
    QString error;
    auto writer = MovieWriter::create(dir.filePath(QStringLiteral("movie.mov")), MovieFileType::quickTimeMovie, &error);
    QVERIFY2(writer, qPrintable(error));
    MovieVideoSettings videoSettings;
    videoSettings.width = 160;
    videoSettings.height = 96;
    videoSettings.expectedFrameRate = fps;
    auto video = MovieWriterInput::video(videoSettings);
    auto sound = MovieWriterInput::audio(MovieAudioSettings{});
    writer->addInput(video);
    writer->addInput(sound);
    writer->startSessionAtFirstPicture();
    QVERIFY2(writer->startWriting(), qPrintable(writer->errorText()));
    const MediaTime firstPicture(5 * 48000LL, 48000);
    // Sound from before the first picture (the recording's clock started earlier) is left out.
    constexpr int early = 4800;
    for (int at = -early; at < soundSamples; at += 960) {
      const int frames = std::min(960, soundSamples - at);
      const AudioSampleBuffer buffer(std::vector<float>(size_t(frames) * 2, 0.1f), 2, 48000.0,
                                     firstPicture + MediaTime(at, 48000));
      appendWhenReady(sound, [&] { return sound->appendAudio(buffer); });
      if (at == -early) {
        PixelBuffer frame = PixelBuffer::make(160, 96, PixelBuffer::Format::bgra);
        for (int i = 0; i < pictures; ++i) {
          std::memset(frame.data(), 0x20 + 4 * i, size_t(frame.bytesPerRow()) * 96);
          appendWhenReady(video, [&] { return video->appendPixelBuffer(frame, firstPicture + MediaTime(i * 20LL, 600)); });
          frame = PixelBuffer::make(160, 96, PixelBuffer::Format::bgra);
        }
      }
    }
    video->markAsFinished();
    sound->markAsFinished();
    QVERIFY(finishedWithin(*writer, std::chrono::seconds(60)));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);

    const QJsonArray streams = MediaTools::ffprobe(writer->path()).value(QStringLiteral("streams")).toArray();
    QCOMPARE(streams.size(), 2);
    for (const auto& value : streams) {
      const QJsonObject stream = value.toObject();
      // A movie left fragmented (its rewrite refused) has no sample count in its header.
      QVERIFY2(!stream.value(QStringLiteral("nb_frames")).toString().isEmpty(), "the movie was left fragmented");
      QCOMPARE(stream.value(QStringLiteral("start_time")).toString().toDouble(), 0.0);
    }
    const QJsonArray packets = probePackets(writer->path(), QStringLiteral("v:0"));
    QCOMPARE(packets.size(), pictures);
    for (int k = 0; k < packets.size(); ++k) {
      const QJsonObject packet = packets[k].toObject();
      QVERIFY2(std::abs(packet.value(QStringLiteral("dts_time")).toString().toDouble() - double(k) / fps) < 1e-6 &&
                   std::abs(packet.value(QStringLiteral("duration_time")).toString().toDouble() - 1.0 / fps) < 1e-6,
               qPrintable(QStringLiteral("picture %1 at %2 s for %3 s").arg(k)
                              .arg(packet.value(QStringLiteral("dts_time")).toString(),
                                   packet.value(QStringLiteral("duration_time")).toString())));
    }
    const QJsonObject audio = streams.at(1).toObject();
    const double soundSeconds = audio.value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::abs(soundSeconds - soundSamples / 48000.0) < 0.025, qPrintable(QString::number(soundSeconds)));
  }

  // The H.264 stream itself, taken out of its movie, states the recording's rate: a player of
  // the bare stream (or a decoder that stamps frames from it) shows each frame as long as it
  // was meant to last.
  void theBareStreamStatesTheRecordingsRate_data() {
    QTest::addColumn<int>("fps");
    QTest::newRow("24") << 24;
    QTest::newRow("30") << 30;
    QTest::newRow("60") << 60;
  }
  void theBareStreamStatesTheRecordingsRate() {
    QFETCH(int, fps);
    QTemporaryDir dir;
    auto [writer, video, error] = startedPictureMovie(dir, 160, 96, fps);
    QVERIFY2(writer && error.isEmpty(), qPrintable(error));
    const int tick = 600 / fps;
    for (int i = 0; i < 12; ++i) {
      PixelBuffer frame = PixelBuffer::make(160, 96, PixelBuffer::Format::bgra);
      std::memset(frame.data(), 0x20 + 8 * i, size_t(frame.bytesPerRow()) * 96);
      appendWhenReady(video, [&] { return video->appendPixelBuffer(frame, MediaTime(i * tick, 600)); });
    }
    video->markAsFinished();
    QVERIFY(finishedWithin(*writer, std::chrono::seconds(60)));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    const QString bare = dir.filePath(QStringLiteral("bare.h264"));
    QProcess extract;
    extract.setStandardInputFile(QProcess::nullDevice());
    extract.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), writer->path(),
                                             QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-bsf:v"),
                                             QStringLiteral("h264_mp4toannexb"), QStringLiteral("-f"), QStringLiteral("h264"), bare});
    QVERIFY(extract.waitForFinished(30000) && extract.exitCode() == 0);
    const QJsonArray streams = MediaTools::ffprobe(bare).value(QStringLiteral("streams")).toArray();
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams[0].toObject().value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("%1/1").arg(fps));
  }

  // Writers recording at once (a file per window) share one budget of queued pictures: two
  // screens' writers get half of it each, and each really holds its half back to back, the
  // caller's buffers let go of; the one left when the other finishes gets its whole wish again.
  void writersAtOnceShareTheQueuedPicturesBudget() {
    constexpr int width = 1920, height = 1080, fps = 60;
    constexpr size_t pictureBytes = size_t(width) * height * 3 / 2;
    QTemporaryDir firstDir, secondDir;
    auto first = startedPictureMovie(firstDir, width, height, fps);
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    const int alone = first.video->queueCapacity();
    const size_t total = ConvertedPictureBudget::shared().totalBytes();
    QCOMPARE(alone, int(std::clamp<size_t>(total / pictureBytes, ConvertedPictureBudget::kMinimumPictures, 2 * fps)));

    auto second = startedPictureMovie(secondDir, width, height, fps);
    QVERIFY2(second.error.isEmpty(), qPrintable(second.error));
    const int shared = second.video->queueCapacity();
    qInfo("budget %zu MiB: %d pictures alone, %d each of two", total >> 20, alone, shared);
    QCOMPARE(first.video->queueCapacity(), shared);
    QVERIFY2(2 * size_t(shared) * pictureBytes <= total || shared == ConvertedPictureBudget::kMinimumPictures,
             qPrintable(QStringLiteral("two of %1 pictures in %2 bytes").arg(shared).arg(total)));
    QVERIFY2(shared >= std::min(alone, int(total / 2 / pictureBytes)), qPrintable(QString::number(shared)));

    for (int i = 0; i < shared; ++i) {
      auto memory = std::make_shared<std::vector<uint32_t>>(size_t(width) * height, 0xff2060d0u | uint32_t(i));
      PixelBuffer picture =
          PixelBuffer::wrapBGRA(reinterpret_cast<uint8_t*>(memory->data()), width, height, width * 4, memory);
      QVERIFY2(second.video->appendPixelBuffer(picture, MediaTime(i * 10LL, 600)), qPrintable(QString::number(i)));
      picture = PixelBuffer();
      QVERIFY2(memory.use_count() == 1, qPrintable(QStringLiteral("picture %1 is still held").arg(i)));
    }
    second.video->markAsFinished();
    QVERIFY(finishedWithin(*second.writer, std::chrono::seconds(120)));
    QCOMPARE(second.writer->status(), MovieWriter::Status::completed);
    QCOMPARE(first.video->queueCapacity(), alone);
    first.video->markAsFinished();
    QVERIFY(finishedWithin(*first.writer, std::chrono::seconds(60)));
  }

  // An encoder slower than the screen (x265 at 1080p60 on most machines, always on noise; x264 on
  // a busy one): the file on disk keeps up with the screen all the same, its pictures not yet in
  // it (waiting for the encoder or held by it) within the lag bound and its open fragment within
  // half a second more, so that a crash at any moment loses no more than that. The encoder's
  // pace costs pictures instead: those that fall out of the bound are let go and counted. Pictures
  // are offered at 60 fps as a capture does, to a real-time input, which takes every one. What is
  // judged is what a copy of the growing file keeps (its last picture against the newest one
  // offered), and that every picture taken is in the finished movie or counted as let go.
  void aSlowEncodersFileKeepsUpWithTheScreen_data() {
    QTest::addColumn<VideoCodec>("codec");
    QTest::newRow("HEVC") << VideoCodec::hevc;
    QTest::newRow("H.264") << VideoCodec::h264;
  }
  void aSlowEncodersFileKeepsUpWithTheScreen() {
    QFETCH(VideoCodec, codec);
    constexpr int width = 1920, height = 1080, fps = 60, seconds = 8;
    QTemporaryDir dir;
    // Bits enough for the noise to be coded, not skipped: what makes every picture cost. Two
    // cores, as a small laptop has (and a busy machine leaves): x264 too is slower than the screen.
    const CoresHeld held(2);
    auto [writer, video, error] = startedPictureMovie(dir, width, height, fps, false, codec, 80000000, true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    std::vector<std::shared_ptr<std::vector<uint32_t>>> noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 6; ++i) {
      auto memory = std::make_shared<std::vector<uint32_t>>(size_t(width) * height);
      for (uint32_t& pixel : *memory) pixel = 0xff000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
      noise.push_back(memory);
    }
    int offered = 0, taken = 0;
    const auto start = std::chrono::steady_clock::now();
    for (; offered < seconds * fps; ++offered) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(offered) * 1000000 / fps));
      const auto& memory = noise[size_t(offered) % noise.size()];
      const PixelBuffer picture =
          PixelBuffer::wrapBGRA(reinterpret_cast<uint8_t*>(memory->data()), width, height, width * 4, memory);
      if (video->isReadyForMoreMediaData() && video->appendPixelBuffer(picture, MediaTime(offered * 10LL, 600)))
        ++taken;
    }
    // What a kill at this moment would leave behind.
    const QString copy = dir.filePath(QStringLiteral("killed.mp4"));
    QVERIFY(QFile::copy(writer->path(), copy));
    const double newest = double(offered - 1) / fps;
    video->markAsFinished();
    QVERIFY(finishedWithin(*writer, std::chrono::seconds(300)));
    const FragmentedMovieSalvage::Layout kept = FragmentedMovieSalvage::scanFile(copy);
    const int64_t written = MediaTools::ffprobe(writer->path())
                                .value(QStringLiteral("streams")).toArray().at(0).toObject()
                                .value(QStringLiteral("nb_frames")).toString().toLongLong();
    const int64_t dropped = video->droppedPictures();
    // The pictures in the file are as far apart as the encoder took for each (the file itself says
    // how long its slowest took near the end, where the copy was made): the one in its hands then
    // and the one before it (taken within the bound) lag by one such pace each beyond it; the
    // fragment closes at the first picture half a second on, one more; and a tick for the copy
    // catching it on its way.
    const QJsonArray packets = probePackets(writer->path(), QStringLiteral("v:0"));
    double slowest = 1.0 / fps;
    for (qsizetype k = 1; k < packets.size(); ++k) {
      const double at = packets[k].toObject().value(QStringLiteral("dts_time")).toString().toDouble();
      if (at < newest - 2.0) continue;
      slowest = std::max(slowest, at - packets[k - 1].toObject().value(QStringLiteral("dts_time")).toString().toDouble());
    }
    const double pace = double(seconds) / std::max<int64_t>(written, 1);
    const double allowed = movieMaxLag().seconds() + 0.5 + 3 * slowest + 1.0 / fps;
    const QString said = QStringLiteral("kept %1 s (%2 pictures) of %3 s offered, %4 s allowed; %5 of %6 offered taken, "
                                        "%7 in the movie, %8 let go (one each %9 s, the slowest %10 s)")
                             .arg(kept.keptSeconds, 0, 'f', 2)
                             .arg(kept.keptPictures)
                             .arg(newest, 0, 'f', 2)
                             .arg(newest - allowed, 0, 'f', 2)
                             .arg(taken)
                             .arg(offered)
                             .arg(written)
                             .arg(dropped)
                             .arg(pace, 0, 'f', 3)
                             .arg(slowest, 0, 'f', 3);
    qInfo("%s", qPrintable(said));
    QCOMPARE(taken, offered);  // a live source is never kept waiting
    QVERIFY2(kept.keptSeconds >= newest - allowed, qPrintable(said));
    QVERIFY2(written + dropped == taken, qPrintable(said));
  }

  // A screen recording's encoder runs behind capture: its threads (the writer's picture thread and
  // the encoder's own pool) at a lower priority, while the thread that started the writer, and
  // with it the capture threads, keep theirs. Other recordings encode at normal priority.
  void encoderThreadsYieldToCaptureWhenAsked_data() {
    QTest::addColumn<bool>("yields");
    QTest::newRow("screen recording") << true;
    QTest::newRow("other recordings") << false;
  }
  void encoderThreadsYieldToCaptureWhenAsked() {
    QFETCH(bool, yields);
    const std::map<QString, int> before = threadNiceValues();
    const int normal = before.at(QString::number(gettid()));
    QTemporaryDir dir;
    auto [writer, video, error] = startedPictureMovie(dir, 320, 240, MovieVideoSettings().expectedFrameRate, yields);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Each encoder thread lowers itself once it first runs, which a loaded machine may put off.
    const int wantedLowered = yields ? (FFmpegSupport::availableCores() > 1 ? 2 : 1) : 0;
    int lowered = 0, others = 0;
    QElapsedTimer waited;
    waited.start();
    for (bool first = true;; first = false) {
      if (!first) QTest::qWait(50);
      lowered = others = 0;
      for (const auto& [tid, nice] : threadNiceValues()) {
        if (before.count(tid)) continue;  // threads that were there before the writer
        if (nice == normal + EncoderThreadPriority::kNiceSteps) ++lowered;
        else if (nice == normal) ++others;
      }
      if (!yields || lowered >= wantedLowered || waited.elapsed() >= 10000) break;
    }
    QCOMPARE(threadNiceValues().at(QString::number(gettid())), normal);
    if (yields) {
      QVERIFY2(lowered >= wantedLowered, qPrintable(QString::number(lowered)));
    } else {
      QCOMPARE(lowered, 0);
      QVERIFY(others >= 1);
    }
    video->markAsFinished();
    QVERIFY(finishedWithin(*writer, std::chrono::seconds(60)));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
  }

  // A recording stops at 1.5 s and cuts its sound there by when it was captured, and tells the
  // sound track to end there: while sound before the stop is still on its way, or once all of it
  // has been handed over and laid (a source that delivered before the stop was told). Buffers that
  // overlapped a little were laid one after another, so the track ran ahead of their times: it
  // still ends at the stop, within the sound encoder's frame, not up to 50 ms after the picture.
  void aSoundToldWhereToEndEndsThereThoughItsBuffersOverlapped_data() {
    QTest::addColumn<AudioPlan>("audio");
    QTest::addColumn<bool>("toldLate");
    for (const bool late : {false, true}) {
      const char* when = late ? ", told once all was laid" : "";
      QTest::addRow("in step%s", when) << audioRun(0.0, 2.0) << late;
      QTest::addRow("overlapping by 4 ms each%s", when) << audioRun(0.0, 2.0, 1024, -0.004) << late;
      QTest::addRow("overlapping early, then in step%s", when) << audioRun(0.0, 0.3, 2317, -0.04) + audioRun(0.3, 2.0) << late;
      QTest::addRow("a gap before the end%s", when) << audioRun(0.0, 1.0) + audioRun(1.3, 2.0) << late;
    }
  }
  void aSoundToldWhereToEndEndsThereThoughItsBuffersOverlapped() {
    QFETCH(AudioPlan, audio);
    QFETCH(bool, toldLate);
    constexpr double kStop = 1.5;
    QTemporaryDir dir;
    TwoTrackMovie movie;
    const QString opened = movie.open(dir.filePath(QStringLiteral("movie.mp4")));
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    const auto& writer = movie.writer;
    const auto& video = movie.video;
    const auto& sound = movie.sound;
    const auto at = [&movie](double seconds) { return movie.at(seconds); };
    QString error;
    PixelBuffer frame = PixelBuffer::make(160, 96, PixelBuffer::Format::bgra);
    std::memset(frame.data(), 0x60, size_t(frame.bytesPerRow()) * 96);
    for (int i = 0; i * 2 < kStop * 60; ++i)
      appendWhenReady(video, [&] { return video->appendPixelBuffer(frame, at(i / 30.0)); });
    video->markAsFinished();
    bool told = false;
    for (const TimedAudio& piece : audio) {
      if (!told && !toldLate && piece.start >= kStop - 0.3) {
        sound->endSoundAt(at(kStop));
        told = true;
      }
      if (piece.start >= kStop) break;
      const int frames = std::min(piece.frames, int(std::lround((kStop - piece.start) * 48000)));
      const AudioSampleBuffer buffer(std::vector<float>(size_t(frames) * 2, 0.1f), 2, 48000.0, at(piece.start));
      appendWhenReady(sound, [&] { return sound->appendAudio(buffer); });
    }
    if (toldLate) {
      // However far the writer got with it meanwhile (on an idle machine: all of it).
      QTest::qWait(1000);
      sound->endSoundAt(at(kStop));
    }
    sound->markAsFinished();
    QVERIFY(finishedWithin(*writer, std::chrono::seconds(60)));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    const QList<double> ends = MediaTools::streamEnds(writer->path(), &error);
    QVERIFY2(ends.size() == 2, qPrintable(error));
    QVERIFY2(ends[1] >= kStop - 0.001 && ends[1] <= kStop + 1024 / 48000.0 + 0.001,
             qPrintable(QStringLiteral("the picture ends at %1 s, the sound at %2 s").arg(ends[0]).arg(ends[1])));
  }

  // Callers hand the writer sound whose times do not line up with the picture or with itself.
  // Whatever reaches the muxer first, the file must come out whole: both tracks, their lengths
  // as recorded, packet times that only move forward, and no abort inside the muxer.
  void oddTimingsMakePlayableMovies_data() {
    QTest::addColumn<double>("firstVideo");
    QTest::addColumn<AudioPlan>("audio");
    QTest::addColumn<double>("audioEnd");  // where the sound track should end
    QTest::newRow("aligned") << 0.0 << audioRun(0.0, 2.0) << 2.0;
    QTest::newRow("sound starts after the picture") << 0.0 << audioRun(0.4, 2.0) << 2.0;
    QTest::newRow("sound trimmed to start late, short buffers") << 0.0 << audioRun(0.05, 2.0, 480) << 2.0;
    QTest::newRow("first buffer before zero") << 0.0 << audioRun(-0.1, 2.0) << 2.0;
    QTest::newRow("buffers overlap a little") << 0.0 << audioRun(0.0, 2.0, 1024, -0.004) << 2.0;
    QTest::newRow("buffers overlap a lot") << 0.0 << audioRun(0.0, 1.0) + audioRun(0.8, 2.0) << 2.0;
    QTest::newRow("gap in the sound") << 0.0 << audioRun(0.0, 0.8) + audioRun(1.3, 2.0) << 2.0;
    QTest::newRow("picture starts after the sound") << 0.5 << audioRun(0.0, 2.0) << 2.0;
    QTest::newRow("picture starts late, short sound buffers") << 0.3 << audioRun(0.0, 2.0, 480) << 2.0;
    QTest::newRow("picture starts late, sound later") << 0.3 << audioRun(0.6, 2.0) << 2.0;
  }
  void oddTimingsMakePlayableMovies() {
    QFETCH(double, firstVideo);
    QFETCH(AudioPlan, audio);
    QFETCH(double, audioEnd);
    // Several rounds: which track's first packet reaches the muxer first varies from run to run.
    for (int round = 0; round < 6; ++round) {
      QTemporaryDir dir;
      TwoTrackMovie movie;
      // Frequent key frames cut fragments often, between any two sound packets.
      const QString opened = movie.open(dir.filePath(QStringLiteral("movie.mp4")), 2);
      QVERIFY2(opened.isEmpty(), qPrintable(opened));
      const auto& writer = movie.writer;
      const auto& video = movie.video;
      const auto& sound = movie.sound;
      const auto at = [&movie](double seconds) { return movie.at(seconds); };

      // Picture and sound arrive from producers of their own, each in its own time; the sound
      // runs behind the picture as a capture source that delivers late does.
      std::atomic<double> pictureReached{-1.0};
      std::thread pictures([&] {
        PixelBuffer frame = PixelBuffer::make(160, 96, PixelBuffer::Format::bgra);
        std::memset(frame.data(), 0x60, size_t(frame.bytesPerRow()) * 96);
        for (int i = 0; firstVideo + i / 30.0 < 2.0; ++i) {
          appendWhenReady(video, [&] { return video->appendPixelBuffer(frame, at(firstVideo + i / 30.0)); });
          pictureReached = firstVideo + i / 30.0;
        }
        pictureReached = 1e9;
        video->markAsFinished();
      });
      for (const TimedAudio& piece : audio) {
        std::vector<float> samples(size_t(piece.frames) * 2);
        for (int f = 0; f < piece.frames; ++f)
          samples[size_t(f) * 2] = samples[size_t(f) * 2 + 1] = 0.2f * float(std::sin(f * 0.05));
        const AudioSampleBuffer buffer(std::move(samples), 2, 48000.0, at(piece.start));
        while (pictureReached < piece.start + kSoundLag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        appendWhenReady(sound, [&] { return sound->appendAudio(buffer); });
      }
      sound->markAsFinished();
      pictures.join();

      QVERIFY(finishedWithin(*writer, std::chrono::seconds(60)));
      QCOMPARE(writer->status(), MovieWriter::Status::completed);

      const QJsonObject info = MediaTools::ffprobe(writer->path());
      const QJsonArray streams = info.value(QStringLiteral("streams")).toArray();
      QCOMPARE(streams.size(), 2);
      for (const auto& value : streams) {
        const QJsonObject stream = value.toObject();
        const double duration = stream.value(QStringLiteral("duration")).toString().toDouble();
        const double start = stream.value(QStringLiteral("start_time")).toString().toDouble();
        const bool isVideo = stream.value(QStringLiteral("codec_type")).toString() == QStringLiteral("video");
        // The picture ends with its last frame, the sound with its last buffer; both are timed
        // from the session start, so their ends line up with the times the callers gave.
        const double expectedEnd = isVideo ? 2.0 : audioEnd;
        QVERIFY2(std::abs(start + duration - expectedEnd) < 0.1,
                 qPrintable(QStringLiteral("%1 track runs %2 s from %3 s")
                                .arg(isVideo ? QStringLiteral("video") : QStringLiteral("audio"))
                                .arg(duration)
                                .arg(start)));
      }
      for (const QString& which : {QStringLiteral("v:0"), QStringLiteral("a:0")}) {
        const QJsonArray packets = probePackets(writer->path(), which);
        QVERIFY2(packets.size() > 10, qPrintable(which));
        double previous = -1e9;
        for (const auto& packet : packets) {
          const double dts = packet.toObject().value(QStringLiteral("dts_time")).toString().toDouble();
          QVERIFY2(dts > previous, qPrintable(QStringLiteral("%1 dts %2 after %3").arg(which).arg(dts).arg(previous)));
          previous = dts;
        }
      }
    }
  }

  // A busy machine's recording skips ticks, and the picture before each gap lasts until the next
  // one: its time in the file is the time it was given, whichever track's packet the movie's
  // fragment happened to end at (the sound's, between two pictures, is most of them).
  void aPictureAfterSkippedTicksKeepsItsTime_data() {
    QTest::addColumn<int>("phase");
    QTest::addColumn<VideoCodec>("codec");
    QTest::addColumn<MovieFileType>("type");
    QTest::addColumn<bool>("repeats");  // the second tick of each run shows the first one's picture
    QTest::addColumn<bool>("encoded");  // the encoder encodes every repeat (its parameter sets allow no other)
    struct Variant {
      const char* name;
      VideoCodec codec;
      MovieFileType type;
      bool repeats, encoded;
    };
    const Variant variants[] = {
        {"", VideoCodec::h264, MovieFileType::quickTimeMovie, false, false},
        {"HEVC, ", VideoCodec::hevc, MovieFileType::mpeg4, false, false},
        {"repeats, ", VideoCodec::h264, MovieFileType::mpeg4, true, false},
        {"HEVC repeats, ", VideoCodec::hevc, MovieFileType::quickTimeMovie, true, false},
        {"encoded repeats, ", VideoCodec::h264, MovieFileType::quickTimeMovie, true, true},
        {"HEVC encoded repeats, ", VideoCodec::hevc, MovieFileType::mpeg4, true, true},
    };
    for (int phase : {0, 3, 5})
      for (const Variant& v : variants)
        QTest::addRow("%sgaps from tick %d", v.name, phase) << phase << v.codec << v.type << v.repeats << v.encoded;
  }
  void aPictureAfterSkippedTicksKeepsItsTime() {
    QFETCH(int, phase);
    QFETCH(VideoCodec, codec);
    QFETCH(MovieFileType, type);
    QFETCH(bool, repeats);
    QFETCH(bool, encoded);
    QTemporaryDir dir;
    TwoTrackMovie movie;
    movie.codec = codec;
    if (encoded) qputenv("QUILLORA_ENCODER_ENCODES_REPEATS", "1");
    const QString name = type == MovieFileType::mpeg4 ? QStringLiteral("movie.mp4") : QStringLiteral("movie.mov");
    const QString opened = movie.open(dir.filePath(name), 0, type);
    qunsetenv("QUILLORA_ENCODER_ENCODES_REPEATS");
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    // Three seconds: two ticks of pictures, then six skipped, over and over, so that most
    // fragments end in a gap; the sound runs on throughout, its packets ahead of the pictures' as
    // a busy encoder's are, so that the sound ends most fragments.
    std::vector<int> ticks;
    for (int tick = 0; tick < 90; ++tick)
      if (tick == 0 || (tick + phase) % 8 < 2) ticks.push_back(tick);
    const AudioPlan audio = audioRun(0.0, 3.0);
    size_t next = 0;
    const auto soundUntil = [&](double seconds) {
      for (; next < audio.size() && audio[next].start < seconds; ++next) {
        const AudioSampleBuffer buffer(std::vector<float>(size_t(audio[next].frames) * 2, 0.1f), 2, 48000.0,
                                       movie.at(audio[next].start));
        appendWhenReady(movie.sound, [&] { return movie.sound->appendAudio(buffer); });
      }
    };
    PixelBuffer frame;
    for (size_t i = 0; i < ticks.size(); ++i) {
      const double seconds = ticks[i] / 30.0;
      soundUntil(seconds + 0.4);
      const bool again = repeats && i > 0 && ticks[i - 1] == ticks[i] - 1;
      if (!again) {
        frame = PixelBuffer::make(160, 96, PixelBuffer::Format::bgra);
        std::memset(frame.data(), 0x20 + int(i) % 200, size_t(frame.bytesPerRow()) * 96);
      }
      appendWhenReady(movie.video, [&] { return movie.video->appendPixelBuffer(frame, movie.at(seconds)); });
    }
    soundUntil(1e9);
    movie.video->markAsFinished();
    movie.sound->markAsFinished();
    QVERIFY(finishedWithin(*movie.writer, std::chrono::seconds(60)));
    QCOMPARE(movie.writer->status(), MovieWriter::Status::completed);

    const QJsonArray packets = probePackets(movie.writer->path(), QStringLiteral("v:0"));
    QCOMPARE(packets.size(), qsizetype(ticks.size()));
    QStringList moved;
    for (qsizetype k = 0; k < packets.size(); ++k) {
      const double dts = packets[k].toObject().value(QStringLiteral("dts_time")).toString().toDouble();
      if (std::abs(dts - ticks[size_t(k)] / 30.0) > 0.002)
        moved << QStringLiteral("tick %1 at %2 s").arg(ticks[size_t(k)]).arg(dts, 0, 'f', 3);
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral(", "))));
  }
};

QUILLORA_TEST_MAIN(MovieWriterTimingTest)
#include "test_movie_writer_timing.moc"
