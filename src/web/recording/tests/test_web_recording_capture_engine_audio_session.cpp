// A tab recorded with the microphone (the session's 440 Hz sine source, which the sound server
// hands over in bursts of up to seconds): the movie holds the sound over the picture's whole
// span, with and without a pause, and a stop never waits long for sound that does not come.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "fixtures/web_recording_engine_rig.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace webrecordingtest;

namespace {

struct Tracks {
  double video = -1;
  double audio = -1;
  int channels = 0;
  QString sampleRate;
};

Tracks probeTracks(const QString& path) {
  Tracks tracks;
  for (const QJsonValue& stream : MediaTools::ffprobe(path)[QStringLiteral("streams")].toArray()) {
    const QJsonObject s = stream.toObject();
    const double duration = s[QStringLiteral("duration")].toString().toDouble();
    if (s[QStringLiteral("codec_type")].toString() == QLatin1String("video")) tracks.video = duration;
    if (s[QStringLiteral("codec_name")].toString() == QLatin1String("aac")) {
      tracks.audio = duration;
      tracks.channels = s[QStringLiteral("channels")].toInt();
      tracks.sampleRate = s[QStringLiteral("sample_rate")].toString();
    }
  }
  return tracks;
}

}  // namespace

class TestWebRecordingCaptureEngineAudioSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void soundCoversThePicture_data() {
    QTest::addColumn<int>("recordMs");
    QTest::addColumn<int>("pauseAtMs");
    QTest::addColumn<int>("pauseForMs");
    QTest::newRow("3 s") << 3000 << -1 << 0;
    QTest::newRow("2-s pause within 6 s") << 6000 << 2000 << 2000;
  }

  // Through a microphone capture of the engine's own and its own frame clock: the picture lasts
  // the recording's wall time less the pause, and the sound ends with the picture.
  void soundCoversThePicture() {
    QFETCH(int, recordMs);
    QFETCH(int, pauseAtMs);
    QFETCH(int, pauseForMs);
    EngineRig rig;
    auto engine = rig.makeEngine();
    // Each step (start, pause, resume, stop) happens somewhere between the call and its answer,
    // which a busy machine spreads apart: the picture lasts between the shortest and the longest
    // time those allow, less the pause.
    QElapsedTimer wall;
    wall.start();
    QCOMPARE(startEngine(*engine, rig.tab, QStringLiteral("Sound"), false, true).has_value(), false);
    const qint64 startedBy = wall.elapsed();
    qint64 pausedAt = 0, pausedBy = 0;
    qint64 resumedAt = 0, resumedBy = 0;
    if (pauseAtMs >= 0) {
      QTest::qWait(pauseAtMs);
      pausedAt = wall.elapsed();
      QVERIFY(answerOf([&](auto answer) { engine->pauseRecording(answer); }));
      pausedBy = wall.elapsed();
      QTest::qWait(pauseForMs);
      resumedAt = wall.elapsed();
      QVERIFY(answerOf([&](auto answer) { engine->resumeRecording(answer); }));
      resumedBy = wall.elapsed();
    }
    QTest::qWait(int(recordMs - wall.elapsed()));
    const qint64 stoppedAt = wall.elapsed();
    stopEngine(*engine);
    const qint64 stoppedBy = wall.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(rig.reports.finalised.size(), 1, 30000);
    const FinalisedFile file = rig.reports.finalised.first();
    QVERIFY2(file.success, qPrintable(file.error));
    const Tracks tracks = probeTracks(file.url.toLocalFile());
    const double shortest = double((stoppedAt - startedBy) - (resumedBy - pausedAt)) / 1000.0;
    const double longest = double(stoppedBy - (resumedAt - pausedBy)) / 1000.0;
    const QString durations = QStringLiteral("video %1 s, sound %2 s, expected %3 to %4 s")
                                  .arg(tracks.video)
                                  .arg(tracks.audio)
                                  .arg(shortest)
                                  .arg(longest);
    QVERIFY2(tracks.video >= shortest - 0.3 && tracks.video <= longest + 0.3, qPrintable(durations));
    QVERIFY2(std::abs(tracks.audio - tracks.video) <= 0.3, qPrintable(durations));
    QCOMPARE(tracks.channels, 2);
    QCOMPARE(tracks.sampleRate, QStringLiteral("48000"));
  }

  // Sound routed to another tab never reaches this recording: its stop waits a bounded time,
  // and a second stop meanwhile finishes with the first.
  void stopWithoutSoundIsBounded() {
    EngineRig rig;
    LogCapture log;
    auto coordinator = WebRecordingMicCoordinator::make();
    auto engine = rig.makeEngine();
    std::optional<std::optional<EngineFailure>> started;
    engine->start(rig.tab, true, std::nullopt, coordinator, false,
                  [&](const std::optional<EngineFailure>& failure) { started = failure; });
    QTRY_VERIFY_WITH_TIMEOUT(started.has_value(), 10000);
    QVERIFY2(!*started, qPrintable((*started)->description()));
    coordinator->setAudioTabID(QUuid::createUuid());
    QTRY_VERIFY_WITH_TIMEOUT(engine->totalFramesIn() >= 10, 10000);
    QElapsedTimer clock;
    clock.start();
    int stopsReturned = 0;
    engine->stop([&] { ++stopsReturned; });
    engine->stop([&] { ++stopsReturned; });
    QTRY_COMPARE_WITH_TIMEOUT(stopsReturned, 2, 15000);
    QVERIFY2(clock.elapsed() < WebRecordingCaptureEngine::micDrainLimitMs + 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(engine->state(), MobilityCoreState::idle);
    QVERIFY(log.contains(QStringLiteral("microphone sound up to the stop did not arrive in time")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.reports.finalised.size(), 1, 30000);
    int consumers = -1;
    coordinator->queue().sync([&] { consumers = coordinator->consumerCount(); });
    QCOMPARE(consumers, 0);
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingCaptureEngineAudioSession)
#include "test_web_recording_capture_engine_audio_session.moc"
