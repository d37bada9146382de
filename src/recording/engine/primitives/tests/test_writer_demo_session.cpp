#include "platform/testing/test_registry.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>

namespace {

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

Run run(const QString& program, const QStringList& args, int timeoutMs = 120000) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(program, args);
  Run r;
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Mean volume (dB) of one audio track, optionally through a band-pass around `hz`.
double meanVolume(const QString& path, int track, int hz = 0) {
  QString filter = QStringLiteral("volumedetect");
  if (hz) filter = QStringLiteral("bandpass=f=%1:width_type=q:w=8,bandpass=f=%1:width_type=q:w=8,volumedetect").arg(hz);
  const Run r = run(QStringLiteral("/usr/bin/ffmpeg"),
                    {"-hide_banner", "-nostats", "-i", path, "-map", QStringLiteral("0:a:%1").arg(track), "-af", filter, "-f", "null", "-"});
  const auto m = QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+) dB")).match(r.err);
  return m.hasMatch() ? m.captured(1).toDouble() : -200.0;
}

}  // namespace

class WriterDemoSessionTest : public QObject {
  Q_OBJECT

  QString demo() const { return testBuildPath(QUILLORA_WRITER_DEMO); }

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void threeSecondsWithTheMicrophone() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.mp4"));
    const Run r = run(demo(), {"--output", path, "--width", "1280", "--height", "720", "--fps", "30", "--seconds", "3", "--mic",
                               "quillora_sine", "--container", "mp4"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonArray streams = probe["streams"].toArray();
    QCOMPARE(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    QCOMPARE(video["codec_name"].toString(), QStringLiteral("h264"));
    QCOMPARE(video["profile"].toString(), QStringLiteral("High"));
    QCOMPARE(video["nb_frames"].toString(), QStringLiteral("90"));
    const QJsonObject audio = streams[1].toObject();
    QCOMPARE(audio["codec_name"].toString(), QStringLiteral("aac"));
    QCOMPARE(audio["channels"].toInt(), 2);
    QCOMPARE(audio["sample_rate"].toString(), QStringLiteral("48000"));
    const QJsonObject format = probe["format"].toObject();
    const double duration = format["duration"].toString().toDouble();
    QVERIFY2(qAbs(duration - 3.0) <= 0.1, qPrintable(QString::number(duration)));
    const QJsonObject tags = format["tags"].toObject();
    QCOMPARE(tags["title"].toString(), QStringLiteral("Quillora Capture"));
    QCOMPARE(tags["comment"].toString(), QStringLiteral("Recorded with Quillora"));
    // The version this build carries.
    QVERIFY2(QRegularExpression(QStringLiteral("^Quillora \\d+\\.\\d+")).match(tags["encoder"].toString()).hasMatch(),
             qPrintable(tags["encoder"].toString()));
    const double level = meanVolume(path, 0);
    QVERIFY2(level > -30.0, qPrintable(QString::number(level)));
    // The sound lasts as long as the picture: what the source still held at the last frame is in.
    const double pictureEnd = video["duration"].toString().toDouble();
    const double soundEnd = audio["start_time"].toString().toDouble() + audio["duration"].toString().toDouble();
    QVERIFY2(qAbs(soundEnd - pictureEnd) <= 1.0 / 30,
             qPrintable(QStringLiteral("the sound ends at %1 s, the picture at %2 s; the tool said: %3")
                            .arg(soundEnd)
                            .arg(pictureEnd)
                            .arg(r.err.right(2000))));
  }

  // Killed once its file holds two seconds of pictures (by what is on disk, not by the clock: a
  // busy machine encodes later), the movie decodes cleanly and keeps every picture it held.
  void aKilledRecordingStillPlays() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("killed.mp4"));
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(demo(), {"--output", path, "--seconds", "120", "--width", "640", "--height", "360", "--mic", "quillora_sine"});
    QVERIFY(p.waitForStarted());
    QVERIFY(p.waitForReadyRead(60000));  // the file is open and recording begins
    auto picturesOnDisk = [&path] {
      const Run r = run(QStringLiteral("/usr/bin/ffprobe"), {"-v", "quiet", "-count_packets", "-select_streams", "v:0",
                                                             "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
      return r.out.trimmed().toInt();
    };
    int held = 0;
    QVERIFY2(QTest::qWaitFor([&] { return (held = picturesOnDisk()) >= 2 * 30 || p.state() != QProcess::Running; }, 100000),
             qPrintable(QStringLiteral("%1 pictures on disk").arg(held)));
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGKILL);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    const Run decode = run(QStringLiteral("/usr/bin/ffmpeg"), {"-v", "error", "-i", path, "-f", "null", "-"});
    QVERIFY2(decode.exitCode == 0, qPrintable(decode.err));
    const Run frames = run(QStringLiteral("/usr/bin/ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                               "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    const int decoded = frames.out.trimmed().toInt();
    QVERIFY2(decoded >= held, qPrintable(QStringLiteral("%1 frames, %2 were on disk before the kill").arg(decoded).arg(held)));
  }

  void systemAudioAndMicrophoneOnTwoTracks() {
    QString module;
    QVERIFY(MediaTools::pactl({"load-module", "module-sine", "sink=quillora_null", "frequency=1000"}, &module));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.mov"));
    const Run r = run(demo(), {"--output", path, "--seconds", "3", "--container", "mov", "--system-audio",
                               "quillora_null.monitor", "--mic", "quillora_sine"});
    MediaTools::pactl({"unload-module", module});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(MediaTools::ffprobe(path)["streams"].toArray().size(), 3);
    // Track 0 is the system audio (1 kHz), track 1 the microphone (440 Hz).
    QVERIFY(meanVolume(path, 0, 1000) > meanVolume(path, 0, 440) + 10);
    QVERIFY(meanVolume(path, 1, 440) > meanVolume(path, 1, 1000) + 10);
  }

  void badInputIsRefusedBeforeAnyFileIsTouched() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mp4"));
    const Run r = run(demo(), {"--output", path, "--fps", "121"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(QStringLiteral("Failed to initialize writer (Invalid FPS: 121).")));
    QVERIFY(!QFile::exists(path));
  }
};

QUILLORA_TEST_MAIN(WriterDemoSessionTest)
#include "test_writer_demo_session.moc"
