#include "recording/manager/recording_orchestrator.h"

#include "platform/capture/display_helpers.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "recording/manager/recording_output_directory_access.h"
#include "settings/store/app_settings.h"

#include <QUrl>
#include <algorithm>

RecordingOrchestrator::RecordingOrchestrator(AppSettings* settings, Scheduler* scheduler)
    : m_settings(settings), m_scheduler(scheduler) {}

namespace {

RecordingOrchestrator::AppCoreSessionAudioBuilder& installedSessionAudioBuilder() {
  static RecordingOrchestrator::AppCoreSessionAudioBuilder builder;
  return builder;
}

}  // namespace

void RecordingOrchestrator::setAppCoreSessionAudioBuilder(AppCoreSessionAudioBuilder builder) {
  installedSessionAudioBuilder() = std::move(builder);
}

RecordingOrchestrator& RecordingOrchestrator::shared() {
  static RecordingOrchestrator* instance = new RecordingOrchestrator();
  return *instance;
}

AppSettings& RecordingOrchestrator::settings() const { return m_settings ? *m_settings : AppSettings::shared(); }

RecordingIntegrationBridge* RecordingOrchestrator::integration() const {
  return m_integration ? m_integration : RecordingIntegrationBridge::installed();
}

RecordingStartPlan RecordingOrchestrator::makeStartPlan(const QString& quality, bool showCursor) const {
  const AppSettings& s = settings();
  RecordingStartPlan plan;
  plan.engine = s.recordingEngine();
  plan.target = s.recordingTarget();
  plan.quality = quality;
  plan.showCursor = showCursor;
  plan.fileNameSegmentOverride = m_pendingTargets.outputFileNameSegment;
  MobilityCoreOptions& options = plan.options;
  options.useAppCoreEngine = plan.engine == QLatin1String("appcore");
  options.captureMicrophone = s.isMicrophoneEnabledForCurrentEngine();
  options.container = s.recordingFormat() == QLatin1String("mp4") ? MobilityCoreContainer::mp4 : MobilityCoreContainer::mov;
  options.outputDirectory = QUrl::fromLocalFile(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
  return plan;
}

EngineResult<MobilityCoreCaptureMode> RecordingOrchestrator::captureMode(const QString& target,
                                                                       const RecordingPendingTargets& pending) {
  using Kind = MobilityCoreError::Kind;
  if (target == QLatin1String("current")) return MobilityCoreCaptureMode::currentDisplay();
  if (target == QLatin1String("active")) return MobilityCoreCaptureMode::activeDisplay();
  if (target == QLatin1String("all")) return MobilityCoreCaptureMode::allDisplays();
  if (target == QLatin1String("window")) {
    if (!pending.windowID) return MobilityCoreError::make(Kind::windowNotFound);
    return MobilityCoreCaptureMode::window(*pending.windowID);
  }
  if (target == QLatin1String("multiWindow")) {
    if (pending.multiWindowIDs.empty()) return MobilityCoreError::make(Kind::windowNotFound);
    return MobilityCoreCaptureMode::windows(pending.multiWindowIDs);
  }
  if (target == QLatin1String("region")) {
    if (!pending.region || !pending.regionDisplayID) return MobilityCoreError::make(Kind::regionInvalid);
    return MobilityCoreCaptureMode::region(*pending.region, *pending.regionDisplayID);
  }
  if (target == QLatin1String("multiRegion")) {
    if (pending.multiRegions.empty()) return MobilityCoreError::make(Kind::regionInvalid);
    return MobilityCoreCaptureMode::regions(pending.multiRegions);
  }
  if (target == QLatin1String("webRecording")) {
    if (!pending.webRecordingTabID)
      return MobilityCoreError::engineError(QStringLiteral("No web recording tab was chosen"));
    return MobilityCoreCaptureMode::webRecording(*pending.webRecordingTabID);
  }
  // "main" and anything unknown: the chosen display, else the primary one.
  return MobilityCoreCaptureMode::mainDisplay(pending.selectedDisplayID.value_or(displayID(primaryScreen())));
}

MobilityCoreOptions RecordingOrchestrator::startOptions(const RecordingStartPlan& plan,
                                                        const RecordingPendingTargets& pending) {
  MobilityCoreOptions options = plan.options;
  const auto slotIndex = [&](size_t count) { return size_t(std::clamp(pending.micSlot, 1, int(std::max<size_t>(count, 1)))) - 1; };
  if (plan.target == QLatin1String("multiWindow") && !pending.multiWindowIDs.empty())
    options.multiWindowMicWindowID = pending.multiWindowIDs[slotIndex(pending.multiWindowIDs.size())];
  if (plan.target == QLatin1String("multiRegion") && !pending.multiRegions.empty())
    options.multiRegionMicTargetID = pending.multiRegions[slotIndex(pending.multiRegions.size())].id;
  options.recordingOutputFileNameSegmentOverride = plan.fileNameSegmentOverride;
  return options;
}

void RecordingOrchestrator::start(const RecordingStartPlan& plan, const RecordingPendingTargets& pending,
                                  RecordingStartCompletion completion) {
  qlog(QStringLiteral("🎬 RecordingOrchestrator: Starting %1 recording (target=%2, quality=%3)")
           .arg(plan.engine, plan.target, plan.quality));
  RecordingIntegrationBridge* bridge = integration();
  if (!bridge) {
    if (completion)
      completion(EngineFailure(MobilityCoreError::engineError(QStringLiteral("Screen recording is not part of this build"))));
    return;
  }
  EngineResult<MobilityCoreCaptureMode> mode = captureMode(plan.target, pending);
  if (!mode) {
    qlog(QStringLiteral("❌ RecordingOrchestrator: Nothing to record for target %1: %2")
             .arg(plan.target, mode.failure().description()));
    if (completion) completion(mode.failure());
    return;
  }
  const MobilityCoreOptions options = startOptions(plan, pending);
  if (plan.engine == QLatin1String("appcore") && installedSessionAudioBuilder()) {
    EngineResult<AppCoreRecordingSessionAudioState> audio = installedSessionAudioBuilder()(settings(), options);
    if (!audio) {
      if (completion) completion(audio.failure());
      return;
    }
    bridge->engine().setAppCoreSessionAudioState(audio.value());
  }
  // The setting has the last word on the cursor.
  const bool showCursor = settings().showCursorInRecording();
  bridge->setRecordingParameters(plan.quality, showCursor, std::move(completion));
  bridge->setOptions(options);
  const MobilityCoreCaptureMode startMode = mode.value();
  Scheduler& scheduler = m_scheduler ? *m_scheduler : Scheduler::main();
  scheduler.async([bridge, startMode] {
    bridge->prepareAllDisplaysAudio(startMode, [bridge, startMode] {
      bridge->engine().start(startMode, [bridge] { bridge->clearFileNameSegmentOverride(); });
    });
  });
}
