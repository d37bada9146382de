#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/speech/speech_audio_output.h"
#include "platform/speech/speech_synthesizer.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "fixtures/fixed_voice_source.h"
#include "tools/speech/toolkit_screen_reader_presenter.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// An output that finishes an utterance only when the test says so.
class HeldSpeechOutput final : public SpeechAudioOutput {
 public:
  void play(quint64 utterance, PulseAudioSoundPlayer::PcmSound sound, PulseAudioSoundPlayer::StopFlag,
            std::function<void(bool)> finished) override {
    QMutexLocker locker(&lock);
    held.append({utterance, std::move(finished)});
    sampleCounts.append(sound.samples.size());
  }
  // Finishes the utterance started `index`-th, as if it had played to its end.
  void finish(int index) {
    std::function<void(bool)> done;
    {
      QMutexLocker locker(&lock);
      done = held.value(index).second;
    }
    if (done) done(true);
  }
  int count() {
    QMutexLocker locker(&lock);
    return int(held.size());
  }
  QMutex lock;
  QList<std::pair<quint64, std::function<void(bool)>>> held;
  QList<qsizetype> sampleCounts;
};

struct PresenterRig {
  TestScheduler scheduler;
  NotificationCenter center;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  std::unique_ptr<AppSettings> settings;
  std::shared_ptr<HeldSpeechOutput> output = std::make_shared<HeldSpeechOutput>();
  std::unique_ptr<SpeechSynthesizer> synthesizer;
  std::unique_ptr<ToolkitHostedMediaLifecycle> lifecycle;
  std::unique_ptr<ToolkitScreenReaderPresenter> presenter;
  int beeps = 0;
  std::optional<QString> selection;
  QList<QUrl> opened;
  bool browserOpens = true;

  explicit PresenterRig(const ScreenReaderVoiceSource& voices, const QString& storedVoice = {}) {
    if (!storedVoice.isEmpty()) defaults->set(QStringLiteral("ScreenReaderVoiceIdentifier"), storedVoice);
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    synthesizer = std::make_unique<SpeechSynthesizer>(output, Scheduler::main());
    lifecycle = std::make_unique<ToolkitHostedMediaLifecycle>(scheduler, [] {});
    ToolkitScreenReaderPresenter::Desktop desktop;
    desktop.beep = [this] { ++beeps; };
    desktop.readSelection = [this](std::function<void(std::optional<QString>)> done) { done(selection); };
    desktop.openUrl = [this](const QUrl& url) {
      opened << url;
      return browserOpens;
    };
    presenter = std::make_unique<ToolkitScreenReaderPresenter>(*lifecycle, *settings, *synthesizer, voices, desktop);
  }
};

}  // namespace

class ToolkitScreenReaderPresenterTest : public QObject {
  Q_OBJECT

 private slots:
  void speakingRateScalesTheVoicesOwnRate_data() {
    QTest::addColumn<int>("natural");  // -1: the rate could not be read
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<int>("expected");
    QTest::newRow("slow, clamped up") << 100 << 0.5 << 60;
    QTest::newRow("fast, clamped down") << 300 << 2.0 << 550;
    QTest::newRow("80 is the least base") << 70 << 1.0 << 80;
    QTest::newRow("half again") << 180 << 1.5 << 270;
    QTest::newRow("unreadable rate") << -1 << 1.0 << 200;
  }
  void speakingRateScalesTheVoicesOwnRate() {
    QFETCH(int, natural);
    QFETCH(double, multiplier);
    QFETCH(int, expected);
    QCOMPARE(ToolkitScreenReaderPresenter::speakingRate(natural < 0 ? std::nullopt : std::optional<int>(natural), multiplier),
             expected);
  }

  void aStockVoiceSpeaksAtItsNaturalRate() {
    PresenterRig rig(ScreenReaderVoiceSource::installed(), QStringLiteral("gmw/en-US"));
    rig.settings->setScreenReaderRateMultiplier(1.0);
    rig.presenter->applyVoiceSettings();
    QCOMPARE(rig.synthesizer->voice(), QStringLiteral("gmw/en-US"));
    QCOMPARE(rig.synthesizer->rate(), 175);
  }

  void refreshingReplacesAVoiceThatIsGone() {
    FixedVoiceSource source;
    source.list = {FixedVoiceSource::voice("de", "Deutsch", "de"), FixedVoiceSource::voice("us", "American", "en-us")};
    source.rates = {{"de", 100}, {"us", 180}};
    PresenterRig rig(source, QStringLiteral("nosuch"));
    QCOMPARE(rig.settings->screenReaderVoiceIdentifier(), QStringLiteral("us"));
    QCOMPARE(rig.synthesizer->voice(), QStringLiteral("us"));
    rig.presenter->refreshVoices();
    QCOMPARE(rig.settings->screenReaderVoiceIdentifier(), QStringLiteral("us"));  // listed: kept

    // Uninstalled since: the first listed voice speaks until the next refresh stores the default.
    source.list.removeLast();
    rig.presenter->applyVoiceSettings();
    QCOMPARE(rig.synthesizer->voice(), QStringLiteral("de"));
    QCOMPARE(rig.synthesizer->rate(), 100);
    QCOMPARE(rig.settings->screenReaderVoiceIdentifier(), QStringLiteral("us"));
    rig.presenter->refreshVoices();
    QCOMPARE(rig.settings->screenReaderVoiceIdentifier(), QStringLiteral("de"));

    // No voices at all: the setting stays.
    source.list.clear();
    rig.presenter->refreshVoices();
    QVERIFY(rig.presenter->availableVoices().isEmpty());
    QCOMPARE(rig.settings->screenReaderVoiceIdentifier(), QStringLiteral("de"));
  }

  void blankTextOnlyRingsTheBell() {
    PresenterRig rig(ScreenReaderVoiceSource::installed());
    rig.presenter->speak(QStringLiteral("  \n\t \n "));
    QCOMPARE(rig.beeps, 1);
    QVERIFY(!rig.presenter->isSpeaking());
    QTest::qWait(50);
    QCOMPARE(rig.output->count(), 0);
  }

  // A replaced utterance finishes after the new one started; it must not end the new one.
  void playDuringSpeechLeavesOneVoiceSpeakingToItsEnd() {
    PresenterRig rig(ScreenReaderVoiceSource::installed());
    rig.presenter->speak(QStringLiteral("The first sentence."));
    QVERIFY(rig.presenter->isSpeaking());
    QTRY_COMPARE(rig.output->count(), 1);
    rig.presenter->speak(QStringLiteral("The second sentence."));
    QTRY_COMPARE(rig.output->count(), 2);
    rig.output->finish(0);
    QTest::qWait(50);
    QVERIFY(rig.presenter->isSpeaking());
    rig.output->finish(1);
    QTRY_VERIFY(!rig.presenter->isSpeaking());
    QCOMPARE(rig.beeps, 0);
  }

  void theSelectionIsSpokenAndAnEmptyOneRingsOnce() {
    PresenterRig rig(ScreenReaderVoiceSource::installed());
    rig.selection = QStringLiteral("   ");
    rig.presenter->speakSelection();
    QCOMPARE(rig.beeps, 1);
    QVERIFY(!rig.presenter->isSpeaking());
    rig.selection.reset();
    rig.presenter->speakSelection();
    QCOMPARE(rig.beeps, 2);
    rig.selection = QStringLiteral("\n Selected words. \n");
    rig.presenter->speakSelection();
    QVERIFY(rig.presenter->isSpeaking());
    QTRY_COMPARE(rig.output->count(), 1);
    QCOMPARE(rig.beeps, 2);
  }

  // Another tool window opening, or a tracked one closing, silences the reader on a later turn.
  void theMediaLifecycleStopsItOnALaterTurnWhileItExists() {
    PresenterRig rig(ScreenReaderVoiceSource::installed());
    rig.presenter->speak(QStringLiteral("Something long enough to be stopped."));
    QVERIFY(rig.presenter->isSpeaking());
    rig.lifecycle->stopAll();
    QVERIFY(rig.presenter->isSpeaking());  // not inside the stop itself
    QTRY_VERIFY(!rig.presenter->isSpeaking());
    rig.presenter.reset();
    rig.lifecycle->stopAll();  // its handler stays registered and finds it gone
    QCoreApplication::processEvents();
  }

  void moreVoicesOpensTheHelpPage() {
    PresenterRig rig(ScreenReaderVoiceSource::installed());
    rig.presenter->openSpokenContentSettings();
    QCOMPARE(rig.opened.size(), 1);
    QFile page(rig.opened.first().toLocalFile());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    QVERIFY(html.contains("eSpeak NG") && html.contains("MBROLA"));
    QCOMPARE(rig.presenter->moreVoicesProblem(), QString());
  }

  // A page nothing could open is said, with where it is; the next one that opens clears it.
  void aHelpPageNothingOpensIsSaid() {
    PresenterRig rig(ScreenReaderVoiceSource::installed());
    QSignalSpy said(rig.presenter.get(), &ToolkitScreenReaderPresenter::moreVoicesProblemChanged);
    rig.browserOpens = false;
    rig.presenter->openSpokenContentSettings();
    QCOMPARE(rig.opened.size(), 1);
    QCOMPARE(rig.presenter->moreVoicesProblem(),
             QStringLiteral("No web browser could open the voices help page. It is at %1.")
                 .arg(QDir::toNativeSeparators(rig.opened.first().toLocalFile())));
    QCOMPARE(said.size(), 1);
    rig.browserOpens = true;
    rig.presenter->openSpokenContentSettings();
    QCOMPARE(rig.presenter->moreVoicesProblem(), QString());
    QCOMPARE(said.size(), 2);
  }
};

QUILLORA_TEST_MAIN(ToolkitScreenReaderPresenterTest)
#include "test_toolkit_screen_reader_presenter.moc"
