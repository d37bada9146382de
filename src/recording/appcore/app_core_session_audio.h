#pragma once

#include "platform/media/audio_input_device.h"
#include "recording/engine/core/app_core_recording_session_audio_state.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppSettings;
class MCAudioLevelNormalizer;

// The one device lookup shared by the session builder, the engine and the settings: the audio
// input whose unique identifier is exactly `uniqueID` (a sound-server source or an application),
// or none. Never waits on the sound server beyond the catalogue's first load.
std::optional<AudioInputDevice> resolveAudioInputDevice(const QString& uniqueID);

// Builds the audio plan of a recording with the "appcore" engine from the settings and the
// options about to be handed to the capture engine. Main thread; no effect but its log lines.
class AppCoreSessionAudioBuilder {
 public:
  using Resolver = std::function<std::optional<AudioInputDevice>(const QString& uniqueID)>;

  static inline const QString kErrorDomain = QStringLiteral("AppCoreSessionAudio");

  // The failure is a PlatformError of domain "AppCoreSessionAudio", code 1, whose text is shown
  // to the user. `resolve` defaults to resolveAudioInputDevice (tests give their own).
  static EngineResult<AppCoreRecordingSessionAudioState> buildSessionAudio(const AppSettings& settings,
                                                                           const MobilityCoreOptions& options,
                                                                           const Resolver& resolve = {});
};

// Microphone samples made ready for the level meter: normalised in place, then tripled and
// clamped to ±1.
std::vector<float> shapeMonitorSamples(std::vector<float> samples, MCAudioLevelNormalizer& normalizer);
