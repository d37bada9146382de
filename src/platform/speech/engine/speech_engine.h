#pragma once

#include "platform/speech/speech_voice.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtPlugin>
#include <optional>

// What the text-to-speech reader asks of a synthesizer. The synthesizer and its library live in
// the speech module, loaded the first time anything speaks or lists the voices: a tray copy that
// never reads aloud never maps the synthesis library. Interface thread.
class SpeechEngine : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~SpeechEngine() override = default;

  // The voice and rate of the next utterance (an empty voice: the library's default; rate 0: the
  // voice's own).
  virtual void setVoice(const QString& identifier) = 0;
  virtual void setRate(int wordsPerMinute) = 0;
  // Stops what is speaking and starts `text` (plain text). The utterance's number, or 0 when
  // nothing can be spoken.
  virtual quint64 startSpeaking(const QString& text) = 0;
  // Stops at once.
  virtual void stopSpeaking() = 0;

 signals:
  // Once per started utterance, on the interface thread: whether it was spoken to its end.
  void finishedSpeaking(quint64 utterance, bool completed);
};

// What the speech module hands out: the one shared synthesizer and the installed voices.
class SpeechEngineModule {
 public:
  virtual ~SpeechEngineModule() = default;
  virtual SpeechEngine& sharedEngine() = 0;
  // Every installed voice, in the library's order; empty without the library.
  virtual QList<SpeechVoice> availableVoices() = 0;
  // The library's voice for `locale`, else its voice for "en"; empty when there is neither.
  virtual QString defaultVoice(const QLocale& locale) = 0;
  // The voice's own speaking rate in words per minute; none when the voice cannot be selected.
  virtual std::optional<int> naturalRate(const QString& voice) = 0;
};

#define SpeechEngineModule_iid "app.quillora.SpeechEngineModule/1"
Q_DECLARE_INTERFACE(SpeechEngineModule, SpeechEngineModule_iid)

// The speech module as the application reaches it. The first call loads the module from beside
// the executable; when it cannot be loaded (it is missing, or the synthesis library is), the
// reader stays mute: no voices, and nothing starts speaking.
namespace SpeechEngines {
SpeechEngine& shared();
QList<SpeechVoice> availableVoices();
QString defaultVoice(const QLocale& locale = QLocale::system());
std::optional<int> naturalRate(const QString& voice);
// Whether the module has been loaded in this process.
bool isLoaded();
// A program that links the synthesizer itself (a test, a bench) hands it over here instead of
// loading the module; before the first use.
void useBuiltIn(SpeechEngineModule* module);
}  // namespace SpeechEngines
