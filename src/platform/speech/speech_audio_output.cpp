#include "platform/speech/speech_audio_output.h"

#include <QMutexLocker>
#include <utility>

namespace {

// Gathers an utterance whole and hands it to the output's play() at its end.
class GatheringSpeechStream final : public SpeechAudioOutput::Stream {
 public:
  GatheringSpeechStream(SpeechAudioOutput& output, quint64 utterance, int sampleRate, PulseAudioSoundPlayer::StopFlag stop,
                        std::function<void(bool)> finished)
      : m_output(output), m_utterance(utterance), m_stop(std::move(stop)), m_finished(std::move(finished)) {
    m_sound.sampleRate = sampleRate;
    m_sound.channels = 1;
  }
  void append(const QByteArray& samples) override {
    QMutexLocker locker(&m_lock);
    m_sound.samples += samples;
  }
  void end() override {
    if (m_closed.exchange(true)) return;
    forgetHungry();
    PulseAudioSoundPlayer::PcmSound sound;
    {
      QMutexLocker locker(&m_lock);
      sound = std::move(m_sound);
    }
    m_output.play(m_utterance, std::move(sound), m_stop, std::move(m_finished));
  }
  void fail() override {
    if (m_closed.exchange(true)) return;
    forgetHungry();
    if (m_finished) m_finished(false);
  }

 private:
  SpeechAudioOutput& m_output;
  const quint64 m_utterance;
  const PulseAudioSoundPlayer::StopFlag m_stop;
  std::function<void(bool)> m_finished;
  QMutex m_lock;
  PulseAudioSoundPlayer::PcmSound m_sound;
  std::atomic<bool> m_closed{false};
};

}  // namespace

std::shared_ptr<SpeechAudioOutput::Stream> SpeechAudioOutput::open(quint64 utterance, int sampleRate,
                                                                   PulseAudioSoundPlayer::StopFlag stop,
                                                                   std::function<void(bool completed)> finished) {
  return std::make_shared<GatheringSpeechStream>(*this, utterance, sampleRate, std::move(stop), std::move(finished));
}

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
