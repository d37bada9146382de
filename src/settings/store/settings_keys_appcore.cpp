#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"

namespace {

QVariant normalizeAudioCaptureMode(const QVariant& value) {
  return caseName(caseNamedOrFirst<AppCoreAudioCaptureMode>(value.toString()));
}

QVariant loadAudioCaptureMode(AppSettings&, UserDefaults& defaults) {
  return normalizeAudioCaptureMode(defaults.stringOr(QStringLiteral("Quillora.AppCore.AudioCaptureMode"), {}));
}

QVariant loadAudioCaptureEnabled(AppSettings& settings, UserDefaults& defaults) {
  if (settings.recordingEngine() == QLatin1String("appcore")) return true;
  return defaults.boolOr(QStringLiteral("AppCoreAudioCaptureEnabled"), true);
}

// The AppCore camera always starts switched off; its key is never read.
QVariant loadCameraEnabled(AppSettings&, UserDefaults&) { return false; }

}  // namespace

void describeAppCoreSettings(SettingDescriptorTable& t) {
  t[SettingId::appCoreAudioCaptureMode]
      .defaults(QStringLiteral("fullSystemAudio"))
      .loadWith(&loadAudioCaptureMode)
      .normalizeWith(&normalizeAudioCaptureMode)
      .refusesWhen([](AppSettings& s, const QVariant& mode) {
        return s.refusesChangeNow(SettingId::appCoreAudioCaptureMode, normalizeAudioCaptureMode(mode).toString());
      })
      .thenRun([](AppSettings& s, const QVariant&) { s.appCoreAudioModeTargetAdjustment(); });
  t[SettingId::appCoreAudioCaptureEnabled].defaults(true).loadWith(&loadAudioCaptureEnabled);
  t[SettingId::appCoreMicrophoneEnabled].defaults(false).forgetsPreset(PresetRule::appCoreWhileAppCore);
  t[SettingId::appCoreCameraEnabled]
      .defaults(false)
      .loadWith(&loadCameraEnabled)
      .synchronizes()
      .posts(QStringLiteral("AppCoreCameraChanged"));
  t[SettingId::displayMode]
      .defaults(QStringLiteral("single"))
      .refusesWhen([](AppSettings& s, const QVariant& mode) { return s.refusesChangeNow(SettingId::displayMode, mode.toString()); })
      .thenRun([](AppSettings& s, const QVariant&) { s.displayModeTargetAdjustment(); })
      .forgetsPreset(PresetRule::currentEngine)
      .posts(QStringLiteral("DisplayModeChanged"));
}
