#pragma once

#include "platform/media/waveform_bucket.h"

// The per-application audio engine's waveform bucket; the capture history's peak loader makes
// lists of it for the lane view.
using AppCoreWaveformBucket = WaveformBucket;
