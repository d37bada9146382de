#pragma once

#include "platform/media/pulse_audio_sound_player.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <atomic>
#include <functional>
#include <memory>

// Where synthesized speech goes: one utterance's samples (signed 16-bit, mono) at a time.
// `finished` is called exactly once, on any thread: true when the samples played to the end,
// false when `stop` was raised first or they could not play.
class SpeechAudioOutput {
 public:
  // One utterance's sound while it is being made: pieces in order, then end() (or fail()). Every
  // member may be called from any thread.
  class Stream {
   public:
    virtual ~Stream() = default;
    virtual void append(const QByteArray& samples) = 0;
    virtual void end() = 0;   // nothing more comes
    virtual void fail() = 0;  // the rest cannot be made: finished(false), nothing more plays
    // How much sound is waiting to be played, in milliseconds: the maker keeps only a little
    // ahead of the listener.
    virtual qint64 bufferedMs() const { return 0; }
    // Called (on any thread) when the waiting sound runs low and more is welcome.
    void setOnHungry(std::function<void()> hungry) {
      QMutexLocker locker(&m_hungryLock);
      m_hungry = std::move(hungry);
    }

   protected:
    // Once the stream has ended: what the callback holds is let go.
    void forgetHungry() {
      QMutexLocker locker(&m_hungryLock);
      m_hungry = nullptr;
    }
    void askForMore() {
      std::function<void()> hungry;
      {
        QMutexLocker locker(&m_hungryLock);
        hungry = m_hungry;
      }
      if (hungry) hungry();
    }

   private:
    QMutex m_hungryLock;
    std::function<void()> m_hungry;
  };

  virtual ~SpeechAudioOutput() = default;
  // Plays a whole utterance.
  virtual void play(quint64 utterance, PulseAudioSoundPlayer::PcmSound sound, PulseAudioSoundPlayer::StopFlag stop,
                    std::function<void(bool completed)> finished) = 0;
  // The sound of one utterance as it is made. This one gathers it whole and hands it to play();
  // an output that can play as the pieces come overrides it.
  virtual std::shared_ptr<Stream> open(quint64 utterance, int sampleRate, PulseAudioSoundPlayer::StopFlag stop,
                                       std::function<void(bool completed)> finished);
};

// The sound server's default output: one playback stream per utterance, which starts playing with
// the first piece and is dropped at once on stop.
class PulseSpeechAudioOutput final : public SpeechAudioOutput {
 public:
  void play(quint64 utterance, PulseAudioSoundPlayer::PcmSound sound, PulseAudioSoundPlayer::StopFlag stop,
            std::function<void(bool completed)> finished) override;
  std::shared_ptr<Stream> open(quint64 utterance, int sampleRate, PulseAudioSoundPlayer::StopFlag stop,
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
