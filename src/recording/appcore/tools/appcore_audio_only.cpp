// appcore-audio-only: an audio-only recording of a microphone through the audio-only pipeline
// (writer bundle, waveform accumulator, pause timeline, processing step), with one pause in the
// middle. Tests drive it; it is not installed.
//
//   appcore-audio-only --folder DIR [--name OVERRIDE] [--mic SOURCE] [--seconds 3] [--pause 1]
//
// Prints the file written on standard output; exit status 1 when no file was written.
#include "platform/foundation/scheduler.h"
#include "recording/appcore/app_core_audio_only_pipeline.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <mutex>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({QStringLiteral("folder"), QStringLiteral("Output folder."), QStringLiteral("dir")});
  parser.addOption({QStringLiteral("name"), QStringLiteral("Output-name override."), QStringLiteral("text")});
  parser.addOption({QStringLiteral("mic"), QStringLiteral("Microphone source (default: the default source)."),
                    QStringLiteral("source")});
  parser.addOption({QStringLiteral("seconds"), QStringLiteral("Wall-clock length."), QStringLiteral("s"), QStringLiteral("3")});
  parser.addOption({QStringLiteral("pause"), QStringLiteral("Seconds paused in the middle."), QStringLiteral("s"),
                    QStringLiteral("0")});
  parser.process(app);
  if (!parser.isSet(QStringLiteral("folder"))) {
    std::fprintf(stderr, "appcore-audio-only: --folder is required\n");
    return 2;
  }
  const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
  const double pause = std::clamp(parser.value(QStringLiteral("pause")).toDouble(), 0.0, seconds);

  MobilityCoreOptions options;
  options.audioOnly = true;
  options.outputDirectory = QUrl::fromLocalFile(parser.value(QStringLiteral("folder")));
  if (parser.isSet(QStringLiteral("name"))) options.recordingOutputFileNameSegmentOverride = parser.value(QStringLiteral("name"));

  const MediaTime anchor = MediaTime::hostNow();
  auto made = AppCoreAudioOnlyPipeline::make(options, anchor, nullptr);
  if (!made) {
    std::fprintf(stderr, "appcore-audio-only: %s\n", qPrintable(made.failure().description()));
    return 1;
  }
  std::shared_ptr<AppCoreAudioOnlyPipeline> pipeline = made.value();
  pipeline->start();

  SerialQueue micQ(QStringLiteral("mc.appcore.audio"));
  std::optional<QString> device;
  if (parser.isSet(QStringLiteral("mic"))) device = parser.value(QStringLiteral("mic"));
  auto mic = MCMicCapture::make(
      &micQ, device, [pipeline](const AudioSampleBuffer& buffer) { pipeline->appendMicrophoneSample(buffer); },
      options.audioSampleRate);
  if (!mic) {
    std::fprintf(stderr, "appcore-audio-only: %s\n", qPrintable(mic.failure().description()));
    return 1;
  }
  mic.value()->start();
  const auto sleepSeconds = [](double s) { QThread::usleep(static_cast<unsigned long>(std::max(0.0, s) * 1e6)); };
  sleepSeconds((seconds - pause) / 2);
  if (pause > 0) {
    pipeline->pauseTimeline().pause(MediaTime::hostNow());
    if (pipeline->micAudioFeeder()) pipeline->micAudioFeeder()->clearPending();
    sleepSeconds(pause);
    pipeline->pauseTimeline().resume(MediaTime::hostNow());
  }
  sleepSeconds((seconds - pause) / 2);
  mic.value()->stop();

  std::mutex mutex;
  std::condition_variable cv;
  std::optional<bool> written;
  pipeline->finish([&](bool ok) {
    std::lock_guard lock(mutex);
    written = ok;
    cv.notify_all();
  });
  std::unique_lock lock(mutex);
  if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return written.has_value(); })) {
    std::fprintf(stderr, "appcore-audio-only: finishing timed out\n");
    return 1;
  }
  std::printf("%s\nbuffers=%lld\n", qPrintable(pipeline->outputURL().toLocalFile()),
              static_cast<long long>(pipeline->buffersIn()));
  return *written ? 0 : 1;
}
