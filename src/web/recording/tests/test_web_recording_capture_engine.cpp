// One tab recorded from its view's images: the movie, its name, pause, the fallback after
// repeated failed grabs, bad input, and the facade's web-tab mode.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/tests/fixtures/recording_delegate_log.h"
#include "web/recording/capture/web_recording_capture_session_providing.h"
#include "web/recording/web_recording_capture_engine.h"
#include "fixtures/web_recording_engine_rig.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QJsonObject>
#include <QPalette>
#include <QRegularExpression>
#include <QTimer>
#include <QTimeZone>
#include <QJsonArray>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <cmath>

using namespace webrecordingtest;

class TestWebRecordingCaptureEngine : public QObject {
  Q_OBJECT
 private slots:
  void recordsTheViewIntoAMovie() {
    EngineRig rig(QSize(321, 180));
    LogCapture log;
    auto engine = rig.makeEngine();
    QCOMPARE(startEngine(*engine, rig.tab, QStringLiteral("My Page"), false).has_value(), false);
    QCOMPARE(engine->state(), MobilityCoreState::recording);
    // A second start while recording changes nothing.
    QCOMPARE(startEngine(*engine, rig.tab, QStringLiteral("Other"), false).has_value(), false);
    QTRY_VERIFY_WITH_TIMEOUT(engine->totalFramesIn() >= 30, 10000);
    stopEngine(*engine);
    QCOMPARE(engine->state(), MobilityCoreState::idle);
    QTRY_COMPARE_WITH_TIMEOUT(rig.reports.finalised.size(), 1, 30000);
    QVERIFY(!engine->hasFinalizingWork());
    const FinalisedFile file = rig.reports.finalised.first();
    QVERIFY2(file.success, qPrintable(file.error));
    QCOMPARE(rig.reports.started, QList<QUrl>{file.url});
    const QString name = file.url.fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^Quillora_webRecording_My Page_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.mp4$"))
                 .match(name)
                 .hasMatch(),
             qPrintable(name));
    const QJsonObject probe = MediaTools::ffprobe(file.url.toLocalFile());
    const QJsonObject video = probe[QStringLiteral("streams")].toArray().first().toObject();
    QCOMPARE(video[QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
    // 321 points at the offscreen scale 1: the odd pixel goes.
    QCOMPARE(video[QStringLiteral("width")].toInt(), 320);
    QCOMPARE(video[QStringLiteral("height")].toInt(), 180);
    QCOMPARE(rig.reports.states, (QStringList{QStringLiteral("recording"), QStringLiteral("stopping"),
                                              QStringLiteral("finalizing"), QStringLiteral("idle")}));
    QVERIFY(log.contains(QStringLiteral("📹 WebRecordingCaptureEngine: Writer started on first viewport frame")));
    QVERIFY(log.contains(QStringLiteral("✅ WebRecordingCaptureEngine: Started — 320×180 @ 30fps → Quillora_webRecording_My Page_")));
  }

  // Two tabs with one title started in the same second: two files, neither lost.
  void sameTitleInOneSecondGivesTwoFiles() {
    EngineRig rig;
    auto first = rig.makeEngine();
    auto second = rig.makeEngine();
    QCOMPARE(startEngine(*first, rig.tab, QStringLiteral("Same"), false).has_value(), false);
    QCOMPARE(startEngine(*second, rig.tab, QStringLiteral("Same"), false).has_value(), false);
    QTRY_VERIFY_WITH_TIMEOUT(first->totalFramesIn() >= 10 && second->totalFramesIn() >= 10, 10000);
    stopEngine(*first);
    stopEngine(*second);
    QTRY_COMPARE_WITH_TIMEOUT(rig.reports.finalised.size(), 2, 30000);
    QVERIFY(rig.reports.finalised[0].url != rig.reports.finalised[1].url);
    for (const FinalisedFile& file : rig.reports.finalised) {
      QVERIFY2(file.success, qPrintable(file.error));
      QVERIFY(probedSeconds(file.url.toLocalFile()) > 0);
    }
    QCOMPARE(rig.files().size(), 2);
  }

  // The movie lasts as long as the recording ran less its pause, also when the frame clock
  // stalls before the stop (a busy interface thread): the last picture is shown up to the stop.
  void lengthFollowsWallTimeLessThePause() {
    EngineRig rig;
    auto engine = rig.makeEngine();
    QElapsedTimer wall;
    wall.start();
    QCOMPARE(startEngine(*engine, rig.tab, std::nullopt, true).has_value(), false);
    // Before the first frame there is nothing to pause.
    QVERIFY(!answerOf([&](auto answer) { engine->pauseRecording(answer); }));
    QVERIFY(!answerOf([&](auto answer) { engine->resumeRecording(answer); }));
    QTimer pump;
    pump.setTimerType(Qt::PreciseTimer);
    pump.setInterval(33);
    QObject::connect(&pump, &QTimer::timeout, [&] { engine->captureTick(); });
    pump.start();
    QTest::qWait(1000);
    const qint64 pausedAt = wall.elapsed();
    QVERIFY(answerOf([&](auto answer) { engine->pauseRecording(answer); }));
    QCOMPARE(engine->state(), MobilityCoreState::paused);
    const qint64 framesAtPause = engine->totalFramesIn();
    QTest::qWait(1500);
    QVERIFY(engine->totalFramesIn() <= framesAtPause + 1);
    const qint64 resumedAt = wall.elapsed();
    QVERIFY(answerOf([&](auto answer) { engine->resumeRecording(answer); }));
    QTest::qWait(1000);
    pump.stop();
    QTest::qWait(800);  // no frame in the last 0.8 s
    const qint64 stoppedAt = wall.elapsed();
    stopEngine(*engine);
    QTRY_COMPARE_WITH_TIMEOUT(rig.reports.finalised.size(), 1, 30000);
    const double expected = double(stoppedAt - (resumedAt - pausedAt)) / 1000.0;
    const double seconds = probedSeconds(rig.reports.finalised.first().url.toLocalFile());
    QVERIFY2(std::abs(seconds - expected) <= 0.3,
             qPrintable(QStringLiteral("%1 s, expected %2 s").arg(seconds).arg(expected)));
    QVERIFY(rig.reports.finalised.first().url.fileName().endsWith(QLatin1String(".mp4")));
    QVERIFY(rig.reports.finalised.first().url.fileName().startsWith(QLatin1String("Quillora_webRecording_2")));
  }

  void fifthFailedGrabSwitchesToTheFallback() {
    EngineRig rig;
    LogCapture log;
    auto engine = rig.makeEngine(5);  // a slow rate: no grab here is ever too slow for it
    QCOMPARE(startEngine(*engine, rig.tab, std::nullopt, true).has_value(), false);
    auto tickAndSettle = [&] {
      engine->captureTick();
      QTest::qWait(200);  // a frame of the recording: each tick's picture has a slot of its own
      engine->captureQueue().waitForIdle(2000);
    };
    const QString line = QStringLiteral(
        "⚠️ WebRecordingCaptureEngine: 5 consecutive snapshot failures — switching to layer-render fallback for this recording");
    rig.tabs.failures = 4;
    for (int i = 0; i < 5; ++i) tickAndSettle();
    QCOMPARE(engine->totalFramesIn(), qint64(1));  // the fifth tick found the view
    QVERIFY(!engine->usesLayerRenderFallback());
    rig.tabs.failures = 5;
    for (int i = 0; i < 5; ++i) tickAndSettle();
    QVERIFY(engine->usesLayerRenderFallback());
    QCOMPARE(log.count(line), 1);
    for (int i = 0; i < 3; ++i) tickAndSettle();
    QCOMPARE(engine->totalFramesIn(), qint64(4));  // frames go on
    QCOMPARE(log.count(line), 1);
    stopEngine(*engine);
    QTRY_COMPARE_WITH_TIMEOUT(rig.reports.finalised.size(), 1, 30000);
    QVERIFY(rig.reports.finalised.first().success);
  }

  void badInputWritesNothing() {
    EngineRig rig(QSize(0, 0));
    auto empty = rig.makeEngine();
    auto failure = startEngine(*empty, rig.tab, QStringLiteral("T"), false);
    QVERIFY(failure);
    QCOMPARE(failure->description(), QStringLiteral("Failed to initialize writer (Invalid viewport dimensions)."));
    QCOMPARE(empty->state(), MobilityCoreState::idle);

    auto missing = rig.makeEngine();
    const QUuid gone = QUuid::createUuid();
    failure = startEngine(*missing, gone, std::nullopt, false);
    QVERIFY(failure);
    QCOMPARE(failure->asCoreError().description(),
             QStringLiteral("Unknown error: Web view not found for locked tab ") + gone.toString(QUuid::WithoutBraces).toUpper());

    auto full = rig.makeEngine();
    full->availableCapacity = [](const QUrl&) { return std::optional<qint64>(1000); };
    rig.view.resize(100, 100);
    failure = startEngine(*full, rig.tab, std::nullopt, false);
    QVERIFY(failure);
    QCOMPARE(failure->description(), QStringLiteral("Not enough disk space (need 512 MiB, have 1000 bytes)."));
    QCOMPARE(rig.files(), QStringList());

    // Stopped before any frame: the file goes and the recording is reported as failed.
    auto early = rig.makeEngine();
    QCOMPARE(startEngine(*early, rig.tab, std::nullopt, true).has_value(), false);
    QCOMPARE(rig.files().size(), 1);
    bool returned = false;
    std::optional<QUrl> url;
    early->stopAndReturnOutputURL([&](const std::optional<QUrl>& u) {
      url = u;
      returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
    QVERIFY(url);
    QCOMPARE(early->state(), MobilityCoreState::idle);
    QTRY_COMPARE_WITH_TIMEOUT(rig.reports.finalised.size(), 1, 10000);
    QCOMPARE(rig.reports.finalised.first().error, QStringLiteral("Recording verification failed: No video was recorded."));
    QVERIFY(!rig.reports.finalised.first().success);
    QCOMPARE(rig.files(), QStringList());
    // A second stop finds nothing to do.
    stopEngine(*early);
    QCOMPARE(rig.reports.finalised.size(), 1);
  }

  void namesAreCutOnACharacterBoundary() {
    const QDateTime at(QDate(2026, 12, 17), QTime(8, 5, 9), Qt::UTC);
    QCOMPARE(WebRecordingCaptureEngine::outputFileName(std::nullopt, MobilityCoreContainer::mov, at),
             QStringLiteral("Quillora_webRecording_2026-12-17T08-05-09Z.mov"));
    QCOMPARE(WebRecordingCaptureEngine::outputFileName(QStringLiteral("..."), MobilityCoreContainer::mp4, at),
             QStringLiteral("Quillora_webRecording_tab_2026-12-17T08-05-09Z.mp4"));
    const QString longTitle = QString(60, QChar(0x00E9));  // 120 bytes of two-byte characters
    const QString name = WebRecordingCaptureEngine::outputFileName(longTitle, MobilityCoreContainer::mp4, at);
    QCOMPARE(name, QStringLiteral("Quillora_webRecording_") + QString(50, QChar(0x00E9)) +
                       QStringLiteral("_2026-12-17T08-05-09Z.mp4"));
    QVERIFY(name.toUtf8().size() < 256);
  }

  void facadeModeFindsNoUnknownTab() {
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    WebRecordingCaptureEngine::installFactory();
    TestScheduler scheduler;
    RecordingDelegateLog delegate;
    MobilityCoreCaptureEngine facade(scheduler);
    facade.setDelegate(&delegate);
    facade.options().captureMicrophone = false;
    facade.options().outputDirectory = QUrl::fromLocalFile(home.path());
    const QUuid tab = QUuid::createUuid();
    facade.start(MobilityCoreCaptureMode::webRecording(tab));
    QTRY_VERIFY_WITH_TIMEOUT(!delegate.failures().isEmpty(), 10000);
    QVERIFY2(delegate.failures().first().contains(QStringLiteral("Web view not found for locked tab ") +
                                                  tab.toString(QUuid::WithoutBraces).toUpper()),
             qPrintable(delegate.failures().join(QLatin1Char('|'))));
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingCaptureEngine)
#include "test_web_recording_capture_engine.moc"
