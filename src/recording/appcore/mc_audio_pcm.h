#pragma once

#include "platform/media/audio_sample_buffer.h"

#include <optional>

// Float PCM helpers shared by the recording engines.
namespace MCAudioPCM {

// The buffer as two interleaved float channels at `targetSampleRate`, every sample clipped to
// [-1, 1], with the source's presentation time. None when the buffer cannot be read or its rate
// differs from the target (the caller then uses its own buffer unprocessed).
std::optional<AudioSampleBuffer> processAppAudio(const AudioSampleBuffer& buffer, qint32 targetSampleRate);

}  // namespace MCAudioPCM
