#include "recording/appcore/app_core_session_audio.h"

#include "platform/foundation/log.h"
#include "platform/media/audio_input_device_catalog.h"
#include "recording/appcore/mc_audio_level_normalizer.h"
#include "settings/store/app_settings.h"

#include <QDateTime>
#include <algorithm>

std::optional<AudioInputDevice> resolveAudioInputDevice(const QString& uniqueID) {
  if (uniqueID.isEmpty()) return std::nullopt;
  return AudioInputDeviceCatalog::shared().device(uniqueID);
}

namespace {

EngineFailure sessionAudioFailure(const QString& message) {
  return EngineFailure(PlatformError{AppCoreSessionAudioBuilder::kErrorDomain, 1, message});
}

}  // namespace

EngineResult<AppCoreRecordingSessionAudioState> AppCoreSessionAudioBuilder::buildSessionAudio(
    const AppSettings& settings, const MobilityCoreOptions& options, const Resolver& resolve) {
  const QDateTime createdAt = QDateTime::currentDateTimeUtc();
  if (settings.recordingEngine() != QLatin1String("appcore"))
    return sessionAudioFailure(QStringLiteral("Internal: session builder called for non-AppCore engine"));
  const auto fullSystem = [&] {
    return AppCoreRecordingSessionAudioState{AppCoreAudioCaptureMode::fullSystemAudio,
                                             FullSystemAudioConfiguration{options.audioSampleRate, options.audioBitrate},
                                             createdAt};
  };
  if (options.audioOnly) {
    qlog(QStringLiteral("🔊 AppCore: Audio-only recording session — microphone only"));
    return fullSystem();
  }
  if (settings.appCoreAudioCaptureMode() != QLatin1String("perAppAudio")) {
    qlog(QStringLiteral("🔊 AppCore: Full System Audio recording session — ScreenCaptureKit application audio"));
    return fullSystem();
  }
  qlog(QStringLiteral("🔊 AppCore: Per-App Audio selected — validating external audio input device"));
  const QString uid = settings.appCorePerAppAudioInputDeviceUID().trimmed();
  if (uid.isEmpty()) {
    qlog(QStringLiteral("❌ AppCore Per-App Audio validation failed: no input device selected"));
    return sessionAudioFailure(QStringLiteral(
        "Choose an audio input device in Settings → Recording → Application Audio Capture (Per-App Audio). Use any "
        "virtual or physical input you configure outside Quillora (for example a PulseAudio or PipeWire virtual sink's "
        "monitor, or an application's own audio listed there)."));
  }
  const std::optional<AudioInputDevice> device = resolve ? resolve(uid) : resolveAudioInputDevice(uid);
  if (!device) {
    qlog(QStringLiteral("❌ AppCore Per-App Audio validation failed: AVCapture could not resolve uniqueID=") + uid);
    return sessionAudioFailure(QStringLiteral(
        "The selected audio input device is not available. Open Settings → Recording, pick another device under "
        "Per-App Audio, or press Refresh."));
  }
  if (!device->hasAudio) return sessionAudioFailure(QStringLiteral("The selected device does not provide an audio stream."));
  qlog(QStringLiteral("🔊 AppCore Per-App Audio validation passed — input=") + device->localizedName +
       QStringLiteral(" uid=") + device->uniqueID);
  return AppCoreRecordingSessionAudioState{AppCoreAudioCaptureMode::perAppAudio,
                                           PerAppAudioConfiguration{device->uniqueID, device->localizedName}, createdAt};
}

std::vector<float> shapeMonitorSamples(std::vector<float> samples, MCAudioLevelNormalizer& normalizer) {
  normalizer.process(samples);
  for (float& x : samples) x = std::min(std::max(x * 3.0f, -1.0f), 1.0f);
  return samples;
}
