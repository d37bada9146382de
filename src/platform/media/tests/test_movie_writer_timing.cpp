#include "platform/testing/test_registry.h"
#include "platform/media/movie_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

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

// Appends as a capture source does: as soon as the input takes more, retrying while it is full.
template <typename Append>
void appendWhenReady(const std::shared_ptr<MovieWriterInput>& input, Append append) {
  for (int tries = 0; tries < 20000; ++tries) {
    if (input->isReadyForMoreMediaData() && append()) return;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  QFAIL("the writer stopped taking media");
}

// The tracks (codec_type, start_time, duration) and the packets (stream_index, dts_time) of a
// movie, from one ffprobe run: starting ffprobe costs more than reading a short movie.
QJsonObject probeTracksAndPackets(const QString& path) {
  QProcess probe;
  probe.setStandardInputFile(QProcess::nullDevice());
  probe.start(QStringLiteral("/usr/bin/ffprobe"),
              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
               QStringLiteral("stream=index,codec_type,start_time,duration:packet=stream_index,dts_time"),
               QStringLiteral("-of"), QStringLiteral("json"), path});
  if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return {};
  return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

}  // namespace

Q_DECLARE_METATYPE(AudioPlan)

class MovieWriterTimingTest : public QObject {
  Q_OBJECT

 private slots:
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
      QString error;
      auto writer = MovieWriter::create(dir.filePath(QStringLiteral("movie.mp4")), MovieFileType::mpeg4, &error);
      QVERIFY2(writer, qPrintable(error));
      MovieVideoSettings videoSettings;
      videoSettings.width = 160;
      videoSettings.height = 96;
      videoSettings.expectedFrameRate = 30;
      // Frequent key frames cut fragments often, between any two sound packets.
      videoSettings.maxKeyFrameInterval = 2;
      auto video = MovieWriterInput::video(videoSettings);
      auto sound = MovieWriterInput::audio(MovieAudioSettings{});
      writer->addInput(video);
      writer->addInput(sound);
      QVERIFY2(writer->startWriting(), qPrintable(writer->errorText()));
      const MediaTime sessionStart(1000 * 48000LL, 48000);
      writer->startSession(sessionStart);
      auto at = [&](double seconds) { return sessionStart + MediaTime(std::llround(seconds * 48000), 48000); };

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

      std::mutex mutex;
      std::condition_variable done;
      bool finished = false;
      writer->finishWriting([&] {
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
      });
      {
        std::unique_lock lock(mutex);
        QVERIFY(done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }));
      }
      QCOMPARE(writer->status(), MovieWriter::Status::completed);

      const QJsonObject info = probeTracksAndPackets(writer->path());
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
        const int index = stream.value(QStringLiteral("index")).toInt();
        int packets = 0;
        double previous = -1e9;
        for (const auto& entry : info.value(QStringLiteral("packets")).toArray()) {
          const QJsonObject packet = entry.toObject();
          if (packet.value(QStringLiteral("stream_index")).toInt() != index) continue;
          const double dts = packet.value(QStringLiteral("dts_time")).toString().toDouble();
          const QString which = isVideo ? QStringLiteral("video") : QStringLiteral("audio");
          QVERIFY2(dts > previous, qPrintable(QStringLiteral("%1 dts %2 after %3").arg(which).arg(dts).arg(previous)));
          previous = dts;
          ++packets;
        }
        QVERIFY2(packets > 10, qPrintable(QString::number(packets)));
      }
    }
  }
};

QUILLORA_TEST_MAIN(MovieWriterTimingTest)
#include "test_movie_writer_timing.moc"
