#include "platform/testing/test_registry.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/test_build_paths.h"
#include "recording/appcore/app_core_audio_only_pipeline.h"
#include "recording/appcore/engine/mobility_core_app_core_engine_backend.h"
#include "recording/engine/core/tests/fixtures/recording_delegate_log.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/sck/tests/sck_session_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace {

// A tone file for paplay.
QString recordToneFile(const QString& folder, int hz, int seconds) {
  const QString path = QDir(folder).filePath(QStringLiteral("tone%1.wav").arg(hz));
  SckSession::runTool(QStringLiteral("/usr/bin/ffmpeg"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("aevalsrc=0.5*sin(2*PI*%1*t):s=48000:d=%2").arg(hz).arg(seconds),
                       QStringLiteral("-ac"), QStringLiteral("2"), path});
  return path;
}

// One paplay into the null sink with its own application id, ended by its PID with the test.
struct RecordTonePlayer {
  QProcess process;
  RecordTonePlayer(const QString& file, const QString& applicationID) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("application.id=") + applicationID);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/paplay"), {QStringLiteral("--device=quillora_null"), file});
    process.waitForStarted(5000);
  }
  ~RecordTonePlayer() {
    process.kill();
    process.waitForFinished(5000);
  }
};

QJsonObject runRecord(const QStringList& args) {
  const QByteArray out = SckSession::runTool(testBuildPath(QUILLORA_APPCORE_RECORD), args, 120000);
  return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
}

QStringList recordStrings(const QJsonArray& array) {
  QStringList out;
  for (const auto& v : array) out << v.toString();
  return out;
}

// The pitch of audio track `track` (median distance between zero crossings); negative when silent.
double recordTrackPitch(const QString& path, int track) {
  const QByteArray pcm = SckSession::runTool(
      QStringLiteral("/usr/bin/ffmpeg"),
      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
       QStringLiteral("0:a:%1").arg(track), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
       QStringLiteral("48000"), QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
  const size_t n = size_t(pcm.size()) / sizeof(float);
  if (n < 48000) return -1;
  const float* s = reinterpret_cast<const float*>(pcm.constData());
  std::vector<size_t> distances;
  size_t last = 0;
  for (size_t i = 1; i < n; ++i) {
    if (std::abs(s[i]) < 1e-4f || std::abs(s[i - 1]) < 1e-4f || (s[i - 1] < 0) == (s[i] < 0)) continue;
    if (last) distances.push_back(i - last);
    last = i;
  }
  if (distances.size() < 100) return -1;
  std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
  return 48000.0 / (2.0 * double(distances[distances.size() / 2]));
}

double recordDuration(const QJsonObject& probe) {
  return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

QStringList recordSinkInputs() {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &out);
  QStringList sinks;
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) sinks << line.section(QLatin1Char('\t'), 0, 1);
  return sinks;
}

// The silences ffmpeg's silencedetect finds in the first audio track, as (start, end) pairs.
QList<QPair<double, double>> recordSilences(const QString& path) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStringLiteral("/usr/bin/ffmpeg"),
                {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"),
                 QStringLiteral("-af"), QStringLiteral("silencedetect=n=-40dB:d=0.02"), QStringLiteral("-f"),
                 QStringLiteral("null"), QStringLiteral("-")});
  process.waitForFinished(60000);
  const QString log = QString::fromUtf8(process.readAllStandardError());
  QList<QPair<double, double>> silences;
  const QRegularExpression start(QStringLiteral("silence_start: ([0-9.e+-]+)"));
  const QRegularExpression end(QStringLiteral("silence_end: ([0-9.e+-]+)"));
  auto starts = start.globalMatch(log);
  auto ends = end.globalMatch(log);
  while (starts.hasNext()) {
    const double from = starts.next().captured(1).toDouble();
    const double to = ends.hasNext() ? ends.next().captured(1).toDouble() : 1e9;
    silences.append({from, to});
  }
  return silences;
}

// The server's own tone generator playing into the null sink, unloaded with the test.
struct RecordServerTone {
  QString module;
  explicit RecordServerTone(int hz) {
    MediaTools::pactl({QStringLiteral("load-module"), QStringLiteral("module-sine"), QStringLiteral("sink=quillora_null"),
                       QStringLiteral("frequency=%1").arg(hz)},
                      &module);
  }
  ~RecordServerTone() {
    if (!module.isEmpty()) MediaTools::pactl({QStringLiteral("unload-module"), module});
  }
};

}  // namespace

class AppCoreRecordSessionTest : public QObject {
  Q_OBJECT

 private slots:
  // A tone plays all along: once the screen's sound has come it lasts to the last frame, with no
  // gap. A sink's monitor may hand over its first sound well after the stream started; the time
  // before it is silence at the start, not sound moved early. (The last silence at most one
  // frame is the AAC encoder's padding.)
  void applicationSoundStartsWithThePictureAndHasNoGaps() {
    TestEnvironment::IsolatedHome home;
    RecordServerTone tone(1000);
    QVERIFY(!tone.module.isEmpty());
    QTest::qWait(300);
    for (int round = 0; round < 5; ++round) {
      const QString out = home.filePath(QStringLiteral("round%1").arg(round));
      QVERIFY(QDir().mkpath(out));
      const QJsonObject report = runRecord({QStringLiteral("--out"), out, QStringLiteral("--mode"), QStringLiteral("current"),
                                            QStringLiteral("--fps"), QStringLiteral("30"), QStringLiteral("--seconds"),
                                            QStringLiteral("3"), QStringLiteral("--system-audio")});
      const QJsonArray files = report.value(QStringLiteral("files")).toArray();
      QCOMPARE(files.size(), 1);
      const QString path = files[0].toObject().value(QStringLiteral("path")).toString();
      const QJsonObject probe = MediaTools::ffprobe(path);
      const double sound = SckSession::streamsOfType(probe, QStringLiteral("audio"))
                               .first()
                               .toObject()
                               .value(QStringLiteral("duration"))
                               .toString()
                               .toDouble();
      for (const auto& [from, to] : recordSilences(path)) {
        const bool beforeTheFirstSound = from <= 0.001;
        const bool padding = from >= sound - 0.03;
        QVERIFY2(beforeTheFirstSound || padding, qPrintable(QStringLiteral("round %1: silence from %2 s to %3 s of %4 s")
                                                    .arg(round)
                                                    .arg(from)
                                                    .arg(to)
                                                    .arg(sound)));
      }
    }
  }

  // The movie starts with the recording's first tick and holds one sample a tick at its stated
  // rate, the last one included, with the sound starting at the picture; the frames the
  // recording tells are the movie's, and with the skipped ticks they are the ticks its time asked
  // for.
  void theMovieHoldsOneSampleATickFromItsFirstTick() {
    TestEnvironment::IsolatedHome home;
    RecordServerTone tone(1000);
    QVERIFY(!tone.module.isEmpty());
    constexpr int fps = 30;
    const QJsonObject report = runRecord({QStringLiteral("--out"), home.path(), QStringLiteral("--mode"),
                                          QStringLiteral("current"), QStringLiteral("--fps"), QString::number(fps),
                                          QStringLiteral("--seconds"), QStringLiteral("3"), QStringLiteral("--system-audio")});
    const QJsonArray files = report.value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    const QString path = files[0].toObject().value(QStringLiteral("path")).toString();
    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonObject v = SckSession::streamsOfType(probe, QStringLiteral("video")).first().toObject();
    const QJsonObject a = SckSession::streamsOfType(probe, QStringLiteral("audio")).first().toObject();
    const qint64 written = report.value(QStringLiteral("frames")).toInteger();
    const qint64 skipped = report.value(QStringLiteral("framesSkipped")).toInteger();
    const qint64 asked = report.value(QStringLiteral("framesAsked")).toInteger();
    qInfo("%lld written, %lld skipped, %lld asked; movie: %s frames, r_frame_rate %s, avg_frame_rate %s", written, skipped,
          asked, qPrintable(v.value(QStringLiteral("nb_frames")).toString()),
          qPrintable(v.value(QStringLiteral("r_frame_rate")).toString()),
          qPrintable(v.value(QStringLiteral("avg_frame_rate")).toString()));
    QVERIFY(written >= 60);
    QCOMPARE(v.value(QStringLiteral("nb_frames")).toString().toLongLong(), written);
    QCOMPARE(written + skipped, asked);
    QCOMPARE(v.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("%1/1").arg(fps));
    if (skipped == 0)
      QCOMPARE(v.value(QStringLiteral("avg_frame_rate")).toString(), v.value(QStringLiteral("r_frame_rate")).toString());
    QCOMPARE(v.value(QStringLiteral("start_time")).toString().toDouble(), 0.0);
    QCOMPARE(a.value(QStringLiteral("start_time")).toString().toDouble(), 0.0);
    const QString fault = SckSession::tickSampleFault(path, fps, skipped);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  // The microphone runs before the file's time zero is set: its sound ends with the picture
  // (within the sound encoder's frame, 21 ms), neither a tick nor a buffer after it, round after
  // round whatever the microphone's buffer straddling time zero held.
  void theMicrophonesSoundEndsWithThePicture() {
    TestEnvironment::IsolatedHome home;
    constexpr int fps = 60;
    QStringList ends;
    for (int round = 0; round < 4; ++round) {
      const QJsonObject report =
          runRecord({QStringLiteral("--out"), QDir(home.path()).filePath(QString::number(round)), QStringLiteral("--mode"),
                     QStringLiteral("current"), QStringLiteral("--fps"), QString::number(fps), QStringLiteral("--seconds"),
                     QStringLiteral("3"), QStringLiteral("--mic"), QStringLiteral("quillora_sine")});
      const QJsonArray files = report.value(QStringLiteral("files")).toArray();
      QCOMPARE(files.size(), 1);
      const QJsonObject probe = MediaTools::ffprobe(files[0].toObject().value(QStringLiteral("path")).toString());
      const auto end = [&](const QString& type) {
        const QJsonObject s = SckSession::streamsOfType(probe, type).first().toObject();
        return s.value(QStringLiteral("start_time")).toString().toDouble() +
               s.value(QStringLiteral("duration")).toString().toDouble();
      };
      const double picture = end(QStringLiteral("video"));
      const double sound = end(QStringLiteral("audio"));
      ends << QStringLiteral("picture %1 s, sound %2 s").arg(picture).arg(sound);
      QVERIFY2(std::abs(sound - picture) <= 0.025, qPrintable(ends.join(QStringLiteral("; "))));
    }
  }

  void mainRoadRecordsTheScreenTheApplicationsAndTheMicrophone() {
    TestEnvironment::IsolatedHome home;
    const SckSession::Monitors monitors = SckSession::monitors();
    QVERIFY(monitors.right);
    RecordTonePlayer tone(recordToneFile(home.path(), 1000, 30), QStringLiteral("org.example.Main"));
    const QJsonObject report =
        runRecord({QStringLiteral("--out"), home.path(), QStringLiteral("--mode"), QStringLiteral("main:%1").arg(monitors.right),
                   QStringLiteral("--fps"), QStringLiteral("30"), QStringLiteral("--seconds"), QStringLiteral("4"),
                   QStringLiteral("--system-audio"), QStringLiteral("--mic"), QStringLiteral("quillora_sine")});
    QCOMPARE(recordStrings(report.value(QStringLiteral("states")).toArray()),
             QStringList({QStringLiteral("recording"), QStringLiteral("stopping"), QStringLiteral("finalizing"),
                          QStringLiteral("idle")}));
    const QJsonArray files = report.value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    QVERIFY(files[0].toObject().value(QStringLiteral("saved")).toBool());
    const QString path = files[0].toObject().value(QStringLiteral("path")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("/Quillora_AppCore_M-2_%1_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.mov$")
                                    .arg(monitors.right))
                 .match(path)
                 .hasMatch(),
             qPrintable(path));
    QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*.mov")}, QDir::Files).size(), 1);

    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonArray video = SckSession::streamsOfType(probe, QStringLiteral("video"));
    const QJsonArray audio = SckSession::streamsOfType(probe, QStringLiteral("audio"));
    QCOMPARE(video.size(), 1);
    QCOMPARE(video[0].toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    QCOMPARE(video[0].toObject().value(QStringLiteral("width")).toInt(), 1920);
    QCOMPARE(video[0].toObject().value(QStringLiteral("height")).toInt(), 1080);
    QVERIFY2(std::abs(recordDuration(probe) - 4.0) <= 0.3, qPrintable(QString::number(recordDuration(probe))));
    // The frames told are those in the file, and with the ticks skipped they account for every
    // frame the recording's own span asked for; the span is the whole length asked for.
    const qint64 told = report.value(QStringLiteral("frames")).toInteger();
    QCOMPARE(told, video[0].toObject().value(QStringLiteral("nb_frames")).toString().toLongLong());
    const qint64 accounted = told + report.value(QStringLiteral("skippedTicks")).toInteger() +
                             report.value(QStringLiteral("sinkDrops")).toInteger();
    const qint64 asked = report.value(QStringLiteral("framesAsked")).toInteger();
    QVERIFY2(asked >= 120 && std::abs(accounted - asked) <= 2,
             qPrintable(QStringLiteral("%1 accounted of %2 asked").arg(accounted).arg(asked)));
    QCOMPARE(audio.size(), 2);
    for (const auto& a : audio) QCOMPARE(a.toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    QVERIFY2(std::abs(recordTrackPitch(path, 0) - 1000) < 30, qPrintable(QString::number(recordTrackPitch(path, 0))));
    QVERIFY2(std::abs(recordTrackPitch(path, 1) - 440) < 20, qPrintable(QString::number(recordTrackPitch(path, 1))));

    const QString diagnostics = recordStrings(report.value(QStringLiteral("diagnostics")).toArray()).join('\n');
    QVERIFY(diagnostics.contains(QStringLiteral("AppCore pipelines started; state=.recording")));
    QVERIFY(diagnostics.contains(QStringLiteral("stop() entered .stopping\n    pipelines=1")));
    QVERIFY(diagnostics.contains(QStringLiteral("stop() completed; state=.idle")));
  }

  void allDisplaysPutTheAudioOnThePrimaryOnly() {
    TestEnvironment::IsolatedHome home;
    const SckSession::Monitors monitors = SckSession::monitors();
    QVERIFY(monitors.left && monitors.right);
    const QJsonObject report = runRecord(
        {QStringLiteral("--out"), home.path(), QStringLiteral("--mode"), QStringLiteral("all"), QStringLiteral("--primary"),
         QString::number(monitors.left), QStringLiteral("--fps"), QStringLiteral("30"), QStringLiteral("--seconds"),
         QStringLiteral("3"), QStringLiteral("--mic"), QStringLiteral("quillora_sine")});
    const QJsonArray started = report.value(QStringLiteral("started")).toArray();
    const QJsonArray files = report.value(QStringLiteral("files")).toArray();
    QCOMPARE(started.size(), 2);
    QCOMPARE(files.size(), 2);
    for (const auto& f : files) QVERIFY(f.toObject().value(QStringLiteral("saved")).toBool());
    for (const auto& s : started) {
      const QString path = s.toObject().value(QStringLiteral("path")).toString();
      const bool primary = quint32(s.toObject().value(QStringLiteral("display")).toInteger()) == monitors.left;
      QVERIFY(path.contains(QStringLiteral("_%1_").arg(primary ? monitors.left : monitors.right)));
      QCOMPARE(SckSession::streamsOfType(MediaTools::ffprobe(path), QStringLiteral("audio")).size(), primary ? 1 : 0);
    }
  }

  // A pause leaves its time out of the file and no gap in the sound, the picture still one sample
  // a tick at its rate and the sound still with it; a second pause changes nothing.
  void aPauseLeavesNoGap() {
    TestEnvironment::IsolatedHome home;
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    const QJsonObject report =
        runRecord({QStringLiteral("--out"), home.path(), QStringLiteral("--mode"), QStringLiteral("main:%1").arg(monitors.left),
                   QStringLiteral("--fps"), QString::number(fps), QStringLiteral("--seconds"), QStringLiteral("6"),
                   QStringLiteral("--pause-at"), QStringLiteral("2"), QStringLiteral("--pause-for"), QStringLiteral("2"),
                   QStringLiteral("--mic"), QStringLiteral("quillora_sine")});
    QCOMPARE(report.value(QStringLiteral("pauses")).toArray(), QJsonArray({true, false, true}));
    // The ticks of the pause are not the recording's: what it asked for is what it wrote and skipped.
    const qint64 skipped = report.value(QStringLiteral("framesSkipped")).toInteger();
    QCOMPARE(report.value(QStringLiteral("frames")).toInteger() + skipped,
             report.value(QStringLiteral("framesAsked")).toInteger());
    const QJsonArray files = report.value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    const QString path = files[0].toObject().value(QStringLiteral("path")).toString();
    const double duration = recordDuration(MediaTools::ffprobe(path));
    QVERIFY2(std::abs(duration - 4.0) <= 0.5, qPrintable(QString::number(duration)));
    QVERIFY(std::abs(recordTrackPitch(path, 0) - 440) < 20);
    const QString fault = SckSession::pausedMovieFault(path, fps, skipped);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  // A pause that comes while the writer is behind keeps the sound that waits for it: all of it
  // was captured before the pause. The audio queue is held for a while so that the source's sound
  // floods the writer's queue at once; the pause comes as soon as several buffers wait there,
  // their hand-over held until the pause has been made. The pause's own second stays out.
  void anAudioOnlyPauseKeepsTheSoundWaitingForTheWriter() {
    TestEnvironment::IsolatedHome home;
    RecordingDelegateLog log;
    MobilityCoreAppCoreEngineBackend backend;
    MobilityCoreOptions options;
    options.outputDirectory = QUrl::fromLocalFile(home.path());
    options.audioOnly = true;
    options.captureMicrophone = true;
    options.preferredMicUniqueID = QStringLiteral("quillora_sine");
    options.useAppCoreEngine = true;
    backend.setOptions(options);
    backend.setDelegate(&log);
    std::optional<bool> started;
    // The recording's time zero lies between the ask and the answer (which a loaded machine
    // brings late): its length is judged against both.
    QElapsedTimer asked;
    asked.start();
    backend.start(MobilityCoreCaptureMode::currentDisplay(),
                  [&](const std::optional<EngineFailure>& failure) { started = !failure; });
    QVERIFY(QTest::qWaitFor([&] { return started.has_value(); }, 20000));
    QVERIFY(*started);
    QElapsedTimer recording;
    recording.start();
    const qint64 answerLate = asked.elapsed();
    const std::shared_ptr<AppCoreAudioOnlyPipeline> pipeline = backend.engine()->audioOnlyPipeline();
    QVERIFY(pipeline && pipeline->micAudioFeeder());
    MCAudioFeeder* feeder = pipeline->micAudioFeeder();
    // Let go once, also when a check below fails: the engine cannot stop on a held queue.
    const auto heldSound = std::make_shared<QSemaphore>();
    const auto heldWriter = std::make_shared<QSemaphore>();
    bool soundReleased = false;
    bool writerReleased = false;
    const auto letSoundGo = [&] {
      if (!std::exchange(soundReleased, true)) heldSound->release();
    };
    const auto letWriterGo = [&] {
      if (!std::exchange(writerReleased, true)) heldWriter->release();
    };
    const auto guard = qScopeGuard([&] {
      letSoundGo();
      letWriterGo();
    });
    QTest::qWait(1000);
    backend.engine()->audioQueue().async([heldSound] { heldSound->acquire(); });
    QTest::qWait(2300);
    letSoundGo();
    // Looked at and held in one step on the feeder's queue, so that no hand-over comes between.
    constexpr int enough = 4;
    int waiting = 0;
    QElapsedTimer looking;
    looking.start();
    while (waiting < enough && looking.elapsed() < 5000) {
      const auto answered = std::make_shared<QSemaphore>();
      const auto seen = std::make_shared<std::atomic<int>>(0);
      pipeline->feederQueue().async([feeder, answered, seen, heldWriter] {
        seen->store(feeder->pendingCount());
        answered->release();
        if (seen->load() >= enough) heldWriter->acquire();
      });
      answered->acquire();
      waiting = seen->load();
    }
    qInfo("buffers waiting for the writer at the pause: %d", waiting);
    QVERIFY2(waiting >= enough, "the writer's queue never held the sound it was flooded with");
    const qint64 pausedAt = recording.elapsed();
    std::optional<bool> paused;
    backend.pause([&](bool done) { paused = done; });
    letWriterGo();
    QVERIFY(paused.value_or(false));
    QTest::qWait(1000);
    const qint64 resumedAt = recording.elapsed();
    std::optional<bool> resumed;
    backend.resume([&](bool done) { resumed = done; });
    QVERIFY(resumed.value_or(false));
    QTest::qWait(2000);
    const qint64 stoppedAt = recording.elapsed();
    bool stopped = false;
    backend.stop([&] { stopped = true; });
    QVERIFY(QTest::qWaitFor([&] { return stopped; }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return !log.events.filter(QStringLiteral("file:")).isEmpty(); }, 10000));
    const QStringList files = QDir(home.path()).entryList({QStringLiteral("*.m4a")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QCOMPARE(log.events.filter(QStringLiteral("file:")), QStringList{QStringLiteral("file:%1:1").arg(files.first())});
    const QString path = QDir(home.path()).filePath(files.first());
    const double duration = recordDuration(MediaTools::ffprobe(path));
    const double expected = double(stoppedAt - (resumedAt - pausedAt)) / 1000.0;
    const double startLate = double(answerLate) / 1000.0;
    QVERIFY2(duration >= expected - 0.3 && duration <= expected + startLate + 0.3,
             qPrintable(QStringLiteral("%1 s of sound, %2 s recorded from the start's answer, %3 s before it")
                            .arg(duration)
                            .arg(expected)
                            .arg(startLate)));
    for (const auto& [from, to] : recordSilences(path))
      QVERIFY2(from <= 0.001 || from >= duration - 0.03,
               qPrintable(QStringLiteral("silence from %1 s to %2 s of %3 s").arg(from).arg(to).arg(duration)));
  }

  // A pause held while a sound-only recording starts covers it from its first buffer: nothing the
  // microphone heard before the resume is in the file, while its source still counts as alive (a
  // recording that is paused is not a dead one).
  void anAudioOnlyStartPausedBeforeItBeganKeepsOnlySoundAfterTheResume() {
    TestEnvironment::IsolatedHome home;
    RecordingDelegateLog log;
    MobilityCoreAppCoreEngineBackend backend;
    MobilityCoreOptions options;
    options.outputDirectory = QUrl::fromLocalFile(home.path());
    options.audioOnly = true;
    options.captureMicrophone = true;
    options.preferredMicUniqueID = QStringLiteral("quillora_sine");
    options.useAppCoreEngine = true;
    backend.setOptions(options);
    backend.setDelegate(&log);
    backend.holdPauseAtStart(true);
    std::optional<bool> started;
    backend.start(MobilityCoreCaptureMode::currentDisplay(),
                  [&](const std::optional<EngineFailure>& failure) { started = !failure; });
    QVERIFY(QTest::qWaitFor([&] { return started.has_value(); }, 20000));
    QVERIFY(*started);
    QCOMPARE(backend.state(), MobilityCoreState::paused);
    const std::shared_ptr<AppCoreAudioOnlyPipeline> pipeline = backend.engine()->audioOnlyPipeline();
    QVERIFY(pipeline);
    QVERIFY(QTest::qWaitFor([&] { return backend.framesReceived() > 0; }, 10000));
    QTest::qWait(1500);
    QCOMPARE(pipeline->buffersIn(), 0);
    QElapsedTimer recording;
    recording.start();
    std::optional<bool> resumed;
    backend.resume([&](bool done) { resumed = done; });
    QVERIFY(resumed.value_or(false));
    QTest::qWait(2000);
    const qint64 recorded = recording.elapsed();
    bool stopped = false;
    backend.stop([&] { stopped = true; });
    QVERIFY(QTest::qWaitFor([&] { return stopped; }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return !log.events.filter(QStringLiteral("file:")).isEmpty(); }, 10000));
    const QStringList files = QDir(home.path()).entryList({QStringLiteral("*.m4a")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const double duration = recordDuration(MediaTools::ffprobe(QDir(home.path()).filePath(files.first())));
    QVERIFY2(std::abs(duration - recorded / 1000.0) <= 0.3,
             qPrintable(QStringLiteral("%1 s of sound, %2 s unpaused").arg(duration).arg(recorded / 1000.0)));
  }

  // Window mode records one window with one application's sound from its own input, and leaves
  // where everything plays as it was; without per-application audio it is refused.
  void aWindowIsRecordedWithItsApplicationsSound() {
    TestEnvironment::IsolatedHome home;
    ColourWindowProcess helper(testBuildPath(QUILLORA_COLOUR_WINDOW), QColor(20, 160, 60), QRect(200, 200, 640, 360),
                               QStringLiteral("AppCoreRecordHelper"));
    QVERIFY(helper.waitUntilShown());
    RecordTonePlayer tone(recordToneFile(home.path(), 1000, 90), QStringLiteral("org.example.Tone"));
    RecordTonePlayer other(recordToneFile(home.path(), 3000, 90), QStringLiteral("org.example.Other"));
    QTest::qWait(500);
    const QStringList routing = recordSinkInputs();
    const QStringList common{QStringLiteral("--out"), home.path(), QStringLiteral("--mode"),
                             QStringLiteral("window:%1").arg(helper.windowID()), QStringLiteral("--fps"),
                             QStringLiteral("30"), QStringLiteral("--seconds"), QStringLiteral("3"),
                             QStringLiteral("--system-audio")};
    const QJsonObject refused = runRecord(common + QStringList{QStringLiteral("--session-audio"), QStringLiteral("full")});
    QCOMPARE(refused.value(QStringLiteral("startError")).toString(),
             QStringLiteral("Unknown error: Window recording is only available with Per-App Audio"));
    QVERIFY(QDir(home.path()).entryList({QStringLiteral("*.mov")}, QDir::Files).isEmpty());

    const QJsonObject report =
        runRecord(common + QStringList{QStringLiteral("--session-audio"), QStringLiteral("app:org.example.Tone")});
    const QJsonArray files = report.value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    QVERIFY(files[0].toObject().value(QStringLiteral("saved")).toBool());
    const QString path = files[0].toObject().value(QStringLiteral("path")).toString();
    QVERIFY2(path.contains(QStringLiteral("/Quillora_AppCore_window_%1_").arg(helper.windowID())), qPrintable(path));
    const QJsonObject probe = MediaTools::ffprobe(path);
    QCOMPARE(SckSession::streamsOfType(probe, QStringLiteral("audio")).size(), 1);
    QVERIFY2(std::abs(recordTrackPitch(path, 0) - 1000) < 30, qPrintable(QString::number(recordTrackPitch(path, 0))));
    // Every player still playing plays where it did.
    const QStringList after = recordSinkInputs();
    for (const QString& entry : after) {
      const QString id = entry.section(QLatin1Char('\t'), 0, 0);
      for (const QString& before : routing)
        if (before.section(QLatin1Char('\t'), 0, 0) == id) QCOMPARE(entry, before);
    }
  }

  void badInputLeavesNothingBehind_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("outIsAFile");
    QTest::addColumn<QString>("error");
    QTest::newRow("region") << QStringList{QStringLiteral("--mode"), QStringLiteral("region")} << false
                            << QStringLiteral("Unknown error: AppCore doesn't support region recording - use MobilityCore");
    QTest::newRow("folder is a file") << QStringList{QStringLiteral("--mode"), QStringLiteral("current")} << true
                                      << QStringLiteral("Output directory not writeable.");
    QTest::newRow("500 MB free at 60 fps")
        << QStringList{QStringLiteral("--mode"), QStringLiteral("current"), QStringLiteral("--fps"), QStringLiteral("60"),
                       QStringLiteral("--capacity"), QStringLiteral("500000000")}
        << false << QStringLiteral("Not enough disk space (need 556 MiB, have 477 MiB).");
    QTest::newRow("fps 121") << QStringList{QStringLiteral("--mode"), QStringLiteral("current"), QStringLiteral("--fps"),
                                            QStringLiteral("121")}
                             << false << QStringLiteral("Failed to initialize writer (Invalid FPS: 121).");
    QTest::newRow("second stream fails")
        << QStringList{QStringLiteral("--mode"), QStringLiteral("all"), QStringLiteral("--fail-stream"), QStringLiteral("1"),
                       QStringLiteral("--system-audio"), QStringLiteral("--session-audio"), QStringLiteral("full")}
        << false << QStringLiteral("Failed to start screen stream (injected stream failure).");
  }
  void badInputLeavesNothingBehind() {
    QFETCH(QStringList, args);
    QFETCH(bool, outIsAFile);
    QFETCH(QString, error);
    TestEnvironment::IsolatedHome home;
    const QString out = home.filePath(QStringLiteral("out"));
    if (outIsAFile) {
      QFile file(out);
      QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
      QVERIFY(QDir().mkpath(out));
    }
    QStringList all{QStringLiteral("--out"), out, QStringLiteral("--mic"), QStringLiteral("quillora_sine"),
                    QStringLiteral("--capacity"), QStringLiteral("1000000000000000")};
    all += args;  // a later --capacity wins
    const QJsonObject report = runRecord(all);
    QCOMPARE(report.value(QStringLiteral("startError")).toString(), error);
    QCOMPARE(report.value(QStringLiteral("sourceOutputs")).toInt(-1), 0);
    QCOMPARE(report.value(QStringLiteral("pipelinesLeft")).toInt(-1), 0);
    QCOMPARE(report.value(QStringLiteral("audioSourcesLeft")).toBool(true), false);
    if (!outIsAFile) QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
    for (const auto& f : report.value(QStringLiteral("files")).toArray())
      QVERIFY(!f.toObject().value(QStringLiteral("saved")).toBool());
  }
};

QUILLORA_TEST_MAIN(AppCoreRecordSessionTest)
#include "test_app_core_record_session.moc"
