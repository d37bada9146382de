#include "platform/testing/test_registry.h"

#include "platform/foundation/scheduler.h"
#include "platform/speech/speech_audio_output.h"
#include "platform/speech/speech_synthesizer.h"
#include "platform/testing/media_tools.h"

#include <QProcess>
#include <QMutex>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

namespace {

const QString kFoxSentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");

double speechSeconds(const PulseAudioSoundPlayer::PcmSound& sound) {
  return double(sound.samples.size() / 2) / double(sound.sampleRate);
}

double speechRms(const PulseAudioSoundPlayer::PcmSound& sound) {
  const auto* samples = reinterpret_cast<const qint16*>(sound.samples.constData());
  const qsizetype count = sound.samples.size() / 2;
  double sum = 0;
  for (qsizetype i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
  return count ? std::sqrt(sum / double(count)) : 0;
}

// Plays nothing, and tells the synthesizer it holds a full buffer until the test lets go.
class PacedSpeechStream final : public SpeechAudioOutput::Stream {
 public:
  explicit PacedSpeechStream(std::function<void(bool)> finished) : m_finished(std::move(finished)) {}
  void append(const QByteArray& samples) override {
    QMutexLocker locker(&m_lock);
    m_pieces << samples.size();
  }
  void end() override { m_finished(true); }
  void fail() override { m_finished(false); }
  qint64 bufferedMs() const override { return m_full.load() ? 60000 : 0; }
  void letGo() {
    m_full = false;
    askForMore();
  }
  int pieces() const {
    QMutexLocker locker(&m_lock);
    return int(m_pieces.size());
  }

 private:
  std::function<void(bool)> m_finished;
  mutable QMutex m_lock;
  QList<qsizetype> m_pieces;
  std::atomic<bool> m_full{true};
};

class PacedSpeechOutput final : public SpeechAudioOutput {
 public:
  void play(quint64, PulseAudioSoundPlayer::PcmSound, PulseAudioSoundPlayer::StopFlag, std::function<void(bool)>) override {
    ++wholePlays;
  }
  std::shared_ptr<Stream> open(quint64, int, PulseAudioSoundPlayer::StopFlag, std::function<void(bool)> finished) override {
    stream = std::make_shared<PacedSpeechStream>(std::move(finished));
    return stream;
  }
  std::shared_ptr<PacedSpeechStream> stream;
  int wholePlays = 0;
};

}  // namespace

class SpeechSynthesizerTest : public QObject {
  Q_OBJECT

 private:
  // Speaks `text` into a buffer and waits for the finish; the samples of that utterance.
  PulseAudioSoundPlayer::PcmSound speakToBuffer(const QString& voice, int rate, const QString& text) {
    auto output = std::make_shared<BufferSpeechAudioOutput>();
    SpeechSynthesizer synthesizer(output, Scheduler::main());
    synthesizer.setVoice(voice);
    synthesizer.setRate(rate);
    QSignalSpy finished(&synthesizer, &SpeechSynthesizer::finishedSpeaking);
    const quint64 utterance = synthesizer.startSpeaking(text);
    if (!utterance || !finished.wait(5000)) return {};
    if (finished.first().at(0).toULongLong() != utterance || !finished.first().at(1).toBool()) return {};
    return output->utterances().value(0).sound;
  }

 private slots:
  void initTestCase() { QVERIFY2(SpeechSynthesizer::isLibraryAvailable(), "eSpeak NG is not installed"); }

  void listsVoicesWithTheirLanguages() {
    const QList<SpeechVoice> voices = SpeechSynthesizer::availableVoices();
    QVERIFY(voices.size() > 20);
    bool british = false;
    for (const SpeechVoice& voice : voices) {
      QVERIFY(!voice.identifier.isEmpty());
      if (voice.identifier == QLatin1String("gmw/en")) british = voice.language == QLatin1String("en-gb");
    }
    QVERIFY(british);
  }

  void defaultVoiceFollowsTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("British") << "en_GB" << "en-gb";
    QTest::newRow("American") << "en_US" << "en-us";
    QTest::newRow("German") << "de_DE" << "de";
    QTest::newRow("C falls back to English") << "C" << "en-gb";
  }
  void defaultVoiceFollowsTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    const QString voice = SpeechSynthesizer::defaultVoice(QLocale(locale));
    bool found = false;
    for (const SpeechVoice& listed : SpeechSynthesizer::availableVoices())
      if (listed.identifier == voice) found = listed.language == language;
    QVERIFY2(found, qPrintable(voice));
  }

  void naturalRateIsTheVoicesOwnEvenAfterAFastUtterance() {
    QCOMPARE(SpeechSynthesizer::naturalRate(QStringLiteral("gmw/en-US")), std::optional<int>(175));
    QVERIFY(!speakToBuffer(QStringLiteral("gmw/en-US"), 550, kFoxSentence).samples.isEmpty());
    QCOMPARE(SpeechSynthesizer::naturalRate(QStringLiteral("gmw/en-US")), std::optional<int>(175));
    QCOMPARE(SpeechSynthesizer::naturalRate(QStringLiteral("nosuch/voice")), std::nullopt);
  }

  // The same sentence as the library's own command-line tool speaks it, and twice as fast.
  void speaksAsLongAsTheCommandLineTool() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    QVERIFY2(!tool.isEmpty(), "espeak-ng is not installed");
    QTemporaryDir dir;
    const QString reference = dir.filePath(QStringLiteral("ref.wav"));
    QProcess process;
    process.start(tool, {QStringLiteral("-v"), QStringLiteral("gmw/en-US"), QStringLiteral("-s"), QStringLiteral("175"),
                         QStringLiteral("-w"), reference, kFoxSentence});
    QVERIFY(process.waitForFinished(10000));
    const double expected =
        MediaTools::ffprobe(reference).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration"))
            .toString().toDouble();
    QVERIFY(expected > 1.0);

    const PulseAudioSoundPlayer::PcmSound normal = speakToBuffer(QStringLiteral("gmw/en-US"), 175, kFoxSentence);
    QVERIFY2(std::abs(speechSeconds(normal) - expected) <= expected * 0.1,
             qPrintable(QStringLiteral("%1 s against %2 s").arg(speechSeconds(normal)).arg(expected)));
    QVERIFY2(speechRms(normal) > 500, qPrintable(QString::number(speechRms(normal))));

    const PulseAudioSoundPlayer::PcmSound fast = speakToBuffer(QStringLiteral("gmw/en-US"), 350, kFoxSentence);
    const double ratio = speechSeconds(fast) / expected;
    QVERIFY2(ratio >= 0.4 && ratio <= 0.7, qPrintable(QString::number(ratio)));
  }

  void stoppingOrStartingAgainEndsTheOldUtteranceUnfinished() {
    auto output = std::make_shared<BufferSpeechAudioOutput>();
    SpeechSynthesizer synthesizer(output, Scheduler::main());
    QSignalSpy finished(&synthesizer, &SpeechSynthesizer::finishedSpeaking);
    // Long enough (about two minutes of speech) that neither utterance can finish synthesising
    // before the next call reaches it, however slowly this thread runs.
    const QString longText = QStringList(40, kFoxSentence).join(u' ');
    const quint64 first = synthesizer.startSpeaking(longText);
    const quint64 second = synthesizer.startSpeaking(longText);
    QVERIFY(first && second && first != second);
    synthesizer.stopSpeaking();
    QTRY_COMPARE(finished.size(), 2);
    for (const QList<QVariant>& call : finished) QVERIFY(!call.at(1).toBool());
    QCOMPARE(synthesizer.startSpeaking(QStringLiteral(" \n\t ")), quint64(0));
  }

  // A long text is made a sentence at a time and handed on as it is made, only as far ahead of
  // the listener as the output asks for; meanwhile the speech thread answers other questions.
  void aLongTextStreamsSentenceBySentence() {
    auto output = std::make_shared<PacedSpeechOutput>();
    SpeechSynthesizer synthesizer(output, Scheduler::main());
    synthesizer.setVoice(QStringLiteral("gmw/en-US"));
    QSignalSpy finished(&synthesizer, &SpeechSynthesizer::finishedSpeaking);
    const QString text = QStringList(200, kFoxSentence).join(u' ');  // about 1,800 words
    const quint64 utterance = synthesizer.startSpeaking(text);
    QVERIFY(utterance);
    QTRY_VERIFY(output->stream && output->stream->pieces() >= 1);
    QTest::qWait(300);
    QCOMPARE(output->stream->pieces(), 1);  // the output is full: nothing more is made
    QVERIFY(SpeechSynthesizer::availableVoices().size() > 20);
    QCOMPARE(SpeechSynthesizer::naturalRate(QStringLiteral("gmw/de")), std::optional<int>(175));

    output->stream->letGo();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
    QCOMPARE(finished.first().at(0).toULongLong(), utterance);
    QVERIFY(finished.first().at(1).toBool());
    QCOMPARE(output->stream->pieces(), 200);  // one per sentence
    QCOMPARE(output->wholePlays, 0);
  }

  void plainTextIsNeverReadAsMarkup() {
    // Markup would be silent; as text its characters are spoken.
    const auto sound = speakToBuffer(QStringLiteral("gmw/en-US"), 175, QStringLiteral("<speak><break time=\"1s\"/></speak>"));
    QVERIFY(speechSeconds(sound) > 0.5);
  }
};

QUILLORA_TEST_MAIN(SpeechSynthesizerTest)
#include "test_speech_synthesizer.moc"
