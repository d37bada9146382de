#include "settings/ui/presets/recording_quick_setup_baseline_store.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"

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
  RecordingQuickSetupBaseline baseline;
  baseline.target = settings.recordingTarget();
  baseline.showCursor = settings.showCursorInRecording();
  if (engine == RecordingPresetEngine::appCore) {
    baseline.quality = settings.appCoreRecordingQuality();
    baseline.recordMicrophone = settings.appCoreMicrophoneEnabled();
    baseline.appCoreAudioCaptureMode = settings.appCoreAudioCaptureMode();
  } else {
    baseline.quality = settings.mobilityCoreRecordingQuality();
    baseline.recordMicrophone = settings.recordMicrophone();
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

void endSession(UserDefaults& defaults) {
  auto& session = baselineSession();
  session.table.clear();
  session.active = false;
  for (RecordingPresetEngine engine : {RecordingPresetEngine::mobilityCore, RecordingPresetEngine::appCore})
    for (const char* mode : {"single", "multi"})
      defaults.remove(legacyKey(sessionKey(engine, QString::fromLatin1(mode))));
}

}  // namespace RecordingQuickSetupBaselineStore
