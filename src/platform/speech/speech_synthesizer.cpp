#include "platform/speech/speech_synthesizer.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/speech/speech_audio_output.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTextBoundaryFinder>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <optional>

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
    // The list is read from the data folder alone. Starting the synthesizer (its phoneme tables
    // and a connection to the sound server, some 40 ms and a thread) waits for the first thing
    // that speaks: the settings check the stored voice against this list as the application starts.
    if (!m_started && !m_dataFolderKnown) {
      m_dataFolderKnown = true;
      espeak_ng_InitializePath(nullptr);
    }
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
    m_selected.reset();
    const bool selected =
        voice.isEmpty() ? espeak_SetVoiceByName("en") == EE_OK : espeak_SetVoiceByName(voice.toUtf8().constData()) == EE_OK;
    if (selected) m_selected = voice;
    return selected;
  }

  // The voice and rate of an utterance, before each of its sentences: another task (a natural
  // rate asked for) may have chosen another voice in between.
  bool use(const QString& voice, int rate) {
    if (m_selected != voice && !select(voice)) return false;
    espeak_SetParameter(espeakRATE, rate > 0 ? rate : espeak_GetParameter(espeakRATE, 0), 0);
    return true;
  }

 private:
  SerialQueue m_queue{QStringLiteral("speech")};
  bool m_started = false;
  bool m_dataFolderKnown = false;
  int m_sampleRate = 0;
  std::optional<QString> m_selected;
};

std::atomic<quint64> nextUtterance{1};
// 0: not known yet; otherwise the library's sample rate, or -1 when it cannot start.
std::atomic<int> knownSampleRate{0};

// How far the sound is made ahead of the listener.
constexpr qint64 kSynthesisAheadMs = 6000;
// A sentence longer than this is spoken in pieces cut at a space (the first one shorter, so the
// first sound comes at once); each piece is one task on the speech thread, so a question waiting
// for that thread never waits long.
constexpr int kFirstPieceChars = 120;
constexpr int kPieceChars = 240;

struct SpeechPiece {
  QByteArray text;      // UTF-8
  bool endsSentence;    // a pause follows
};

QList<SpeechPiece> speechPieces(const QString& text) {
  QList<SpeechPiece> pieces;
  QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, text);
  qsizetype start = 0;
  auto add = [&](const QString& sentence) {
    QString rest = sentence;
    while (!rest.trimmed().isEmpty()) {
      const int limit = pieces.isEmpty() ? kFirstPieceChars : kPieceChars;
      if (rest.size() <= limit) {
        pieces.append({rest.toUtf8(), true});
        return;
      }
      qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), limit);
      if (cut <= limit / 4) cut = limit;  // one very long word: cut it
      pieces.append({rest.left(cut).toUtf8(), false});
      rest = rest.mid(cut);
    }
  };
  for (qsizetype end = sentences.toNextBoundary(); end >= 0; end = sentences.toNextBoundary()) {
    add(text.mid(start, end - start));
    start = end;
  }
  if (start < text.size()) add(text.mid(start));
  return pieces;
}

// One utterance on its way: its pieces are made one task at a time on the speech thread, each
// handed to the output as soon as it is made.
struct SpeechJob {
  QList<SpeechPiece> pieces;
  qsizetype next = 0;  // speech thread only
  QString voice;
  int rate = 0;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<SpeechAudioOutput> output;  // kept while its stream lives
  std::shared_ptr<SpeechAudioOutput::Stream> stream;
  std::atomic<bool> queued{false};
};

void makeNextPiece(const std::shared_ptr<SpeechJob>& job);

// Queues the job's next piece unless one is queued already.
void continueJob(const std::shared_ptr<SpeechJob>& job) {
  if (job->stop->load(std::memory_order_acquire) || job->queued.exchange(true)) return;
  EspeakLibrary::shared().queue().async([job] { makeNextPiece(job); });
}

void makeNextPiece(const std::shared_ptr<SpeechJob>& job) {
  job->queued.store(false);
  if (job->next >= job->pieces.size()) return;
  EspeakLibrary& library = EspeakLibrary::shared();
  if (job->stop->load(std::memory_order_acquire) || !library.use(job->voice, job->rate)) {
    job->stream->fail();
    return;
  }
  const SpeechPiece& piece = job->pieces[job->next];
  SynthesisTarget target;
  target.stop = job->stop.get();
  currentSynthesis = &target;
  const espeak_ERROR error = espeak_Synth(piece.text.constData(), size_t(piece.text.size()) + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8 | (piece.endsSentence ? espeakENDPAUSE : 0), nullptr, nullptr);
  currentSynthesis = nullptr;
  if (error != EE_OK || job->stop->load(std::memory_order_acquire)) {
    job->stream->fail();
    return;
  }
  job->stream->append(target.samples);
  if (++job->next == job->pieces.size()) {
    job->stream->end();
    return;
  }
  if (job->stream->bufferedMs() < kSynthesisAheadMs) continueJob(job);
}

}  // namespace speech_synthesizer_detail

using namespace speech_synthesizer_detail;

SpeechSynthesizer::SpeechSynthesizer(std::shared_ptr<SpeechAudioOutput> output, Scheduler& scheduler, QObject* parent)
    : SpeechEngine(parent), m_output(std::move(output)), m_scheduler(scheduler) {}

SpeechSynthesizer::~SpeechSynthesizer() { stopSpeaking(); }

SpeechSynthesizer& SpeechSynthesizer::shared() {
  static SpeechSynthesizer* synthesizer =
      new SpeechSynthesizer(std::make_shared<PulseSpeechAudioOutput>(), Scheduler::main());
  return *synthesizer;
}

bool SpeechSynthesizer::isLibraryAvailable() {
  if (knownSampleRate.load() == 0) {
    int rate = 0;
    EspeakLibrary& library = EspeakLibrary::shared();
    library.queue().sync([&] { rate = library.sampleRate(); });
    knownSampleRate.store(rate > 0 ? rate : -1);
  }
  return knownSampleRate.load() > 0;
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
  // A voice's own rate never changes: asked of the speech thread once.
  static QMutex cacheLock;
  static QHash<QString, std::optional<int>> cache;
  {
    QMutexLocker locker(&cacheLock);
    if (const auto known = cache.constFind(voice); known != cache.constEnd()) return *known;
  }
  std::optional<int> rate;
  EspeakLibrary& library = EspeakLibrary::shared();
  library.queue().sync([&] {
    if (voice.isEmpty() || !library.select(voice)) return;
    // The rate an utterance gets when none is asked for; the current one is what was set last.
    rate = espeak_GetParameter(espeakRATE, 0);
  });
  QMutexLocker locker(&cacheLock);
  cache.insert(voice, rate);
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
  auto job = std::make_shared<SpeechJob>();
  job->pieces = speechPieces(text);
  job->voice = m_voice;
  job->rate = m_rate;
  job->stop = stop;
  job->output = m_output;
  job->stream = m_output->open(utterance, knownSampleRate.load(), stop, finish);
  // The stream keeps the job while it plays (and lets it go when it ends).
  job->stream->setOnHungry([job] { continueJob(job); });
  continueJob(job);
  return utterance;
}

void SpeechSynthesizer::stopSpeaking() {
  if (m_stop) m_stop->store(true, std::memory_order_release);
  m_stop.reset();
}
