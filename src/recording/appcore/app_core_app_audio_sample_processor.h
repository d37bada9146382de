#pragma once

#include "platform/media/audio_sample_buffer.h"
#include "recording/appcore/mc_audio_app_audio_processor.h"
#include "recording/appcore/mc_audio_level_normalizer.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording/appcore/mc_audio_sample_rate_converter.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QString>
#include <memory>
#include <optional>

class MCAudioFeeder;

// Turns one source of application audio into the buffers of a movie's application-audio track:
// each buffer is moved onto the recording's timeline, then at the expected rate normalised,
// compressed and limited, or at another rate converted to it. Whatever cannot be processed is
// written as it came, so a processing failure never loses audio. One serial audio queue only.
class AppCoreAppAudioSampleProcessor {
 public:
  AppCoreAppAudioSampleProcessor(std::shared_ptr<MCAudioFeeder> feeder, const MobilityCoreOptions& options,
                                 QString logPrefix);

  // Zero or one buffer handed to the feeder. `anchorHostTime` is the recording's anchor plus its
  // completed pauses; callers stop calling while paused.
  void process(const AudioSampleBuffer& buffer, MediaTime anchorHostTime);
  // At the end of the recording: what the rate converter still holds goes to the feeder.
  void finish();

  static std::optional<int32_t> sampleRate(const AudioSampleBuffer& buffer);

  int32_t expectedSampleRateInt() const { return m_expectedSampleRateInt; }

 private:
  void enqueue(const AudioSampleBuffer& buffer);

  std::shared_ptr<MCAudioFeeder> m_appAudioFeeder;
  MobilityCoreOptions m_options;
  int32_t m_expectedSampleRateInt;
  std::optional<MCAudioFormatDescription> m_outFormatDesc;
  QString m_logPrefix;
  MCAudioLevelNormalizer m_audioLevelNormalizer{48000.0f};
  MCAudioSampleRateConverter m_sampleRateConverter;
  MCAudioAppAudioProcessor m_appAudioProcessor{48000.0f};
  bool m_didLogAudioFormat = false;
  bool m_didWarnSampleRate = false;
};
