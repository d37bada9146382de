#pragma once

#include "settings/store/setting_enums.h"

#include <QDateTime>
#include <QString>
#include <variant>

// The validated per-application input: the device the user routes one application's sound into.
struct PerAppAudioConfiguration {
  QString captureDeviceUniqueID;       // as the device reports it
  QString captureDeviceLocalizedName;  // its name when it was validated
  bool operator==(const PerAppAudioConfiguration&) const = default;
};

// The audio format asked of the screen capture's own audio stream.
struct FullSystemAudioConfiguration {
  double audioSampleRate = 48000;
  qint64 audioBitrate = 256000;
  bool operator==(const FullSystemAudioConfiguration&) const = default;
};

using AppCoreAudioCaptureConfiguration = std::variant<FullSystemAudioConfiguration, PerAppAudioConfiguration>;

// The audio plan of one per-application audio recording, made by the session-audio builder when
// the recording starts. The capture facade only keeps it, hands it to the engine and clears it
// once that engine has started. `mode` and the case of `configuration` always agree.
struct AppCoreRecordingSessionAudioState {
  AppCoreAudioCaptureMode mode = AppCoreAudioCaptureMode::fullSystemAudio;
  AppCoreAudioCaptureConfiguration configuration;
  QDateTime createdAt;

  bool isPerAppAudio() const { return mode == AppCoreAudioCaptureMode::perAppAudio; }
  const PerAppAudioConfiguration* perAppAudio() const { return std::get_if<PerAppAudioConfiguration>(&configuration); }

  bool operator==(const AppCoreRecordingSessionAudioState&) const = default;
};
