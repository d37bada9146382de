#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "recording/manager/recording_orchestrator.h"
#include "recording/manager/recording_target_catalog.h"
#include "recording/manager/tests/fixtures/recording_manager_rig.h"

#include <QTest>

namespace {

// The orchestrator over the manager rig's settings and fake integration, with the audio builder
// and the diagnostics written down.
struct OrchestratorRig : RecordingManagerRig {
  RecordingOrchestrator orchestrator{settings.get(), &scheduler};
  QStringList orchestratorDiagnostics;
  int builds = 0;
  QList<bool> buildResults;  // answers of the session-audio builder, in order; empty: succeed

  OrchestratorRig() {
    orchestrator.setIntegration(integration.get());
    orchestrator.setAdapterContext({settings.get(), [] { return std::optional<quint32>(11); }, [] { return 60; }});
    RecordingOrchestrator::setDiagnostics({[this](bool, const QString& level, const QString& tag, const QString&,
                                                  const QString&) { orchestratorDiagnostics << level + " " + tag; },
                                           [this](bool, const QString& detail) { orchestratorDiagnostics << "end " + detail; }});
    RecordingOrchestrator::setAppCoreSessionAudioBuilder(
        [this](const AppSettings&, const MobilityCoreOptions&) -> EngineResult<AppCoreRecordingSessionAudioState> {
          const bool ok = buildResults.isEmpty() ? true : buildResults.takeFirst();
          ++builds;
          if (ok) return AppCoreRecordingSessionAudioState{};
          return EngineFailure(PlatformError{QStringLiteral("Builder"), 7, QStringLiteral("No per-app input")});
        });
  }
  ~OrchestratorRig() {
    RecordingOrchestrator::setDiagnostics({});
    RecordingOrchestrator::setAppCoreSessionAudioBuilder({});
  }

  std::optional<std::optional<EngineFailure>> startAndAnswer() {
    std::optional<std::optional<EngineFailure>> answer;
    orchestrator.start(orchestrator.makeStartPlan(QStringLiteral("high"), true), orchestrator.pendingTargets(),
                       [&answer](const std::optional<EngineFailure>& failure) { answer = failure; });
    scheduler.runPending();
    return answer;
  }
};

}  // namespace

class TestRecordingOrchestrator : public QObject {
  Q_OBJECT
 private slots:
  void planTakesTheTargetAndTheOneTimeSegment() {
    LogCapture log;
    OrchestratorRig rig;
    rig.settings->setShowCursorInRecording(false);
    rig.orchestrator.pendingTargets().outputFileNameSegment = QStringLiteral("Left_5");
    const RecordingStartPlan plan = rig.orchestrator.makeStartPlan(QStringLiteral("high"), true);
    QCOMPARE(plan.mode, QStringLiteral("main"));
    QCOMPARE(plan.filenameOverride, std::optional<QString>(QStringLiteral("Left_5")));
    QCOMPARE(plan.optionsSnapshot.recordingEngine, QStringLiteral("sc"));
    QVERIFY(plan == rig.orchestrator.makeStartPlan(QStringLiteral("high"), true));
    rig.orchestrator.start(plan, rig.orchestrator.pendingTargets(), [](const auto&) {});
    QVERIFY(log.contains("🎬 RecordingOrchestrator: Overriding showCursor parameter (true) with Quillora setting (false)"));
  }

  void startConsumesOnlyThePendingTargetsOfItsTarget() {
    OrchestratorRig rig;
    rig.settings->setRecordingTarget(QStringLiteral("window"));
    RecordingPendingTargets& pending = rig.orchestrator.pendingTargets();
    pending.windowID = 42;
    pending.multiWindowIDs = {1, 2};
    pending.micSlot = 2;
    pending.regionDisplayID = 3;
    RegionCaptureSessionSnapshot::shared().displayIDs = {9};
    rig.startAndAnswer();
    QVERIFY(!pending.windowID);
    QCOMPARE(pending.multiWindowIDs.size(), size_t(2));
    QCOMPARE(pending.micSlot, 2);
    QVERIFY(RegionCaptureSessionSnapshot::shared().displayIDs.isEmpty());
    QCOMPARE(rig.script->calls, QList<QString>{"start"});
  }

  void windowPlanWithoutItsWindowRecordsNothing() {
    OrchestratorRig rig;
    rig.settings->setRecordingTarget(QStringLiteral("window"));
    const auto answer = rig.startAndAnswer();
    QVERIFY(answer && *answer);
    QCOMPARE((*answer)->description(), QStringLiteral("No window was chosen for this window recording."));
    QVERIFY(rig.script->calls.isEmpty());
  }

  void appCoreSessionAudioFailures_data() {
    QTest::addColumn<QString>("audioMode");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<int>("alertAnswer");
    QTest::addColumn<QList<bool>>("builds");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("finalMode");
    QTest::newRow("per-app, cancelled") << "perAppAudio" << false << 1 << QList<bool>{false} << "AppCorePerAppAudio"
                                        << "perAppAudio";
    QTest::newRow("per-app, fallback starts") << "perAppAudio" << false << 0 << QList<bool>{false, true} << ""
                                              << "fullSystemAudio";
    QTest::newRow("per-app, fallback fails too") << "perAppAudio" << false << 0 << QList<bool>{false, false} << "Builder"
                                                 << "fullSystemAudio";
    QTest::newRow("full system") << "fullSystemAudio" << false << 0 << QList<bool>{false} << "AppCoreAudio"
                                 << "fullSystemAudio";
    QTest::newRow("audio only") << "fullSystemAudio" << true << 0 << QList<bool>{false} << "AppCoreAudioOnly"
                                << "fullSystemAudio";
  }
  void appCoreSessionAudioFailures() {
    QFETCH(QString, audioMode);
    QFETCH(bool, audioOnly);
    QFETCH(int, alertAnswer);
    QFETCH(QList<bool>, builds);
    QFETCH(QString, domain);
    QFETCH(QString, finalMode);
    OrchestratorRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.settings->setAppCoreAudioCaptureMode(audioMode);
    rig.settings->setAppCoreCaptureShape(audioOnly ? QStringLiteral("audioOnly") : QStringLiteral("screen"));
    rig.settings->setRecordingTarget(QStringLiteral("main"));
    // The fake integration keeps no options: give the facade the adapter's.
    rig.integration->facade.setOptions(rig.orchestrator.makeAdapter()->makeOptions(
        rig.orchestrator.makeStartPlan(QStringLiteral("high"), true), {}));
    rig.buildResults = builds;
    rig.alerts.setAnswer(alertAnswer);
    const auto answer = rig.startAndAnswer();
    QCOMPARE(rig.builds, int(builds.size()));
    QCOMPARE(rig.settings->appCoreAudioCaptureMode(), finalMode);
    if (domain.isEmpty()) {
      QCOMPARE(rig.script->calls, QList<QString>{"start"});
      return;
    }
    QVERIFY(answer && *answer);
    QVERIFY((*answer)->platformError());
    QCOMPARE((*answer)->platformError()->domain, domain);
    QVERIFY(rig.script->calls.isEmpty());
    QVERIFY(rig.orchestratorDiagnostics.last().startsWith("end "));
    QCOMPARE(rig.alerts.titles().size(), audioMode == QLatin1String("perAppAudio") ? 1 : 0);
  }
};

QUILLORA_TEST_MAIN(TestRecordingOrchestrator)
#include "test_recording_orchestrator.moc"
