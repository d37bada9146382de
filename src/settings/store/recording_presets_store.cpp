#include "settings/store/recording_presets_store.h"

#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_setup_preset_catalog.h"

void removeCustomRecordingPresets(AppSettings& settings) {
  settings.defaults().remove(QStringLiteral("MobilityCoreCustomPresets"));
  settings.defaults().remove(QStringLiteral("AppCoreCustomPresets"));
  if (settings.lastMobilityCorePresetID() == std::optional<QString>(QStringLiteral("mc_smooth")))
    settings.setLastMobilityCorePresetID(QStringLiteral("mc_window_demo"));

  const RecordingSetupPresetCatalog* catalogue = RecordingSetupPresetCatalog::installed();
  if (!catalogue) return;
  if (const auto id = settings.lastMobilityCorePresetID(); id && !catalogue->isKnownID(*id, false))
    settings.setLastMobilityCorePresetID(std::nullopt);
  if (const auto id = settings.lastAppCorePresetID(); id && !catalogue->isKnownID(*id, true))
    settings.setLastAppCorePresetID(std::nullopt);
}

QString effectiveRecordingQuality(const AppSettings& settings) {
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("sc")) return settings.mobilityCoreRecordingQuality();
  if (engine == QLatin1String("appcore")) return settings.appCoreRecordingQuality();
  return settings.recordingQuality();
}

void setEffectiveRecordingQuality(AppSettings& settings, const QString& quality) {
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("sc"))
    settings.setMobilityCoreRecordingQuality(quality);
  else if (engine == QLatin1String("appcore"))
    settings.setAppCoreRecordingQuality(quality);
  else
    settings.setRecordingQuality(quality);
}

QSizeF cameraSize(const QString& presetName) {
  if (presetName == QLatin1String("extra small")) return {160, 90};
  if (presetName == QLatin1String("small")) return {240, 135};
  if (presetName == QLatin1String("large")) return {480, 270};
  if (presetName == QLatin1String("extra large")) return {640, 360};
  return {320, 180};
}
