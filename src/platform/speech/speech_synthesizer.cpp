#include "platform/speech/speech_synthesizer.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/speech/speech_audio_output.h"

#include <QByteArray>
#include <QPointer>

#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace speech_synthesizer_detail {

// What the synthesis callback fills; one at a time, on the speech thread.
struct SynthesisTarget {
  QByteArray samples;
  const std::atomic<bool>* stop = nullptr;
};

thread_local SynthesisTarget* currentSynthesis = nullptr;

int collectSpeechSamples(short* wav, int count, espeak_EVENT*) {
  SynthesisTarget* target = currentSynthesis;
  if (!target) return 1;
  if (wav && count > 0) target->samples.append(reinterpret_cast<const char*>(wav), qsizetype(count) * 2);
  // Non-zero ends the synthesis: a stopped utterance is not made to its end.
  return target->stop && target->stop->load(std::memory_order_acquire) ? 1 : 0;
}

// The library, owned by the speech thread; every member runs there.
class EspeakLibrary {
 public:
  static EspeakLibrary& shared() {
    static EspeakLibrary library;
    return library;
  }
  SerialQueue& queue() { return m_queue; }

  int sampleRate() {
    if (!m_started) {
      m_started = true;
      // Never let a missing data folder end the process.
      m_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
      if (m_sampleRate > 0) espeak_SetSynthCallback(collectSpeechSamples);
      else qlog(QStringLiteral("⚠️ Speech: eSpeak NG could not start"));
    }
    return m_sampleRate;
  }

  QList<SpeechVoice> voices(espeak_VOICE* spec = nullptr) {
    QList<SpeechVoice> list;
    if (sampleRate() <= 0) return list;
    const espeak_VOICE** voices = espeak_ListVoices(spec);
    for (int i = 0; voices && voices[i]; ++i) {
      const espeak_VOICE* voice = voices[i];
      SpeechVoice entry;
      entry.identifier = QString::fromUtf8(voice->identifier ? voice->identifier : "");
      entry.hasName = voice->name != nullptr;
      entry.name = QString::fromUtf8(voice->name ? voice->name : "");
      // A priority byte, then the language, then more pairs; the first is the preferred one.
      if (voice->languages && voice->languages[0]) entry.language = QString::fromUtf8(voice->languages + 1);
      if (!entry.identifier.isEmpty()) list.append(entry);
    }
    return list;
  }

  bool select(const QString& voice) {
    if (sampleRate() <= 0) return false;
    if (voice.isEmpty()) return espeak_SetVoiceByName("en") == EE_OK;
    return espeak_SetVoiceByName(voice.toUtf8().constData()) == EE_OK;
  }

 private:
  SerialQueue m_queue{QStringLiteral("speech")};
  bool m_started = false;
  int m_sampleRate = 0;
};

std::atomic<quint64> nextUtterance{1};

}  // namespace speech_synthesizer_detail

using namespace speech_synthesizer_detail;

SpeechSynthesizer::SpeechSynthesizer(std::shared_ptr<SpeechAudioOutput> output, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_output(std::move(output)), m_scheduler(scheduler) {}

SpeechSynthesizer::~SpeechSynthesizer() { stopSpeaking(); }

SpeechSynthesizer& SpeechSynthesizer::shared() {
  static SpeechSynthesizer* synthesizer =
      new SpeechSynthesizer(std::make_shared<PulseSpeechAudioOutput>(), Scheduler::main());
  return *synthesizer;
}

bool SpeechSynthesizer::isLibraryAvailable() {
  bool available = false;
  EspeakLibrary& library = EspeakLibrary::shared();
  library.queue().sync([&] { available = library.sampleRate() > 0; });
  return available;
}

QList<SpeechVoice> SpeechSynthesizer::availableVoices() {
  QList<SpeechVoice> voices;
  EspeakLibrary& library = EspeakLibrary::shared();
  library.queue().sync([&] { voices = library.voices(); });
  return voices;
}

QString SpeechSynthesizer::defaultVoice(const QLocale& locale) {
  QString identifier;
  // "en-us" (bcp47Name drops a language's default region).
  const QString tag = locale.name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
  EspeakLibrary& library = EspeakLibrary::shared();
  library.queue().sync([&] {
    for (const QString& language : {tag, tag.section(QLatin1Char('-'), 0, 0), QStringLiteral("en")}) {
      if (language.isEmpty() || language == QLatin1String("c")) continue;
      const QByteArray name = language.toUtf8();
      espeak_VOICE spec;
      std::memset(&spec, 0, sizeof spec);
      spec.languages = name.constData();
      const QList<SpeechVoice> matches = library.voices(&spec);
      if (!matches.isEmpty()) {
        identifier = matches.first().identifier;
        return;
      }
    }
  });
  return identifier;
}

std::optional<int> SpeechSynthesizer::naturalRate(const QString& voice) {
  std::optional<int> rate;
  EspeakLibrary& library = EspeakLibrary::shared();
  library.queue().sync([&] {
    if (voice.isEmpty() || !library.select(voice)) return;
    // The rate an utterance gets when none is asked for; the current one is what was set last.
    rate = espeak_GetParameter(espeakRATE, 0);
  });
  return rate;
}

quint64 SpeechSynthesizer::startSpeaking(const QString& text) {
  stopSpeaking();
  if (text.trimmed().isEmpty() || !isLibraryAvailable()) return 0;
  const quint64 utterance = nextUtterance.fetch_add(1);
  auto stop = std::make_shared<std::atomic<bool>>(false);
  m_stop = stop;
  // Posts the finish once, to the interface thread, while this synthesizer still exists.
  QPointer<SpeechSynthesizer> weak(this);
  Scheduler* scheduler = &m_scheduler;
  auto finish = [weak, scheduler, utterance](bool completed) {
    scheduler->async([weak, utterance, completed] {
      if (weak) emit weak->finishedSpeaking(utterance, completed);
    });
  };
  EspeakLibrary& library = EspeakLibrary::shared();
  library.queue().async([&library, output = m_output, voice = m_voice, rate = m_rate, text = text.toUtf8(), stop,
                         utterance, finish] {
    if (stop->load(std::memory_order_acquire) || !library.select(voice)) {
      finish(false);
      return;
    }
    espeak_SetParameter(espeakRATE, rate > 0 ? rate : espeak_GetParameter(espeakRATE, 0), 0);
    SynthesisTarget target;
    target.stop = stop.get();
    currentSynthesis = &target;
    const espeak_ERROR error = espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0,
                                            espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, nullptr);
    currentSynthesis = nullptr;
    if (error != EE_OK || stop->load(std::memory_order_acquire)) {
      finish(false);
      return;
    }
    PulseAudioSoundPlayer::PcmSound sound{library.sampleRate(), 1, std::move(target.samples)};
    output->play(utterance, std::move(sound), stop, finish);
  });
  return utterance;
}

void SpeechSynthesizer::stopSpeaking() {
  if (m_stop) m_stop->store(true, std::memory_order_release);
  m_stop.reset();
}
