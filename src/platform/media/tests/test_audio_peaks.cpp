#include "platform/testing/test_registry.h"
#include "platform/media/audio_peaks.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {

// Runs the real ffmpeg with `args` after the common quiet, overwrite flags.
bool runFfmpegForPeaks(const QStringList& args) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("/usr/bin/ffmpeg"), QStringList{"-v", "error", "-y"} + args);
  return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

class AudioPeaksTest : public QObject {
  Q_OBJECT

 private slots:
  // Bucket sizes are fixed from the estimate, so exact PCM lengths give exact bucket counts.
  void bucketCountsFollowTheEstimate_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("buckets");
    QTest::newRow("mono 48 kHz, 10 s") << "sine=frequency=440:sample_rate=48000:duration=10" << 1 << 1200;
    QTest::newRow("stereo 44.1 kHz, 1 s") << "sine=frequency=440:sample_rate=44100:duration=1" << 2 << 1209;
  }
  void bucketCountsFollowTheEstimate() {
    QFETCH(QString, source);
    QFETCH(int, channels);
    QFETCH(int, buckets);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(runFfmpegForPeaks({"-f", "lavfi", "-i", source, "-ac", QString::number(channels), "-c:a", "pcm_f32le", path}));
    const std::vector<WaveformBucket> peaks = AudioPeaks::loadAudioPeaks(path, 1200);
    QCOMPARE(int(peaks.size()), buckets);
    // The sine's amplitude is at most 1/8 (less once mixed to two channels): never normalised.
    float low = 0;
    float high = 0;
    for (const WaveformBucket& b : peaks) {
      low = std::min(low, b.min);
      high = std::max(high, b.max);
    }
    QVERIFY(high > 0.05f && high <= 0.126f);
    QVERIFY(low < -0.05f && low >= -0.126f);
  }

  void silenceAndFilesWithoutAudio() {
    QTemporaryDir dir;
    const QString silence = dir.filePath(QStringLiteral("silence.m4a"));
    QVERIFY(runFfmpegForPeaks({"-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "2", "-c:a", "aac", silence}));
    const std::vector<WaveformBucket> quiet = AudioPeaks::loadAudioPeaks(silence, 1200);
    QVERIFY(!quiet.empty());
    for (const WaveformBucket& b : quiet) QVERIFY(b.min == 0.0f && b.max == 0.0f);

    const QString mute = dir.filePath(QStringLiteral("mute.mp4"));
    QVERIFY(runFfmpegForPeaks({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-c:v", "libx264", mute}));
    QVERIFY(AudioPeaks::loadAudioPeaks(mute, 1200).empty());
    QVERIFY(AudioPeaks::loadAudioPeaks(dir.filePath(QStringLiteral("missing.m4a")), 1200).empty());
  }

  void audioOnlyTest() {
    QTemporaryDir dir;
    const QString m4a = dir.filePath(QStringLiteral("voice.m4a"));
    QVERIFY(runFfmpegForPeaks({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", m4a}));
    const QString covered = dir.filePath(QStringLiteral("covered.m4a"));
    const QString cover = dir.filePath(QStringLiteral("cover.jpg"));
    QVERIFY(runFfmpegForPeaks({"-f", "lavfi", "-i", "color=c=red:s=64x64", "-frames:v", "1", cover}));
    QVERIFY(runFfmpegForPeaks({"-i", m4a, "-i", cover, "-map", "0", "-map", "1", "-c", "copy", "-disposition:v:0",
                               "attached_pic", covered}));
    const QString movie = dir.filePath(QStringLiteral("movie.mp4"));
    QVERIFY(runFfmpegForPeaks({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-f", "lavfi", "-i",
                               "sine=duration=1", "-c:v", "libx264", "-c:a", "aac", movie}));
    QFile garbage(dir.filePath(QStringLiteral("garbage.m4a")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, '\x5a'));
    garbage.close();

    QVERIFY(AudioPeaks::isAudioOnlyMedia(m4a));
    QVERIFY(AudioPeaks::isAudioOnlyMedia(covered));
    QVERIFY(!AudioPeaks::isAudioOnlyMedia(movie));
    QVERIFY(!AudioPeaks::isAudioOnlyMedia(garbage.fileName()));
    QVERIFY(!AudioPeaks::isAudioOnlyMedia(dir.filePath(QStringLiteral("missing.m4a"))));
    // A movie's first audio stream still gives a waveform.
    QVERIFY(!AudioPeaks::loadAudioPeaks(movie, 1200).empty());
  }

  void estimates_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("known") << 10.0 << 48000 << 1 << qint64(480000);
    QTest::newRow("unknown duration") << 0.0 << 48000 << 2 << qint64(44100);
    QTest::newRow("not a number") << std::nan("") << 48000 << 2 << qint64(44100);
    QTest::newRow("no rate, no channels") << 1.0 << 0 << 0 << qint64(88200);
    QTest::newRow("beyond 64 bits") << 1e300 << 48000 << 2 << qint64(44100);
  }
  void estimates() {
    QFETCH(double, seconds);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(qint64, expected);
    QCOMPARE(qint64(AudioPeaks::estimatedSampleCount(seconds, rate, channels)), expected);
  }

  // Two hours at 48 kHz read without a known duration: 36-sample buckets would give millions.
  void unknownDurationStaysBounded() {
    AudioPeaks::PeakAccumulator acc(44100, 1200);
    std::vector<float> block(48000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = (i % 2 ? 0.5f : -0.25f);
    block[100] = 0.9f;
    for (int second = 0; second < 7200; ++second) acc.add(block.data(), block.size());
    const std::vector<WaveformBucket> peaks = acc.finish();
    QVERIFY(peaks.size() <= 2400);
    QVERIFY(peaks.size() >= 1200);
    // Merging keeps the extremes: the spike of the first second survives in the first bucket.
    QCOMPARE(peaks.front().max, 0.9f);
    QCOMPARE(peaks.back().min, -0.25f);
  }

  void singleSampleAndZeroTarget() {
    AudioPeaks::PeakAccumulator one(1000, 0);
    const float sample = 0.3f;
    one.add(&sample, 1);
    const std::vector<WaveformBucket> peaks = one.finish();
    QCOMPARE(int(peaks.size()), 1);
    QCOMPARE(peaks[0].min, 0.3f);
    QCOMPARE(peaks[0].max, 0.3f);
  }
};

QUILLORA_TEST_MAIN(AudioPeaksTest)
#include "test_audio_peaks.moc"
