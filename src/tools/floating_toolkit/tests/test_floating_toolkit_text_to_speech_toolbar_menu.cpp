#include "platform/testing/test_registry.h"

#include "platform/foundation/scheduler.h"
#include "platform/speech/speech_audio_output.h"
#include "platform/speech/speech_synthesizer.h"
#include "fixtures/toolkit_fixture.h"
#include "tools/speech/tests/fixtures/fixed_voice_source.h"
#include "tools/speech/toolkit_screen_reader_presenter.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"
#include "tools/floating_toolkit/views/floating_toolkit_text_to_speech_toolbar_menu.h"

#include <QMenu>
#include <QTest>

namespace {

// An output that keeps speaking until it is stopped.
class EndlessSpeechOutput final : public SpeechAudioOutput {
 public:
  void play(quint64, PulseAudioSoundPlayer::PcmSound, PulseAudioSoundPlayer::StopFlag,
            std::function<void(bool)> finished) override {
    pending = std::move(finished);
    ++played;
  }
  std::function<void(bool)> pending;
  int played = 0;
};

QStringList readerMenuTitles(const QMenu* menu) {
  QStringList titles;
  for (QAction* action : menu->actions()) titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
  return titles;
}

}  // namespace

class FloatingToolkitTextToSpeechToolbarMenuTest : public QObject {
  Q_OBJECT
 private slots:
  void speakingTurnsTheIconGreenAndOffersStop() {
    if (!SpeechSynthesizer::isLibraryAvailable()) QSKIP("eSpeak NG is not installed");
    ToolkitFixture f;
    FixedVoiceSource voices;
    voices.list = SpeechSynthesizer::availableVoices();
    auto output = std::make_shared<EndlessSpeechOutput>();
    SpeechSynthesizer synthesizer(output, Scheduler::main());
    ToolkitHostedMediaLifecycle lifecycle(f.scheduler, [] {});
    std::optional<QString> selection = QStringLiteral("hello");
    int beeps = 0;
    ToolkitScreenReaderPresenter::Desktop desktop;
    desktop.beep = [&beeps] { ++beeps; };
    desktop.readSelection = [&selection](std::function<void(std::optional<QString>)> done) { done(selection); };
    desktop.openUrl = [](const QUrl&) { return true; };
    ToolkitScreenReaderPresenter presenter(lifecycle, f.settings, synthesizer, voices, desktop);
    FloatingToolkitTextToSpeechToolbarMenu menu(presenter, f.doors, f.scheduler);
    QCOMPARE(menu.accessibleName(), QStringLiteral("Text to Speech options"));
    QCOMPARE(readerMenuTitles(menu.itemsMenu()), (QStringList{"Open Text to Speech…", "Speak Selection"}));
    // Each item with its symbol.
    for (QAction* action : menu.itemsMenu()->actions()) QVERIFY2(!action->icon().pixmap(16).isNull(), qPrintable(action->text()));
    QVERIFY(!menu.symbolColor().isValid());

    menu.itemsMenu()->actions().at(1)->trigger();
    f.scheduler.runPending();
    QTRY_VERIFY(presenter.isSpeaking());
    QCOMPARE(beeps, 0);
    QVERIFY(menu.symbolColor().isValid());  // green, as the colour-vision mode draws it
    QCOMPARE(readerMenuTitles(menu.itemsMenu()),
             (QStringList{"Open Text to Speech…", "Speak Selection", "—", "Stop Speaking"}));
    QVERIFY(!menu.itemsMenu()->actions().at(3)->icon().pixmap(16).isNull());

    menu.itemsMenu()->actions().at(3)->trigger();
    f.scheduler.runPending();
    QVERIFY(!presenter.isSpeaking());
    QVERIFY(!menu.symbolColor().isValid());
    QCOMPARE(readerMenuTitles(menu.itemsMenu()).size(), 2);

    // Nothing selected: a beep and no speech.
    selection.reset();
    menu.itemsMenu()->actions().at(1)->trigger();
    f.scheduler.runPending();
    QCOMPARE(beeps, 1);
    QVERIFY(!presenter.isSpeaking());

    menu.itemsMenu()->actions().at(0)->trigger();
    f.scheduler.runPending();
    QCOMPARE(f.calls, QStringList{"showTextToSpeechWindow"});
  }
};

QUILLORA_TEST_MAIN(FloatingToolkitTextToSpeechToolbarMenuTest)
#include "test_floating_toolkit_text_to_speech_toolbar_menu.moc"
