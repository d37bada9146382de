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
#include <algorithm>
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

  // The microphone runs first; the recording begins once it delivers (its warm-up is over), and
  // that instant is time zero of the file. At the stop the sound captured up to then is awaited:
  // a source may hand its buffers over well after it captured them.
  SerialQueue micQ(QStringLiteral("mc.appcore.audio"));
  std::mutex micMutex;
  std::condition_variable micProgress;
  bool delivered = false;
  MediaTime newestEnd = MediaTime::invalid();
  std::shared_ptr<AppCoreAudioOnlyPipeline> pipeline;
  std::optional<QString> device;
  if (parser.isSet(QStringLiteral("mic"))) device = parser.value(QStringLiteral("mic"));
  auto mic = MCMicCapture::make(
      &micQ, device,
      [&](const AudioSampleBuffer& buffer) {
        std::shared_ptr<AppCoreAudioOnlyPipeline> target;
        {
          std::lock_guard lock(micMutex);
          delivered = true;
          newestEnd = buffer.presentationTime() + buffer.timingEntries().front().duration;
          target = pipeline;
        }
        micProgress.notify_all();
        if (target) target->appendMicrophoneSample(buffer);
      },
      options.audioSampleRate);
  if (!mic) {
    std::fprintf(stderr, "appcore-audio-only: %s\n", qPrintable(mic.failure().description()));
    return 1;
  }
  mic.value()->start();
  {
    std::unique_lock lock(micMutex);
    if (!micProgress.wait_for(lock, std::chrono::seconds(5), [&] { return delivered; })) {
      std::fprintf(stderr, "appcore-audio-only: the microphone delivered nothing\n");
      return 1;
    }
  }
  // Time zero comes after everything of the first delivery: a source that hands its sound over
  // in large blocks stamps the first block as if it had just been captured.
  micQ.waitForIdle(2000);
  MediaTime anchor = MediaTime::hostNow();
  {
    std::lock_guard lock(micMutex);
    if (newestEnd.isValid() && newestEnd > anchor) anchor = newestEnd;
  }
  auto made = AppCoreAudioOnlyPipeline::make(options, anchor, nullptr);
  if (!made) {
    std::fprintf(stderr, "appcore-audio-only: %s\n", qPrintable(made.failure().description()));
    mic.value()->stop();
    return 1;
  }
  made.value()->start();
  {
    std::lock_guard lock(micMutex);
    pipeline = made.value();
  }
  // The pause and the end fall on instants planned from time zero, not on whenever this thread
  // wakes up: sound is placed by its capture time, so a late wake-up on a busy machine changes
  // nothing in the file.
  const auto at = [&anchor](double s) { return anchor + MediaTime::fromSeconds(s, MediaTime::kHostTimescale); };
  const auto sleepUntil = [](MediaTime when) {
    const double left = (when - MediaTime::hostNow()).seconds();
    if (left > 0) QThread::usleep(static_cast<unsigned long>(left * 1e6));
  };
  const double half = (seconds - pause) / 2;
  if (pause > 0) {
    sleepUntil(at(half));
    pipeline->pauseTimeline().pause(at(half));
    sleepUntil(at(half + pause));
    pipeline->pauseTimeline().resume(at(half + pause));
  }
  const MediaTime end = at(seconds);
  sleepUntil(end);
  pipeline->setEndHostTime(end);
  {
    std::unique_lock lock(micMutex);
    if (!micProgress.wait_for(lock, std::chrono::seconds(5), [&] { return newestEnd.isValid() && newestEnd >= end; }))
      std::fprintf(stderr, "appcore-audio-only: the last sound did not arrive in time\n");
  }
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
