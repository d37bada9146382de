#include "recording/manager/recording_orchestrator.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"

#include <QUrl>
#include <utility>

namespace {

RecordingOrchestrator::AppCoreSessionAudioBuilder& installedSessionAudioBuilder() {
  static RecordingOrchestrator::AppCoreSessionAudioBuilder builder;
  return builder;
}

RecordingOrchestrator::Diagnostics& installedOrchestratorDiagnostics() {
  static RecordingOrchestrator::Diagnostics diagnostics;
  return diagnostics;
}

QString orchestratorFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// One start in flight: what the start task owns. The completion is answered at most once.
struct RecordingOrchestrator::StartTask {
  RecordingStartPlan plan;
  RecordingPendingTargets pending;
  MobilityCoreCaptureMode mode = MobilityCoreCaptureMode::currentDisplay();
  std::unique_ptr<RecordingEngineAdapter> adapter;
  RecordingIntegrationBridge* bridge = nullptr;
  RecordingStartCompletion completion;

  void answer(const std::optional<EngineFailure>& failure) {
    if (RecordingStartCompletion done = std::exchange(completion, nullptr)) done(failure);
  }
};

RecordingOrchestrator::RecordingOrchestrator(AppSettings* settings, Scheduler* scheduler)
    : m_settings(settings), m_scheduler(scheduler) {}

void RecordingOrchestrator::setAppCoreSessionAudioBuilder(AppCoreSessionAudioBuilder builder) {
  installedSessionAudioBuilder() = std::move(builder);
}

void RecordingOrchestrator::setDiagnostics(Diagnostics diagnostics) {
  installedOrchestratorDiagnostics() = std::move(diagnostics);
}

RecordingOrchestrator& RecordingOrchestrator::shared() {
  static RecordingOrchestrator* instance = new RecordingOrchestrator();
  return *instance;
}

AppSettings& RecordingOrchestrator::settings() const { return m_settings ? *m_settings : AppSettings::shared(); }

RecordingIntegrationBridge* RecordingOrchestrator::integration() const {
  return m_integration ? m_integration : RecordingIntegrationBridge::installed();
}

std::unique_ptr<RecordingEngineAdapter> RecordingOrchestrator::makeAdapter() const {
  RecordingEngineAdapter::Context context = m_adapterContext;
  if (!context.settings) context.settings = m_settings;
  if (settings().recordingEngine() == QLatin1String("appcore")) return std::make_unique<AppCoreRecordingAdapter>(context);
  return std::make_unique<MobilityCoreRecordingAdapter>(context);
}

RecordingStartPlan RecordingOrchestrator::makeStartPlan(const QString& quality, bool showCursor) {
  AppSettings& s = settings();
  QString target = s.recordingTarget();
  if (target.isEmpty()) {
    const QString last = s.lastMobilityCoreRecordingTarget();
    target = last.isEmpty() ? QStringLiteral("current") : last;
    s.setRecordingTarget(target);
  }
  RecordingStartPlan plan;
  plan.mode = target;
  plan.quality = quality;
  plan.showCursor = showCursor;
  plan.filenameOverride = m_pendingTargets.outputFileNameSegment;
  RecordingOptionsSnapshot& snapshot = plan.optionsSnapshot;
  snapshot.outputDirectory = MobilityCoreOptions::defaultOutputDirectory();
  snapshot.recordingEngine = s.recordingEngine();
  snapshot.useAppCoreEngine = snapshot.recordingEngine == QLatin1String("appcore");
  snapshot.recordingTarget = target;
  snapshot.displayMode = s.displayMode();
  return plan;
}

void RecordingOrchestrator::clearConsumedPendingTargets(const QString& mode) {
  RecordingPendingTargets& p = m_pendingTargets;
  if (mode == QLatin1String("window")) {
    p.windowID.reset();
  } else if (mode == QLatin1String("multiWindow")) {
    p.multiWindowIDs.clear();
    p.micSlot = 1;
  } else if (mode == QLatin1String("region")) {
    p.region.reset();
    p.regionDisplayID.reset();
  } else if (mode == QLatin1String("multiRegion")) {
    p.multiRegions.clear();
    p.micSlot = 1;
  } else if (mode == QLatin1String("current")) {
    p.selectedDisplayID.reset();
    p.outputFileNameSegment.reset();
  } else if (mode == QLatin1String("webRecording")) {
    p.webRecordingTabID.reset();
  }
}

void RecordingOrchestrator::start(const RecordingStartPlan& plan, const RecordingPendingTargets& pending,
                                  RecordingStartCompletion completion) {
  qlog(QStringLiteral("🎬 RecordingOrchestrator: Starting recording with quality=") + plan.quality +
       QStringLiteral(", showCursor=") + orchestratorFlag(plan.showCursor));
  // One answer for the caller, whichever path gives it: a failure before the facade starts, or
  // the integration's start completion once it does.
  auto once = std::make_shared<RecordingStartCompletion>(std::move(completion));
  auto answerOnce = [once](const std::optional<EngineFailure>& failure) {
    if (RecordingStartCompletion done = std::exchange(*once, nullptr)) done(failure);
  };
  auto task = std::make_shared<StartTask>();
  task->plan = plan;
  task->pending = pending;
  task->completion = answerOnce;
  task->bridge = integration();
  if (!task->bridge) {
    task->answer(EngineFailure(MobilityCoreError::engineError(QStringLiteral("Screen recording is not available in this build"))));
    return;
  }
  task->adapter = makeAdapter();
  const MobilityCoreOptions options = task->adapter->makeOptions(plan, pending);
  EngineResult<MobilityCoreCaptureMode> mode = task->adapter->resolveCaptureMode(plan, pending);
  if (!mode) {
    // Nothing the user chose is there to record: fail now rather than record something else.
    qlog(QStringLiteral("❌ RecordingOrchestrator: Nothing to record for target ") + plan.mode + QStringLiteral(": ") +
         mode.failure().description());
    task->answer(mode.failure());
    return;
  }
  task->mode = mode.value();
  const bool cursor = settings().showCursorInRecording();
  if (cursor != plan.showCursor)
    qlog(QStringLiteral("🎬 RecordingOrchestrator: Overriding showCursor parameter (") + orchestratorFlag(plan.showCursor) +
         QStringLiteral(") with Quillora setting (") + orchestratorFlag(cursor) + QStringLiteral(")"));
  task->bridge->setRecordingParameters(plan.quality, cursor, answerOnce);
  task->bridge->setOptions(options);
  RecordingTargetCatalog::regionTargets(pending, plan.mode);
  clearConsumedPendingTargets(plan.mode);
  Scheduler& scheduler = m_scheduler ? *m_scheduler : Scheduler::main();
  scheduler.async([this, task] { runCaptureStart(task); });
}

void RecordingOrchestrator::diagnose(const QString& level, const QString& tag, const QString& message,
                                     const QString& detail) const {
  if (installedOrchestratorDiagnostics().append)
    installedOrchestratorDiagnostics().append(settings().recordingEngine() == QLatin1String("appcore"), level, tag,
                                              message, detail);
}

void RecordingOrchestrator::endDiagnostics(const QString& detail) const {
  if (installedOrchestratorDiagnostics().endSession)
    installedOrchestratorDiagnostics().endSession(settings().recordingEngine() == QLatin1String("appcore"), detail);
}

void RecordingOrchestrator::runCaptureStart(std::shared_ptr<StartTask> task) {
  RecordingIntegrationBridge* bridge = task->bridge;
  bridge->prepareAllDisplaysAudio(task->mode, [this, task, bridge] {
    const RecordingOptionsSnapshot& snapshot = task->plan.optionsSnapshot;
    const bool appCore = snapshot.useAppCoreEngine || snapshot.recordingEngine == QLatin1String("appcore");
    if (!appCore || !installedSessionAudioBuilder()) {
      startFacade(task, std::nullopt);
      return;
    }
    const MobilityCoreOptions options = bridge->engine().options();
    EngineResult<AppCoreRecordingSessionAudioState> audio = installedSessionAudioBuilder()(settings(), options);
    if (audio) {
      startFacade(task, audio.value());
      return;
    }
    const QString desc = audio.failure().description();
    const bool audioOnly = options.audioOnly;
    const bool perApp = settings().appCoreAudioCaptureMode() == QLatin1String("perAppAudio");
    if (!audioOnly && perApp) {
      offerFullSystemAudioFallback(task, desc);
      return;
    }
    const QString domain = audioOnly ? QStringLiteral("AppCoreAudioOnly") : QStringLiteral("AppCoreAudio");
    diagnose(QStringLiteral("error"), QStringLiteral("appcore.sessionAudio"),
             audioOnly ? QStringLiteral("AppCore audio-only session build failed")
                       : QStringLiteral("AppCore session audio build failed"),
             desc);
    endDiagnostics(audioOnly ? QStringLiteral("audio-only session build failed")
                             : QStringLiteral("session audio build failed (non per-app)"));
    task->answer(EngineFailure(PlatformError{domain, -2, desc}));
  });
}

void RecordingOrchestrator::startFacade(std::shared_ptr<StartTask> task,
                                        const std::optional<AppCoreRecordingSessionAudioState>& audio) {
  RecordingIntegrationBridge* bridge = task->bridge;
  bridge->engine().setAppCoreSessionAudioState(audio);
  bridge->engine().start(task->mode, [bridge] { bridge->clearFileNameSegmentOverride(); });
}

void RecordingOrchestrator::offerFullSystemAudioFallback(std::shared_ptr<StartTask> task, const QString& desc) {
  AlertRequest alert;
  alert.style = AlertRequest::Style::informational;
  alert.title = QStringLiteral("Per-App Audio isn’t ready");
  alert.message = desc;
  alert.buttons = {QStringLiteral("Use Full System Audio Instead"), QStringLiteral("Cancel")};
  alert.cancelButton = 1;
  AlertPresenter::current().present(alert, [this, task, desc](int button) {
    if (button != 0) {
      diagnose(QStringLiteral("info"), QStringLiteral("appcore.sessionAudio.cancel"),
               QStringLiteral("User cancelled after Per-App validation failure"), desc);
      endDiagnostics(QStringLiteral("user cancelled per-app validation"));
      task->answer(EngineFailure(PlatformError{QStringLiteral("AppCorePerAppAudio"), -2, desc}));
      return;
    }
    AppSettings& s = settings();
    s.isApplyingStartsOwnAudioChoice = true;
    s.setAppCoreAudioCaptureMode(QStringLiteral("fullSystemAudio"));
    s.isApplyingStartsOwnAudioChoice = false;
    qlog(QStringLiteral("🔊 AppCore: User chose Full System Audio after Per-App validation failure"));
    diagnose(QStringLiteral("info"), QStringLiteral("appcore.fallback"),
             QStringLiteral("User switched to Full System Audio after Per-App validation failure"), desc);
    RecordingIntegrationBridge* bridge = task->bridge;
    bridge->setOptions(task->adapter->makeOptions(task->plan, task->pending));
    EngineResult<AppCoreRecordingSessionAudioState> retry =
        installedSessionAudioBuilder()(settings(), bridge->engine().options());
    if (retry) {
      startFacade(task, retry.value());
      return;
    }
    diagnose(QStringLiteral("error"), QStringLiteral("appcore.sessionAudio.retry"),
             QStringLiteral("Per-App → Full System retry still failed"), retry.failure().description());
    endDiagnostics(QStringLiteral("per-app fallback session build failed"));
    task->answer(retry.failure());
  });
}
