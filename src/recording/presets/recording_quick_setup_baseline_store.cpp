#include "recording/presets/recording_quick_setup_baseline_store.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "recording/presets/recording_preset_applicator.h"

namespace quick_setup_baseline_detail {

struct BaselineSession {
  bool active = false;
  QHash<QString, RecordingQuickSetupBaseline> table;
};

BaselineSession& baselineSession() {
  static BaselineSession session;
  return session;
}

}  // namespace quick_setup_baseline_detail

using quick_setup_baseline_detail::baselineSession;

RecordingQuickSetupBaseline RecordingQuickSetupBaseline::fromSettings(const AppSettings& settings,
                                                                      RecordingPresetEngine engine) {
  const RecordingPresetConfiguration current = RecordingPresetApplicator::currentConfiguration(settings, engine);
  const bool appCore = engine == RecordingPresetEngine::appCore;
  RecordingQuickSetupBaseline baseline;
  baseline.quality = current.quality;
  baseline.target = current.target;
  baseline.showCursor = current.showCursor;
  baseline.recordMicrophone = current.recordMicrophone.value_or(appCore ? settings.appCoreMicrophoneEnabled()
                                                                        : settings.recordMicrophone());
  if (appCore) baseline.appCoreAudioCaptureMode = current.appCoreAudioCaptureMode.value_or(settings.appCoreAudioCaptureMode());
  baseline.rememberedPresetID = appCore ? settings.lastAppCorePresetID() : settings.lastMobilityCorePresetID();
  return baseline;
}

RecordingPresetConfiguration RecordingQuickSetupBaseline::configuration(const QString& displayMode) const {
  RecordingPresetConfiguration result;
  result.quality = quality;
  result.displayMode = displayMode;
  result.target = target;
  result.recordMicrophone = recordMicrophone;
  result.showCursor = showCursor;
  result.appCoreAudioCaptureMode = appCoreAudioCaptureMode;
  result.postApplyAction = recordingPresetPostApplyActionForTarget(target);
  return result;
}

QJsonObject RecordingQuickSetupBaseline::toJson() const {
  QJsonObject object{{QStringLiteral("quality"), quality},
                     {QStringLiteral("target"), target},
                     {QStringLiteral("recordMicrophone"), recordMicrophone},
                     {QStringLiteral("showCursor"), showCursor}};
  if (appCoreAudioCaptureMode) object.insert(QStringLiteral("appCoreAudioCaptureMode"), *appCoreAudioCaptureMode);
  if (rememberedPresetID) object.insert(QStringLiteral("rememberedPresetID"), *rememberedPresetID);
  return object;
}

std::optional<RecordingQuickSetupBaseline> RecordingQuickSetupBaseline::fromJson(const QJsonObject& object) {
  const QJsonValue quality = object.value(QLatin1String("quality"));
  const QJsonValue target = object.value(QLatin1String("target"));
  const QJsonValue microphone = object.value(QLatin1String("recordMicrophone"));
  const QJsonValue cursor = object.value(QLatin1String("showCursor"));
  if (!quality.isString() || !target.isString() || !microphone.isBool() || !cursor.isBool()) return std::nullopt;
  RecordingQuickSetupBaseline baseline{quality.toString(), target.toString(), microphone.toBool(), cursor.toBool(), {}, {}};
  const QJsonValue remembered = object.value(QLatin1String("rememberedPresetID"));
  if (remembered.isString()) baseline.rememberedPresetID = remembered.toString();
  if (object.contains(QLatin1String("appCoreAudioCaptureMode"))) {
    const QString mode = object.value(QLatin1String("appCoreAudioCaptureMode")).toString();
    if (mode != QLatin1String("fullSystemAudio") && mode != QLatin1String("perAppAudio")) return std::nullopt;
    baseline.appCoreAudioCaptureMode = mode;
  }
  return baseline;
}

namespace RecordingQuickSetupBaselineStore {

QString engineText(RecordingPresetEngine engine) {
  return engine == RecordingPresetEngine::appCore ? QStringLiteral("appCore") : QStringLiteral("mobilityCore");
}

QString sessionKey(RecordingPresetEngine engine, const QString& displayMode) {
  return engineText(engine) + QLatin1Char('_') + displayMode;
}

QString legacyKey(const QString& key) { return QStringLiteral("QuickSetupBaseline_") + key; }

bool isSessionActive() { return baselineSession().active; }

void beginSessionIfNeeded() {
  auto& session = baselineSession();
  if (session.active) return;
  session.active = true;
  session.table.clear();
}

void captureIfNeeded(AppSettings& settings, RecordingPresetEngine engine) {
  auto& session = baselineSession();
  const QString key = sessionKey(engine, settings.displayMode());
  if (session.table.contains(key)) return;
  session.active = true;
  session.table.insert(key, RecordingQuickSetupBaseline::fromSettings(settings, engine));
  settings.defaults().remove(legacyKey(key));
  qlog(QStringLiteral("📸 RecordingQuickSetupBaselineStore: Captured session snapshot for ") + key);
}

std::optional<RecordingQuickSetupBaseline> recordedBaseline(RecordingPresetEngine engine, const QString& displayMode) {
  const auto& table = baselineSession().table;
  const auto found = table.constFind(sessionKey(engine, displayMode));
  if (found == table.cend()) return std::nullopt;
  return *found;
}

bool hasRecordedBaseline(RecordingPresetEngine engine, const QString& displayMode) {
  return recordedBaseline(engine, displayMode).has_value();
}

bool isValid(const RecordingQuickSetupBaseline& baseline, RecordingPresetEngine engine, const QString& displayMode,
             const AppSettings& settings) {
  const QString audioMode = baseline.appCoreAudioCaptureMode.value_or(settings.appCoreAudioCaptureMode());
  const QStringList allowed = RecordingTargetCatalog::allowedTargets(
      engine == RecordingPresetEngine::appCore ? QStringLiteral("appcore") : QStringLiteral("sc"), displayMode,
      audioMode, false);
  return allowed.contains(RecordingTargetCatalog::normalizedTarget(baseline.target, allowed));
}

std::optional<RecordingQuickSetupBaseline> validBaseline(RecordingPresetEngine engine, const QString& displayMode,
                                                         const AppSettings& settings) {
  const std::optional<RecordingQuickSetupBaseline> baseline = recordedBaseline(engine, displayMode);
  if (!baseline) return std::nullopt;
  if (!isValid(*baseline, engine, displayMode, settings)) {
    qlog(QStringLiteral("⚠️ RecordingQuickSetupBaselineStore: Baseline failed validation for %1 / %2")
             .arg(engineText(engine), displayMode));
    return std::nullopt;
  }
  return baseline;
}

bool currentSettingsMatchBaseline(const AppSettings& settings, RecordingPresetEngine engine) {
  const QString displayMode = settings.displayMode();
  const std::optional<RecordingQuickSetupBaseline> baseline = recordedBaseline(engine, displayMode);
  if (!baseline) return false;
  // The quality is compared as stored: "Ultra" put back as "High" (a screen below 4K offers no
  // Ultra preset) is not what the user had.
  if (RecordingQuickSetupBaseline::fromSettings(settings, engine).quality != baseline->quality) return false;
  const bool appCore = engine == RecordingPresetEngine::appCore;
  if ((appCore ? settings.lastAppCorePresetID() : settings.lastMobilityCorePresetID()) != baseline->rememberedPresetID)
    return false;
  return RecordingPresetApplicator::comparableConfiguration(
             RecordingPresetApplicator::currentConfiguration(settings, engine), settings) ==
         RecordingPresetApplicator::comparableConfiguration(baseline->configuration(displayMode), settings);
}

void endSession(UserDefaults& defaults) {
  auto& session = baselineSession();
  session.table.clear();
  session.active = false;
  for (RecordingPresetEngine engine : {RecordingPresetEngine::mobilityCore, RecordingPresetEngine::appCore})
    for (const char* mode : {"single", "multi"})
      defaults.remove(legacyKey(sessionKey(engine, QString::fromLatin1(mode))));
}

}  // namespace RecordingQuickSetupBaselineStore
