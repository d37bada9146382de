#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Short feedback sounds through the sound server's default output.
namespace PulseAudioSoundPlayer {

struct PcmSound {
  int sampleRate = 0;
  int channels = 0;
  QByteArray samples;  // signed 16-bit little-endian, interleaved
};

// The PCM of a RIFF/WAVE file holding 16-bit PCM; none for anything else.
std::optional<PcmSound> decodeWav(const QByteArray& wav);

// Raised to cut a sound short: playback stops within a few milliseconds, silently.
using StopFlag = std::shared_ptr<const std::atomic<bool>>;

// Plays the sound at `volume` (0…1) on a worker thread; returns at once, false when the data is
// no playable WAV. A missing sound server only logs.
bool play(const QByteArray& wav, double volume, const QString& name, StopFlag stop = {});

// Plays decoded PCM on a worker thread and calls `finished` exactly once on that thread: true
// when the sound played to its end (drained), false when it was stopped or could not play.
void playPcm(PcmSound sound, const QString& name, StopFlag stop, std::function<void(bool completed)> finished);

}  // namespace PulseAudioSoundPlayer
