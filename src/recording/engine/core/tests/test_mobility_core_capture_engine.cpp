#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"
#include "recording/engine/core/tests/fixtures/recording_delegate_log.h"
#include "recording/engine/core/tests/fixtures/scripted_capture_engine.h"

#include <QtTest>
#include <memory>

namespace {

// One facade over a scripted engine, with its own runtime folder for the capture lock.
struct FacadeFixture {
  TestEnvironment::IsolatedHome home;
  TestScheduler scheduler;
  RecordingDelegateLog delegate;
  std::shared_ptr<ScriptedCaptureEngine::Script> script = std::make_shared<ScriptedCaptureEngine::Script>();
  std::shared_ptr<QList<CaptureEngineBackend::Kind>> kinds = std::make_shared<QList<CaptureEngineBackend::Kind>>();
  std::unique_ptr<MobilityCoreCaptureEngine> facade;
  int done = 0;

  FacadeFixture() {
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    facade = std::make_unique<MobilityCoreCaptureEngine>(scheduler, ScriptedCaptureEngine::maker(script, kinds));
    facade->setDelegate(&delegate);
  }
  MobilityCoreCaptureEngine::Completion counter() {
    return [this] { ++done; };
  }
  bool lockIsFree() {
    MobilityCoreExclusiveLock fresh(facade->options().exclusiveLockName);
    return fresh.tryLock();
  }
};

}  // namespace

class MobilityCoreCaptureEngineTest : public QObject {
  Q_OBJECT

 private slots:
  void startProbesThenRecordsUntilStopped_data() {
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<int>("probeFailures");
    QTest::newRow("no frames") << qint64(0) << 1;
    QTest::newRow("frames") << qint64(12) << 0;
  }
  void startProbesThenRecordsUntilStopped() {
    QFETCH(qint64, frames);
    QFETCH(int, probeFailures);
    FacadeFixture f;
    f.script->frames = frames;
    f.facade->start(MobilityCoreCaptureMode::mainDisplay(7), f.counter());
    QCOMPARE(f.facade->state(), MobilityCoreState::recording);
    QCOMPARE(f.facade->currentKind(), std::optional(CaptureEngineBackend::Kind::sck));
    QVERIFY(!f.lockIsFree());
    QCOMPARE(&MobilityCoreCaptureEngine::shared(), f.facade.get());

    f.scheduler.advance(899);
    QCOMPARE(f.done, 0);
    QVERIFY(f.delegate.failures().isEmpty());
    f.scheduler.advance(1);
    QCOMPARE(f.done, 1);
    QCOMPARE(f.delegate.failures().size(), probeFailures);
    if (probeFailures)
      QCOMPARE(f.delegate.failures().first(),
               QStringLiteral("fail:Capture engine started but delivered no frames during probe window."));
    // The recording goes on either way.
    QCOMPARE(f.facade->state(), MobilityCoreState::recording);
    QCOMPARE(f.script->calls, QStringList{QStringLiteral("start")});

    f.delegate.events.clear();
    f.facade->stop(f.counter());
    QCOMPARE(f.done, 2);
    QCOMPARE(f.facade->state(), MobilityCoreState::idle);
    QCOMPARE(f.delegate.events, (QStringList{"state:stopping", "state:idle", "state:idle"}));
    QVERIFY(!f.facade->currentKind());
    QVERIFY(!f.facade->hasFinalizingWork());
    QVERIFY(f.lockIsFree());
  }

  void theOptionsChooseTheEngine() {
    FacadeFixture f;
    f.facade->options().useAppCoreEngine = true;
    f.facade->setAppCoreSessionAudioState(AppCoreRecordingSessionAudioState{
        AppCoreAudioCaptureMode::perAppAudio, PerAppAudioConfiguration{QStringLiteral("app:x"), QStringLiteral("X")}, {}});
    f.facade->start(MobilityCoreCaptureMode::currentDisplay());
    QCOMPARE(f.kinds->last(), CaptureEngineBackend::Kind::appCore);
    QVERIFY(f.script->audioState->isPerAppAudio());
    QVERIFY(!f.facade->appCoreSessionAudioState());  // handed over, then cleared
    QVERIFY(f.script->options.useAppCoreEngine);

    // Pausing through the screen engine's door while AppCore records does nothing.
    std::optional<bool> answer;
    f.facade->pauseSCK([&](bool ok) { answer = ok; });
    QCOMPARE(answer, std::optional(false));
    QCOMPARE(f.script->calls, QStringList{QStringLiteral("start")});
    f.facade->pauseAppCore([&](bool ok) { answer = ok; });
    QCOMPARE(answer, std::optional(true));
    QCOMPARE(f.facade->state(), MobilityCoreState::paused);
    f.facade->stop();

    // A web tab goes to the web recorder whatever the options say.
    LogCapture log;
    const QUuid tab = QUuid::createUuid();
    f.facade->start(MobilityCoreCaptureMode::webRecording(tab));
    QCOMPARE(f.kinds->last(), CaptureEngineBackend::Kind::webRecording);
    QVERIFY(log.contains(QStringLiteral("✅ MobilityCore Router: Web Recording engine started (tab ") +
                         tab.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(")")));
  }

  void aSecondStartIsRefusedAndTheRecordingGoesOn() {
    FacadeFixture f;
    f.facade->start(MobilityCoreCaptureMode::allDisplays());
    f.delegate.events.clear();
    f.facade->start(MobilityCoreCaptureMode::allDisplays(), f.counter());
    QCOMPARE(f.done, 1);
    QCOMPARE(f.delegate.events,
             QStringList{QStringLiteral("fail:Another capture engine is active. Please stop it first.")});
    QCOMPARE(f.facade->state(), MobilityCoreState::recording);
    QCOMPARE(f.script->calls, QStringList{QStringLiteral("start")});
    QCOMPARE(f.script->made, 1);
    QVERIFY(!f.lockIsFree());
  }

  void aLockHeldElsewhereRefusesTheStart() {
    FacadeFixture f;
    MobilityCoreExclusiveLock other(f.facade->options().exclusiveLockName);
    QVERIFY(other.tryLock());
    f.facade->start(MobilityCoreCaptureMode::allDisplays(), f.counter());
    QCOMPARE(f.done, 1);
    QCOMPARE(f.delegate.events,
             QStringList{QStringLiteral("fail:Another capture engine is active. Please stop it first.")});
    QCOMPARE(f.script->made, 0);
    QVERIFY(!f.facade->holdsLock());
    QVERIFY(other.tryLock());  // the holder keeps it
  }

  void aFailedEngineStartReleasesEverything_data() {
    QTest::addColumn<bool>("ourError");
    QTest::addColumn<QString>("text");
    QTest::newRow("engine error") << true << QStringLiteral("fail:Window not found or no longer available.");
    QTest::newRow("platform error") << false << QStringLiteral("fail:Unknown error: no picture");
  }
  void aFailedEngineStartReleasesEverything() {
    QFETCH(bool, ourError);
    QFETCH(QString, text);
    FacadeFixture f;
    if (ourError)
      f.script->startFailure = EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::windowNotFound));
    else
      f.script->startFailure = EngineFailure(MobilityCoreError::engineError(QStringLiteral("no picture")));
    f.facade->start(MobilityCoreCaptureMode::window(3), f.counter());
    QCOMPARE(f.done, 1);
    QCOMPARE(f.delegate.events, QStringList{text});
    QCOMPARE(f.facade->state(), MobilityCoreState::idle);
    QVERIFY(!f.facade->currentKind());
    QVERIFY(f.lockIsFree());
    f.scheduler.runPending();
    QCOMPARE(f.script->calls, QStringList{QStringLiteral("start")});  // never stopped
    QVERIFY(!f.script->live);  // dropped
  }

  void anEngineNotInTheBuildIsNamed() {
    FacadeFixture f;
    f.facade = std::make_unique<MobilityCoreCaptureEngine>(
        f.scheduler, [](CaptureEngineBackend::Kind) { return std::unique_ptr<CaptureEngineBackend>(); });
    f.facade->setDelegate(&f.delegate);
    f.facade->start(MobilityCoreCaptureMode::currentDisplay());
    QCOMPARE(f.delegate.events,
             QStringList{QStringLiteral("fail:Unknown error: MobilityCore screen engine is not part of this build")});
    QVERIFY(f.lockIsFree());
  }

  void stopsAreAnsweredOnceEachWhateverTheTiming() {
    FacadeFixture f;
    // Nothing running: at once.
    f.facade->stop(f.counter());
    QCOMPARE(f.done, 1);
    QVERIFY(f.delegate.events.isEmpty());

    // Stopped while starting: the stop waits for the start, then stops the engine.
    f.script->holdStart = true;
    f.facade->start(MobilityCoreCaptureMode::currentDisplay(), f.counter());
    f.facade->stop(f.counter());
    QCOMPARE(f.done, 1);
    QVERIFY(!f.lockIsFree());
    f.script->live->answerStart();
    QCOMPARE(f.done, 3);
    QCOMPARE(f.script->calls, (QStringList{"start", "stop"}));
    QCOMPARE(f.facade->state(), MobilityCoreState::idle);
    QVERIFY(f.lockIsFree());
    f.scheduler.advance(2000);  // no probe of a stopped recording
    QVERIFY(f.delegate.failures().isEmpty());

    // Two stops while the engine is stopping: one engine stop, both answered.
    f.script->holdStart = false;
    f.script->holdStop = true;
    f.facade->start(MobilityCoreCaptureMode::currentDisplay());
    f.facade->stop(f.counter());
    f.facade->stop(f.counter());
    QCOMPARE(f.done, 3);
    QCOMPARE(f.facade->state(), MobilityCoreState::stopping);
    f.script->live->answerStop();
    QCOMPARE(f.done, 5);
    QCOMPARE(f.script->calls.count(QStringLiteral("stop")), 2);  // one per recording
  }

  void stateAssignmentAlwaysTellsTheDelegate() {
    FacadeFixture f;
    f.facade->setState(MobilityCoreState::idle);
    f.facade->syncStateFromActiveEngine();  // unchanged: silent
    QCOMPARE(f.delegate.events, QStringList{QStringLiteral("state:idle")});
  }
};

QUILLORA_TEST_MAIN(MobilityCoreCaptureEngineTest)
#include "test_mobility_core_capture_engine.moc"
