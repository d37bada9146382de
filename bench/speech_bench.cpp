// Text to Speech under a long text, for bench/speech.
//
//   quillora_bench_speech --play WORDS        prints "play <CLOCK_MONOTONIC ns>" and speaks WORDS
//                                             words through the sound server (the script hears the
//                                             first sound on the sink's monitor)
//   quillora_bench_speech --changes SECONDS   speaks 6,000 words and changes the speed (and every
//                                             third time the voice) every 250 ms, as the reader's
//                                             window does; prints the longest stall of the
//                                             interface thread and the longest change
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/speech/speech_audio_output.h"
#include "platform/speech/speech_synthesizer.h"
#include "settings/store/app_settings.h"
#include "tools/speech/toolkit_screen_reader_presenter.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

QString longText(int words) {
  static const char* const sentences[] = {
      "The quick brown fox jumps over the lazy dog while the evening light fades over the hills.",
      "Nobody expected the small library to hold so many letters from the old harbour town.",
      "She wrote every morning, before the market opened, and kept the pages in a green box.",
      "When the rain finally stopped, the children ran outside to count the snails on the path."};
  QStringList text;
  int count = 0;
  for (int i = 0; count < words; ++i) {
    const QString sentence = QString::fromLatin1(sentences[i % 4]);
    text << sentence;
    count += int(sentence.count(QLatin1Char(' ')) + 1);
  }
  return text.join(QLatin1Char(' '));
}

qint64 monotonicNs() {
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int play(int words) {
  const QString text = longText(words);
  SpeechSynthesizer synthesizer(std::make_shared<PulseSpeechAudioOutput>(), Scheduler::main());
  synthesizer.setVoice(SpeechSynthesizer::defaultVoice());
  SpeechSynthesizer::naturalRate(synthesizer.voice());  // what the window has asked before Play
  std::printf("play %lld\n", static_cast<long long>(monotonicNs()));
  std::fflush(stdout);
  synthesizer.startSpeaking(text);
  QTimer::singleShot(4000, qApp, &QCoreApplication::quit);
  QApplication::exec();
  synthesizer.stopSpeaking();
  return 0;
}

int changes(int seconds) {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  SpeechSynthesizer synthesizer(std::make_shared<PulseSpeechAudioOutput>(), Scheduler::main());
  ToolkitHostedMediaLifecycle lifecycle(Scheduler::main(), [] {});
  ToolkitScreenReaderPresenter::Desktop desktop;
  desktop.beep = [] {};
  desktop.readSelection = [](std::function<void(std::optional<QString>)> done) { done(std::nullopt); };
  desktop.openUrl = [](const QUrl&) { return true; };
  ToolkitScreenReaderPresenter presenter(lifecycle, settings, synthesizer, ScreenReaderVoiceSource::installed(), desktop);
  const QList<ScreenReaderVoiceOption> voices = presenter.availableVoices();

  // The interface thread's heartbeat: the longest gap between two 5 ms ticks is its longest stall.
  QElapsedTimer beat;
  qint64 longestStall = 0;
  QTimer heart;
  heart.setTimerType(Qt::PreciseTimer);
  QObject::connect(&heart, &QTimer::timeout, [&] {
    if (beat.isValid()) longestStall = std::max(longestStall, beat.elapsed());
    beat.start();
  });
  heart.start(5);

  presenter.speak(longText(6000));
  int round = 0;
  qint64 longestChange = 0;
  QTimer change;
  QObject::connect(&change, &QTimer::timeout, [&] {
    QElapsedTimer took;
    took.start();
    // What the window does on a change of the speed menu or the voice menu.
    settings.setScreenReaderRateMultiplier(round % 2 ? 1.5 : 0.75);
    if (round % 3 == 2 && !voices.isEmpty()) settings.setScreenReaderVoiceIdentifier(voices.value(round % voices.size()).id);
    presenter.applyVoiceSettings();
    longestChange = std::max(longestChange, took.elapsed());
    ++round;
  });
  change.start(250);
  QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
  QApplication::exec();
  presenter.stop();
  std::printf("changes %d longest-stall-ms %lld longest-change-ms %lld speaking %d\n", round,
              static_cast<long long>(longestStall), static_cast<long long>(longestChange), presenter.isSpeaking() ? 1 : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--play") == 0) return play(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--changes") == 0) return changes(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: %s --play WORDS | --changes SECONDS\n", argv[0]);
  return 2;
}
