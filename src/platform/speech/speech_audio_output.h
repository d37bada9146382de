#pragma once

#include "platform/media/pulse_audio_sound_player.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <functional>

// Where synthesized speech goes: one utterance's samples (signed 16-bit, mono) at a time.
// `finished` is called exactly once, on any thread: true when the samples played to the end,
// false when `stop` was raised first or they could not play.
class SpeechAudioOutput {
 public:
  virtual ~SpeechAudioOutput() = default;
  virtual void play(quint64 utterance, PulseAudioSoundPlayer::PcmSound sound, PulseAudioSoundPlayer::StopFlag stop,
                    std::function<void(bool completed)> finished) = 0;
};

// The sound server's default output: a playback stream per utterance, dropped at once on stop.
class PulseSpeechAudioOutput final : public SpeechAudioOutput {
 public:
  void play(quint64 utterance, PulseAudioSoundPlayer::PcmSound sound, PulseAudioSoundPlayer::StopFlag stop,
            std::function<void(bool completed)> finished) override;
};

// Keeps what it is given (tests): each utterance's samples, finished at once as played.
class BufferSpeechAudioOutput final : public SpeechAudioOutput {
 public:
  struct Utterance {
    quint64 number = 0;
    PulseAudioSoundPlayer::PcmSound sound;
  };
  void play(quint64 utterance, PulseAudioSoundPlayer::PcmSound sound, PulseAudioSoundPlayer::StopFlag stop,
            std::function<void(bool completed)> finished) override;
  QList<Utterance> utterances() const;

 private:
  mutable QMutex m_lock;
  QList<Utterance> m_utterances;
};
