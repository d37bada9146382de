#pragma once

#include "platform/speech/engine/speech_engine.h"
#include "platform/speech/speech_voice.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class Scheduler;
class SpeechAudioOutput;

// Speaks text with eSpeak NG. The library is not thread-safe and keeps one global state, so every
// call into it runs on one speech thread for the whole process. An utterance is made there
// sentence by sentence (long sentences in pieces), one short task per piece, and each piece goes
// to the audio output as soon as it is made: the first sound comes after the first sentence, the
// sound is made only a few seconds ahead of the listener, and a question for the speech thread
// (the voices, a voice's rate) waits at most for one piece. A synthesizer speaks one utterance at
// a time; interface thread.
class SpeechSynthesizer : public SpeechEngine {
  Q_OBJECT
 public:
  explicit SpeechSynthesizer(std::shared_ptr<SpeechAudioOutput> output, Scheduler& scheduler,
                             QObject* parent = nullptr);
  ~SpeechSynthesizer() override;
  // Speaks through the sound server's default output.
  static SpeechSynthesizer& shared();

  // Whether the library and its data could be loaded.
  static bool isLibraryAvailable();
  // Every installed voice, in the library's order; empty without the library.
  static QList<SpeechVoice> availableVoices();
  // The library's voice for `locale` (its language and region, else its language), else its
  // voice for "en"; empty when there is neither.
  static QString defaultVoice(const QLocale& locale = QLocale::system());
  // The voice's own speaking rate in words per minute; none when the voice cannot be selected.
  static std::optional<int> naturalRate(const QString& voice);

  // The voice and rate of the next utterance (an empty voice: the library's default; rate 0:
  // the voice's own).
  void setVoice(const QString& identifier) override { m_voice = identifier; }
  QString voice() const { return m_voice; }
  void setRate(int wordsPerMinute) override { m_rate = wordsPerMinute; }
  int rate() const { return m_rate; }

  // Stops what is speaking and starts `text` (plain text, never markup). The utterance's number,
  // or 0 when the library is missing or there is nothing to speak.
  quint64 startSpeaking(const QString& text) override;
  // Stops at once: what the output still holds is dropped.
  void stopSpeaking() override;

 private:
  std::shared_ptr<SpeechAudioOutput> m_output;
  Scheduler& m_scheduler;
  QString m_voice;
  int m_rate = 0;
  std::shared_ptr<std::atomic<bool>> m_stop;
};
