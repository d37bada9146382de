#include "platform/speech/speech_audio_output.h"

#include <QMutexLocker>
#include <utility>

void PulseSpeechAudioOutput::play(quint64, PulseAudioSoundPlayer::PcmSound sound, PulseAudioSoundPlayer::StopFlag stop,
                                  std::function<void(bool completed)> finished) {
  PulseAudioSoundPlayer::playPcm(std::move(sound), QStringLiteral("Quillora speech"), std::move(stop),
                                 std::move(finished));
}

void BufferSpeechAudioOutput::play(quint64 utterance, PulseAudioSoundPlayer::PcmSound sound,
                                   PulseAudioSoundPlayer::StopFlag stop, std::function<void(bool completed)> finished) {
  {
    QMutexLocker locker(&m_lock);
    m_utterances.append({utterance, std::move(sound)});
  }
  finished(!(stop && stop->load(std::memory_order_acquire)));
}

QList<BufferSpeechAudioOutput::Utterance> BufferSpeechAudioOutput::utterances() const {
  QMutexLocker locker(&m_lock);
  return m_utterances;
}
