#include "recording/presets/recording_preset_applicator.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "recording/presets/recording_preset_catalog.h"
#include "recording/presets/recording_preset_lists.h"
#include "recording/presets/recording_quick_setup_baseline_store.h"

namespace {

QString presetEngineValue(RecordingPresetEngine engine) {
  return engine == RecordingPresetEngine::appCore ? QStringLiteral("appcore") : QStringLiteral("sc");
}

// The quality, target, cursor and microphone writes both apply and restore make.
void writeEngineQualityAndTarget(AppSettings& settings, RecordingPresetEngine engine, const QString& quality,
                                 const QString& target, bool atLeast4K) {
  const QString normalised = RecordingPresetCatalog::normalizedQuality(quality, atLeast4K);
  if (engine == RecordingPresetEngine::appCore) settings.setAppCoreRecordingQuality(normalised);
  else settings.setMobilityCoreRecordingQuality(normalised);
  settings.setRecordingTarget(RecordingTargetCatalog::normalizedTarget(target, settings.allowedTargetsForSettings()));
}

}  // namespace

namespace RecordingPresetApplicator {

std::optional<RecordingPresetPostApplyAction> apply(const RecordingSetupPreset& preset, RecordingPresetEngine engine,
                                                    AppSettings& settings, RecordingManager& manager) {
  if (!manager.canChangeRecordingEngine()) return std::nullopt;
  if (settings.recordingEngine() != presetEngineValue(engine)) return RecordingPresetPostApplyAction::none;
  const RecordingPresetConfiguration& configuration = preset.configuration;
  RecordingQuickSetupBaselineStore::captureIfNeeded(settings, engine);
  const bool atLeast4K = connectedDisplayIsAtLeast4K();

  settings.isApplyingPreset = true;
  writeEngineQualityAndTarget(settings, engine, configuration.quality, configuration.target, atLeast4K);
  settings.setShowCursorInRecording(configuration.showCursor);
  if (engine == RecordingPresetEngine::appCore) {
    if (configuration.appCoreAudioCaptureMode) settings.setAppCoreAudioCaptureMode(*configuration.appCoreAudioCaptureMode);
    if (configuration.recordMicrophone) settings.setAppCoreMicrophoneEnabled(*configuration.recordMicrophone);
    settings.setLastAppCorePresetID(preset.id);
  } else {
    if (configuration.recordMicrophone) settings.setRecordMicrophone(*configuration.recordMicrophone);
    settings.setLastMobilityCorePresetID(preset.id);
  }
  settings.isApplyingPreset = false;

  if (!settings.allowedTargetsForSettings().contains(settings.recordingTarget())) {
    const QString coerced =
        RecordingTargetCatalog::normalizedTarget(configuration.target, settings.allowedTargetsForSettings());
    settings.setRecordingTarget(coerced);
    qlog(QStringLiteral("⚠️ RecordingPresetApplicator: Coerced recording target to '%1'").arg(coerced));
  }
  settings.post(QStringLiteral("RecordingConfigChanged"));
  return configuration.postApplyAction;
}

std::optional<RecordingPresetPostApplyAction> resetToBaseline(RecordingPresetEngine engine, AppSettings& settings,
                                                              RecordingManager& manager) {
  if (!manager.canChangeRecordingEngine()) return std::nullopt;
  if (settings.recordingEngine() != presetEngineValue(engine)) return RecordingPresetPostApplyAction::none;
  const QString displayMode = settings.displayMode();
  const std::optional<RecordingQuickSetupBaseline> baseline =
      RecordingQuickSetupBaselineStore::validBaseline(engine, displayMode, settings);
  if (!baseline) {
    qlog(QStringLiteral("⚠️ RecordingPresetApplicator: Reset skipped — missing or invalid baseline"));
    return RecordingPresetPostApplyAction::none;
  }

  settings.isApplyingPreset = true;
  // The quality goes back exactly as it was: a preset's quality is fitted to the screens, the
  // user's own one (Ultra below 4K included) is not.
  if (engine == RecordingPresetEngine::appCore) settings.setAppCoreRecordingQuality(baseline->quality);
  else settings.setMobilityCoreRecordingQuality(baseline->quality);
  settings.setRecordingTarget(
      RecordingTargetCatalog::normalizedTarget(baseline->target, settings.allowedTargetsForSettings()));
  settings.setShowCursorInRecording(baseline->showCursor);
  if (engine == RecordingPresetEngine::appCore) {
    if (baseline->appCoreAudioCaptureMode) settings.setAppCoreAudioCaptureMode(*baseline->appCoreAudioCaptureMode);
    settings.setAppCoreMicrophoneEnabled(baseline->recordMicrophone);
    settings.setLastAppCorePresetID(baseline->rememberedPresetID);
  } else {
    settings.setRecordMicrophone(baseline->recordMicrophone);
    settings.setLastMobilityCorePresetID(baseline->rememberedPresetID);
  }
  settings.isApplyingPreset = false;

  if (!settings.allowedTargetsForSettings().contains(settings.recordingTarget()))
    settings.setRecordingTarget(
        RecordingTargetCatalog::normalizedTarget(baseline->target, settings.allowedTargetsForSettings()));
  static const QStringList kPickedTargets{QStringLiteral("window"), QStringLiteral("region"),
                                          QStringLiteral("multiWindow"), QStringLiteral("multiRegion")};
  if (settings.recordingEngine() == QLatin1String("sc") && !kPickedTargets.contains(baseline->target))
    manager.clearPendingTargets();
  settings.post(QStringLiteral("RecordingConfigChanged"));
  return RecordingPresetPostApplyAction::none;
}

RecordingPresetConfiguration currentConfiguration(const AppSettings& settings, RecordingPresetEngine engine) {
  RecordingPresetConfiguration configuration;
  const bool appCore = engine == RecordingPresetEngine::appCore;
  configuration.quality = appCore ? settings.appCoreRecordingQuality() : settings.mobilityCoreRecordingQuality();
  configuration.displayMode = settings.displayMode();
  configuration.target = settings.recordingTarget();
  configuration.recordMicrophone = appCore ? settings.appCoreMicrophoneEnabled() : settings.recordMicrophone();
  configuration.showCursor = settings.showCursorInRecording();
  if (appCore) configuration.appCoreAudioCaptureMode = settings.appCoreAudioCaptureMode();
  configuration.postApplyAction = recordingPresetPostApplyActionForTarget(configuration.target);
  return configuration;
}

RecordingPresetConfiguration comparableConfiguration(const RecordingPresetConfiguration& configuration,
                                                     const AppSettings& settings, bool atLeast4K) {
  RecordingPresetConfiguration comparable = configuration;
  comparable.quality = RecordingPresetCatalog::normalizedQuality(configuration.quality, atLeast4K);
  comparable.displayMode = configuration.displayMode.value_or(settings.displayMode());
  const QStringList allowed = RecordingTargetCatalog::allowedTargets(
      settings.recordingEngine(), *comparable.displayMode,
      configuration.appCoreAudioCaptureMode.value_or(QStringLiteral("fullSystemAudio")), false);
  comparable.target = RecordingTargetCatalog::normalizedTarget(configuration.target, allowed);
  return comparable;
}

RecordingPresetConfiguration comparableConfiguration(const RecordingPresetConfiguration& configuration,
                                                     const AppSettings& settings) {
  return comparableConfiguration(configuration, settings, connectedDisplayIsAtLeast4K());
}

std::optional<QString> activePresetID(const AppSettings& settings, RecordingPresetEngine engine, bool atLeast4K) {
  const RecordingPresetConfiguration current =
      comparableConfiguration(currentConfiguration(settings, engine), settings, atLeast4K);
  for (const RecordingSetupPreset& preset : RecordingPresetCatalog::offeredPresets(engine, settings, atLeast4K))
    if (comparableConfiguration(preset.configuration, settings, atLeast4K) == current) return preset.id;
  return std::nullopt;
}

std::optional<QString> activePresetID(const AppSettings& settings, RecordingPresetEngine engine) {
  return activePresetID(settings, engine, connectedDisplayIsAtLeast4K());
}

void showCannotChangeSetupAlert() {
  AlertRequest request;
  request.title = QStringLiteral("Cannot Change Setup");
  request.message =
      QStringLiteral("Stop all active recordings and close the CameraCore window before changing quick setup.");
  request.style = AlertRequest::Style::warning;
  AlertPresenter::current().present(request, [](int) {});
}

void performPostApplyAction(RecordingPresetPostApplyAction action, RecordingManager& manager) {
  switch (action) {
    case RecordingPresetPostApplyAction::none: return;
    case RecordingPresetPostApplyAction::selectWindow: return manager.choosePendingTarget(QStringLiteral("window"));
    case RecordingPresetPostApplyAction::selectRegion: return manager.choosePendingTarget(QStringLiteral("region"));
    case RecordingPresetPostApplyAction::selectMultiWindow:
      return manager.choosePendingTarget(QStringLiteral("multiWindow"));
    case RecordingPresetPostApplyAction::selectMultiRegion:
      return manager.choosePendingTarget(QStringLiteral("multiRegion"));
  }
}

}  // namespace RecordingPresetApplicator
