#include "platform/testing/test_registry.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "recording/appcore/engine/app_core_pipeline.h"
#include "recording/appcore/engine/app_core_sink.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Builds pipelines of a made-up 1921 × 1081 display (no X server needed: nothing starts).
struct PipelineFixture {
  TestEnvironment::IsolatedHome home;
  SerialQueue videoQ{QStringLiteral("test.pipeline.video")};
  SerialQueue audioQ{QStringLiteral("test.pipeline.audio")};
  MCPauseTimeline timeline;
  MobilityCoreExclusionMonitor monitor{QStringLiteral("AppCore")};
  SCKStartEnvironment environment;
  ShareableDisplay display{7, QStringLiteral("M-2"), QRect(0, 0, 1921, 1081), true};

  AppCorePipelineRequest request() {
    AppCorePipelineRequest r;
    r.display = display;
    r.videoQ = &videoQ;
    r.audioQ = &audioQ;
    r.options.outputDirectory = QUrl::fromLocalFile(home.path());
    r.options.captureMicrophone = false;
    r.options.fps = 30;
    r.anchorHostTime = MediaTime::hostNow();
    r.content = ShareableContent{{display}, {}, {}};
    r.exclusionMonitor = &monitor;
    r.pauseTimeline = &timeline;
    r.environment = &environment;
    return r;
  }
  QStringList files() const { return QDir(home.path()).entryList(QDir::Files); }
};

}  // namespace

class AppCorePipelineTest : public QObject {
  Q_OBJECT

 private slots:
  void aDisplayPipelineIsSizedAndNamed_data() {
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("display name and number") << QString() << QStringLiteral("Quillora_AppCore_M-2_7_");
    QTest::newRow("blank override") << QStringLiteral("  \n ") << QStringLiteral("Quillora_AppCore_M-2_7_");
    QTest::newRow("trimmed override") << QStringLiteral(" Talk \n") << QStringLiteral("Quillora_AppCore_Talk_");
    QTest::newRow("override with a slash") << QStringLiteral("a/b") << QStringLiteral("Quillora_AppCore_a_b_");
  }
  void aDisplayPipelineIsSizedAndNamed() {
    QFETCH(QString, override);
    QFETCH(QString, prefix);
    PipelineFixture f;
    AppCorePipelineRequest r = f.request();
    if (!override.isNull()) r.options.recordingOutputFileNameSegmentOverride = override;
    auto made = MobilityCoreAppCoreEngine::Pipeline::make(r);
    QVERIFY2(made, qPrintable(made ? QString() : made.failure().description()));
    auto p = made.value();
    QCOMPARE(p->evenW, 1920);
    QCOMPARE(p->evenH, 1080);
    QCOMPARE(p->captureDisplayID, quint32(7));
    const QString name = p->outputURL.fileName();
    QVERIFY2(name.startsWith(prefix), qPrintable(name));
    QVERIFY2(QRegularExpression(QStringLiteral("_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.mov$")).match(name).hasMatch(),
             qPrintable(name));
    QCOMPARE(f.files(), QStringList{name});
    p->abandon();
    QVERIFY(f.files().isEmpty());
  }

  void refusalsLeaveNoFile_data() {
    QTest::addColumn<qint64>("fps");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("description");
    QTest::newRow("fps 0") << qint64(0) << 1920 << QStringLiteral("Failed to initialize writer (Invalid FPS: 0).");
    QTest::newRow("fps 121") << qint64(121) << 1920 << QStringLiteral("Failed to initialize writer (Invalid FPS: 121).");
    QTest::newRow("one pixel wide") << qint64(30) << 1
                                    << QStringLiteral("Failed to initialize writer (Invalid display dimensions: width=0, height=1080).");
  }
  void refusalsLeaveNoFile() {
    QFETCH(qint64, fps);
    QFETCH(int, width);
    QFETCH(QString, description);
    PipelineFixture f;
    f.display.frame.setWidth(width);
    AppCorePipelineRequest r = f.request();
    r.options.fps = fps;
    auto made = MobilityCoreAppCoreEngine::Pipeline::make(r);
    QVERIFY(!made);
    QCOMPARE(made.failure().description(), description);
    QVERIFY(f.files().isEmpty());
  }

  void theAudioOfAPipelineFollowsItsSources_data() {
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("carries");
    QTest::addColumn<bool>("perApp");
    QTest::addColumn<QString>("expected");  // app feeder, mic feeder, expect audio, two tracks, stream audio, per-app
    QTest::newRow("both") << true << true << true << false << QStringLiteral("AMa2s-");
    QTest::newRow("system only") << true << false << true << false << QStringLiteral("A-a-s-");
    QTest::newRow("microphone only") << false << true << true << false << QStringLiteral("-Ma---");
    QTest::newRow("neither") << false << false << true << false << QStringLiteral("------");
    QTest::newRow("not the primary display") << true << true << false << false << QStringLiteral("------");
    QTest::newRow("per-app audio") << true << false << true << true << QStringLiteral("A-a--P");
  }
  void theAudioOfAPipelineFollowsItsSources() {
    QFETCH(bool, system);
    QFETCH(bool, microphone);
    QFETCH(bool, carries);
    QFETCH(bool, perApp);
    QFETCH(QString, expected);
    PipelineFixture f;
    AppCorePipelineRequest r = f.request();
    r.options.enableSystemAudioCapture = system;
    r.options.captureMicrophone = microphone;
    r.carriesAudio = carries;
    if (perApp) {
      AppCoreRecordingSessionAudioState state;
      state.mode = AppCoreAudioCaptureMode::perAppAudio;
      state.configuration = PerAppAudioConfiguration{QStringLiteral("app:org.example.Tone"), QStringLiteral("Tone")};
      r.sessionAudio = state;
    }
    auto made = MobilityCoreAppCoreEngine::Pipeline::make(r);
    QVERIFY(made);
    auto p = made.value();
    const QString got = QString(p->appAudioFeeder ? 'A' : '-') + (p->micAudioFeeder ? 'M' : '-') +
                        (p->verificationExpectAudio ? 'a' : '-') + (p->verificationExpectTwoAudioTracks ? '2' : '-') +
                        (p->capturesAppAudioStream ? 's' : '-') + (p->perAppExternalInputProcessor ? 'P' : '-');
    QCOMPARE(got, expected);
    QCOMPARE(int(p->writer->allAudioInputs().size()), expected.contains('2') ? 2 : expected.contains('a') ? 1 : 0);
    p->abandon();
  }

  // Only frames that could not be brought to the writer's format: nothing real to keep.
  void aFileWithoutARealFrameIsRemoved() {
    PipelineFixture f;
    auto made = MobilityCoreAppCoreEngine::Pipeline::make(f.request());
    QVERIFY(made);
    auto p = made.value();
    p->sink->start();
    CaptureFrame tiny;
    tiny.sample.pixels = PixelBuffer::make(1, 1, PixelBuffer::Format::bgra);
    tiny.sample.timings = {SampleTiming{MediaTime(1, 30), MediaTime::hostNow(), MediaTime::invalid()}};
    for (int i = 0; i < 3; ++i) f.videoQ.sync([&] { p->sink->handleFrame(tiny); });
    LogCapture log;
    QCOMPARE(p->finish(), MobilityCoreAppCoreEngine::Pipeline::FinishOutcome::failed);
    QVERIFY(log.hasLine(QStringLiteral(
        "❌ AppCore Pipeline: Not saving a synthetic black frame — 3 frame(s) could not be corrected to the writer format")));
    QVERIFY(f.files().isEmpty());
  }

  // A writer that fails to finish is asked once more after the pause, and only once; its file
  // stays where it is.
  void aFailingWriterIsRetriedOnce() {
    PipelineFixture f;
    auto made = MobilityCoreAppCoreEngine::Pipeline::make(f.request());
    QVERIFY(made);
    auto p = made.value();
    p->sink->start();
    CaptureFrame frame;
    frame.sample.pixels = PixelBuffer::make(1920, 1080, PixelBuffer::Format::bgra);
    frame.sample.timings = {SampleTiming{MediaTime(1, 30), MediaTime::hostNow(), MediaTime::invalid()}};
    // Until the writer has taken one (the encoder may still be opening).
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          f.videoQ.sync([&] { p->sink->handleFrame(frame); });
          return p->sink->frameCount.load() > 0;
        }(),
        10000);
    int attempts = 0;
    int sleeps = 0;
    p->writerFinishOverride = [&](int) {
      ++attempts;
      return MovieWriter::Status::failed;
    };
    p->retrySleep = [&] { ++sleeps; };
    SubsystemDiagnosticsBuffer::beginAppCoreSession();
    LogCapture log;
    QCOMPARE(p->finish(), MobilityCoreAppCoreEngine::Pipeline::FinishOutcome::failed);
    QCOMPARE(attempts, 2);
    QCOMPARE(sleeps, 1);
    QCOMPARE(log.count(QStringLiteral("⚠️ AppCore Pipeline: Writer failed, retrying in 1 second... (attempt 2/2)")), 1);
    QVERIFY(SubsystemDiagnosticsBuffer::appCore().lines().join('\n').contains(
        QStringLiteral("AppCore writer failed after retry; delegating to sink.finish()")));
    QVERIFY(QFile::exists(p->outputURL.toLocalFile()));
    p->abandon();
  }
};

QUILLORA_TEST_MAIN(AppCorePipelineTest)
#include "test_app_core_pipeline.moc"
