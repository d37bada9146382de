#include "platform/testing/test_registry.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/testing/log_capture.h"
#include "recording/engine/integration/tests/fixtures/integration_rig.h"
#include "recording/overlays/mobility_core_recording_overlay_controller.h"

#include <QtTest>

namespace {

struct StartAnswer {
  int calls = 0;
  std::optional<EngineFailure> failure;
  RecordingStartCompletion completion() {
    return [this](const std::optional<EngineFailure>& f) {
      ++calls;
      failure = f;
    };
  }
};

struct StopAnswer {
  int calls = 0;
  std::optional<EngineResult<QList<QUrl>>> result;
  RecordingStopCompletion completion() {
    return [this](const EngineResult<QList<QUrl>>& r) {
      ++calls;
      result = r;
    };
  }
};

}  // namespace

class QuilloraMobilityCoreIntegrationTest : public QObject {
  Q_OBJECT

 private slots:
  void aRecordingRunsThroughTheWholeChain() {
    IntegrationRig rig;
    QList<MobilityCoreState> posted;
    rig.center.addObserver(QStringLiteral("MobilityCoreStateChanged"),
                           [&](const Notification& n) { posted << n.object.value<MobilityCoreState>(); });
    StartAnswer start;
    rig.adapter->startRecording(QStringLiteral("high"), true, start.completion());
    rig.scheduler.runPending();
    QCOMPARE(rig.integration->engine().state(), MobilityCoreState::recording);
    QCOMPARE(start.calls, 1);
    QVERIFY(!start.failure);
    QCOMPARE(posted, QList<MobilityCoreState>{MobilityCoreState::recording});
    QVERIFY(SubsystemDiagnosticsBuffer::mobilityCore().lines().first().contains(
        QStringLiteral("MobilityCore session started — target=window quality=high showCursor=")));

    // The engine saves one file; the stop answers with it.
    rig.script->frames = 30;
    rig.scheduler.advance(900);
    const QUrl movie = rig.file(QStringLiteral("a.mov"), 4096);
    rig.script->live->reportFile(movie, true);
    StopAnswer stop;
    rig.adapter->stopRecording(stop.completion());
    rig.scheduler.runPending();
    QCOMPARE(stop.calls, 1);
    QVERIFY(stop.result->ok());
    QCOMPARE(stop.result->value(), QList<QUrl>{movie});
    QCOMPARE(posted, (QList<MobilityCoreState>{MobilityCoreState::recording, MobilityCoreState::stopping,
                                               MobilityCoreState::idle}));
    QVERIFY(SubsystemDiagnosticsBuffer::mobilityCore().lines().last().endsWith(
        QStringLiteral("MobilityCore session ended — success")));
    QVERIFY(!SubsystemDiagnosticsBuffer::mobilityCore().isSessionActive());
  }

  void theFourOutcomes_data() {
    QTest::addColumn<bool>("reportedSuccess");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("fileError");
    QTest::addColumn<bool>("engineError");
    QTest::addColumn<int>("savedFiles");
    QTest::addColumn<QString>("failureText");
    QTest::addColumn<QString>("sessionEnd");
    QTest::newRow("success") << true << 4096 << false << false << 1 << QString() << "success";
    QTest::newRow("failed but on disk") << false << 4096 << false << false << 1 << QString() << "success";
    QTest::newRow("partial") << true << 4096 << false << true << 1 << QString() << "success";
    QTest::newRow("failed with error")
        << false << 100 << true << false << 0 << "Recording verification failed: Writer finish failed"
        << "failed: no output files";
    QTest::newRow("failed without error") << false << 100 << false << false << 0
                                          << "Recording stopped but no files were saved"
                                          << "failed: no files, no error";
  }
  void theFourOutcomes() {
    QFETCH(bool, reportedSuccess);
    QFETCH(int, bytes);
    QFETCH(bool, fileError);
    QFETCH(bool, engineError);
    QFETCH(int, savedFiles);
    QFETCH(QString, failureText);
    QFETCH(QString, sessionEnd);
    IntegrationRig rig;
    rig.adapter->startRecording(QStringLiteral("high"), true, {});
    rig.scheduler.runPending();
    rig.script->frames = 1;
    if (engineError) rig.script->live->reportFailure(MobilityCoreError::make(MobilityCoreError::Kind::windowClosedDuringRecording));
    const QUrl movie = rig.file(QStringLiteral("b.mov"), bytes);
    std::optional<MobilityCoreError> error;
    if (fileError) error = MobilityCoreError::verificationFailed(QStringLiteral("Writer finish failed"));
    rig.script->live->reportFile(movie, reportedSuccess, error);
    StopAnswer stop;
    rig.adapter->stopRecording(stop.completion());
    rig.scheduler.runPending();
    QCOMPARE(stop.calls, 1);
    if (savedFiles) {
      QVERIFY(stop.result->ok());
      QCOMPARE(stop.result->value().size(), savedFiles);
    } else {
      QVERIFY(!stop.result->ok());
      QCOMPARE(stop.result->failure().description(), failureText);
      if (!fileError) {
        QCOMPARE(stop.result->failure().platformError()->domain, QStringLiteral("QuilloraMobilityCore"));
        QCOMPARE(stop.result->failure().platformError()->code, -1);
      }
    }
    const QStringList lines = SubsystemDiagnosticsBuffer::mobilityCore().lines();
    QVERIFY(lines.last().endsWith(QStringLiteral("MobilityCore session ended — ") + sessionEnd));
    if (engineError) QVERIFY(!lines.filter(QStringLiteral("[warning] [finalize.partial]")).isEmpty());
  }

  void theStartIsConfirmedOrFailedOnce() {
    IntegrationRig rig;
    // An engine error before recording fails the start; a later recording finds nothing to call.
    rig.script->holdStart = true;
    StartAnswer start;
    LogCapture log;
    rig.adapter->startRecording(QStringLiteral("high"), false, start.completion());
    rig.scheduler.runPending();
    rig.script->live->reportFailure(MobilityCoreError::make(MobilityCoreError::Kind::screenPermissionMissing));
    rig.scheduler.runPending();
    QCOMPARE(start.calls, 1);
    QCOMPARE(start.failure->description(), QStringLiteral("Screen Recording permission is missing."));
    QVERIFY(log.contains(QStringLiteral("❌ Quillora: Failed to start recording: Screen Recording permission is missing.")));
    rig.script->live->answerStart();
    rig.scheduler.runPending();
    QCOMPARE(start.calls, 1);
  }

  void replacedCompletionsAreCancelledAndAnIdleStopIsAnsweredAtOnce() {
    IntegrationRig rig;
    rig.script->holdStart = true;
    StartAnswer first;
    StartAnswer second;
    rig.adapter->startRecording(QStringLiteral("high"), true, first.completion());
    rig.scheduler.runPending();
    rig.integration->setPendingWindowID(42);  // the first start consumed the pick
    rig.adapter->startRecording(QStringLiteral("high"), true, second.completion());
    QCOMPARE(first.calls, 1);
    QCOMPARE(first.failure->platformError()->code, -999);
    rig.scheduler.runPending();
    // The second start meets the running first one at the lock; the first caller hears nothing more.
    QCOMPARE(second.calls, 1);
    QCOMPARE(second.failure->description(), QStringLiteral("Another capture engine is active. Please stop it first."));
    QCOMPARE(first.calls, 1);
    rig.script->live->answerStart();
    StopAnswer stop;
    rig.adapter->stopRecording(stop.completion());
    rig.scheduler.runPending();
    QCOMPARE(stop.calls, 1);

    // Nothing runs: the stop is answered on the next turn, with the no-files outcome; a repeated
    // idle later changes nothing.
    StopAnswer idleStop;
    rig.adapter->stopRecording(idleStop.completion());
    QCOMPARE(idleStop.calls, 0);
    rig.scheduler.runPending();
    QCOMPARE(idleStop.calls, 1);
    QCOMPARE(idleStop.result->failure().description(), QStringLiteral("Recording stopped but no files were saved"));
    LogCapture log;
    rig.integration->captureEngineStateDidChange(&rig.integration->engine(), MobilityCoreState::idle);
    rig.scheduler.runPending();
    QCOMPARE(idleStop.calls, 1);
    QVERIFY(log.contains(QStringLiteral("Ignoring repeated idle state")));
  }

  void optionsKeepTheIntegrationsOwnChoices() {
    IntegrationRig rig;
    MobilityCoreOptions options;
    options.exclusiveLockName = QStringLiteral("other.lock");
    options.probeTimeoutMs = 5;
    options.preflightRequiredFreeBytes = 1;
    options.preferSCK = false;
    options.fps = 30;
    rig.integration->setOptions(options);
    const MobilityCoreOptions& held = rig.integration->engine().options();
    QCOMPARE(held.exclusiveLockName, QStringLiteral("com.quillora.capture.lock"));
    QCOMPARE(held.probeTimeoutMs, qint64(900));
    QCOMPARE(held.preflightRequiredFreeBytes, qint64(536870912));
    QVERIFY(held.preferSCK);
    QCOMPARE(held.fps, qint64(30));
  }

  void pendingTargets() {
    IntegrationRig rig;
    LogCapture log;
    std::vector<RegionTarget> regions;
    for (int i = 0; i < 7; ++i) regions.emplace_back(QUuid::createUuid(), 1, QRectF(i * 10, 0, 100, 100));
    auto& overlay = MobilityCoreRecordingOverlayController::shared();
    const quint64 generation = overlay.overlayPresentationGeneration;
    rig.integration->setPendingMultiRegionTargets(regions, 7);
    QCOMPARE(rig.orchestrator->pendingTargets().multiRegions.size(), size_t(5));
    QCOMPARE(rig.orchestrator->pendingTargets().micSlot, 5);
    QVERIFY(log.hasLine(QStringLiteral("🎬 Quillora: Set pending multi-region targets: 5, mic slot: 5")));
    rig.integration->setPendingRegion(QRectF(1, 2, 30, 40), 9);
    QCOMPARE(overlay.overlayPresentationGeneration, generation + 2);

    rig.integration->setPendingMultiWindowIDs({}, 3);
    QCOMPARE(rig.orchestrator->pendingTargets().micSlot, 1);
    rig.integration->setPendingMultiWindowIDs({4, 5}, 0);
    QCOMPARE(rig.orchestrator->pendingTargets().micSlot, 1);

    rig.integration->setPendingDisplay(3, std::nullopt);
    QVERIFY(log.lines().last().endsWith(QStringLiteral("filename segment: nil")));

    // A segment applies to one start only.
    rig.integration->setPendingDisplay(3, QStringLiteral("Talk"));
    rig.adapter->startRecording(QStringLiteral("high"), true, {});
    QCOMPARE(rig.integration->engine().options().recordingOutputFileNameSegmentOverride, std::optional<QString>("Talk"));
    rig.scheduler.advance(900);
    QVERIFY(!rig.orchestrator->pendingTargets().outputFileNameSegment);
    QVERIFY(!rig.integration->engine().options().recordingOutputFileNameSegmentOverride);
    QCOMPARE(rig.script->options.recordingOutputFileNameSegmentOverride, std::optional<QString>("Talk"));

    log.clear();
    rig.integration->clearPendingTargets();
    QVERIFY(log.hasLine(QStringLiteral("🎬 Quillora: Cleared pending capture target")));
    log.clear();
    rig.integration->clearPendingTargets();
    QVERIFY(log.lines().isEmpty());
  }
};

QUILLORA_TEST_MAIN(QuilloraMobilityCoreIntegrationTest)
#include "test_quillora_mobility_core_integration.moc"
