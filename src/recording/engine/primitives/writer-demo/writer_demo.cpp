// quillora-writer-demo: records synthetic frames, with the microphone and optionally system
// audio, through the same writer bundle, pause timeline, feeders and microphone capture the
// engines use. Tests and benchmarks drive it; it is not installed.
//
//   quillora-writer-demo --output FILE [--width 1280] [--height 720] [--fps 30] [--seconds 3]
//                        [--container mp4|mov] [--codec h264|hevc] [--mic SOURCE|--no-mic]
//                        [--system-audio SOURCE] [--unpaced]
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/pulse_audio_capture.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// A horizontal gradient with a bar that moves 16 pixels a frame: cheap to paint, and never
// the same two frames in a row.
void paintFrame(PixelBuffer& pixels, int index) {
  const int w = pixels.width();
  const int h = pixels.height();
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int x = 0; x < w; ++x) {
    row[size_t(x) * 4 + 0] = uint8_t((x * 255) / std::max(1, w));
    row[size_t(x) * 4 + 1] = uint8_t(index * 3);
    row[size_t(x) * 4 + 2] = 64;
    row[size_t(x) * 4 + 3] = 255;
  }
  const int bar = (index * 16) % std::max(1, w);
  const int barWidth = std::min(64, w - bar);
  for (int x = bar; x < bar + barWidth; ++x) std::memset(row.data() + size_t(x) * 4, 255, 4);
  for (int y = 0; y < h; ++y) std::memcpy(pixels.data() + size_t(y) * pixels.bytesPerRow(), row.data(), row.size());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({QStringLiteral("output"), QStringLiteral("Movie file to write."), QStringLiteral("file")});
  parser.addOption({QStringLiteral("width"), QStringLiteral("Width."), QStringLiteral("px"), QStringLiteral("1280")});
  parser.addOption({QStringLiteral("height"), QStringLiteral("Height."), QStringLiteral("px"), QStringLiteral("720")});
  parser.addOption({QStringLiteral("fps"), QStringLiteral("Frame rate."), QStringLiteral("n"), QStringLiteral("30")});
  parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length."), QStringLiteral("s"), QStringLiteral("3")});
  parser.addOption({QStringLiteral("container"), QStringLiteral("mp4 or mov."), QStringLiteral("c"), QStringLiteral("mp4")});
  parser.addOption({QStringLiteral("codec"), QStringLiteral("h264 or hevc."), QStringLiteral("c"), QStringLiteral("h264")});
  parser.addOption({QStringLiteral("mic"), QStringLiteral("Microphone source (default: the default source)."), QStringLiteral("source")});
  parser.addOption({QStringLiteral("no-mic"), QStringLiteral("Record no microphone.")});
  parser.addOption({QStringLiteral("system-audio"), QStringLiteral("Monitor source for system audio."), QStringLiteral("source")});
  parser.addOption({QStringLiteral("unpaced"), QStringLiteral("Feed frames as fast as the writer takes them (no audio).")});
  parser.process(app);
  if (!parser.isSet(QStringLiteral("output"))) {
    std::fprintf(stderr, "writer-demo: --output is required\n");
    return 2;
  }
  const int width = parser.value(QStringLiteral("width")).toInt();
  const int height = parser.value(QStringLiteral("height")).toInt();
  const int fps = parser.value(QStringLiteral("fps")).toInt();
  const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
  const bool unpaced = parser.isSet(QStringLiteral("unpaced"));
  const bool withMic = !parser.isSet(QStringLiteral("no-mic")) && !unpaced;
  const QString systemSource = unpaced ? QString() : parser.value(QStringLiteral("system-audio"));
  const bool withSystem = !systemSource.isEmpty();

  SerialQueue videoQ(QStringLiteral("writer-demo.video"));
  SerialQueue audioQ(QStringLiteral("writer-demo.audio"));

  auto made = makeWriterBundle(QUrl::fromLocalFile(parser.value(QStringLiteral("output"))),
                               parser.value(QStringLiteral("container")) == QLatin1String("mp4"), width, height, fps,
                               parser.value(QStringLiteral("codec")) == QLatin1String("hevc") ? VideoCodec::hevc : VideoCodec::h264,
                               48000.0, 3, 256000, withMic || withSystem, withMic && withSystem, std::nullopt);
  if (!made) {
    std::fprintf(stderr, "writer-demo: %s\n", qPrintable(made.failure().description()));
    return 1;
  }
  std::shared_ptr<MCWriterBundle> bundle = made.value();
  std::printf("%s\n", qPrintable(bundle->url.toLocalFile()));
  std::fflush(stdout);

  MCPauseTimeline timeline;
  // Fed as fast as the writer takes frames, the movie's time runs ahead of any encoder: nothing
  // is live, so nothing may be let go for lagging.
  if (unpaced) bundle->videoInput->dropsPicturesPastLagBound = false;
  bundle->startIfNeeded();
  if (bundle->writer->status() != MovieWriter::Status::writing) {
    std::fprintf(stderr, "writer-demo: %s\n", qPrintable(bundle->writer->errorText()));
    return 1;
  }
  // A sound source's first moments are stamped from a latency reading that is still settling:
  // its buffers may overlap a little, and the overlaps the writer lets through (it keeps samples
  // within 50 ms of their stamps together) would stay in the track as that much delay. The engines
  // open their sources before their first picture; so does this tool: the movie begins once the
  // sources have settled, and what they caught before then is left out.
  const int64_t leadNs = (withMic || withSystem) ? 750'000'000LL : 0;
  const MediaTime anchor = MediaTime::hostNow() + MediaTime(leadNs, MediaTime::kHostTimescale);

  std::shared_ptr<MCAudioFeeder> systemFeeder;
  std::shared_ptr<MCAudioFeeder> micFeeder;
  if (withSystem) systemFeeder = MCAudioFeeder::make(bundle->audioInput, &audioQ);
  if (withMic) micFeeder = MCAudioFeeder::make(withSystem ? bundle->micAudioInput : bundle->audioInput, &audioQ);
  for (auto& feeder : {systemFeeder, micFeeder})
    if (feeder) feeder->start();

  // Sound captured before the first frame or after the last one is not part of the recording.
  // Retiming puts anything earlier than the first frame at zero, so sound from before it (the
  // source's latency reaches back past the anchor) would be written there whole and push every
  // later sample that much after its picture.
  const int frames = int(seconds * fps + 0.5);
  const int64_t frameNs = 1000000000LL / fps;
  const MediaTime hostEnd = anchor + MediaTime(frames * frameNs, MediaTime::kHostTimescale);
  auto retimeInto = [&timeline, anchor, hostEnd](const std::shared_ptr<MCAudioFeeder>& feeder) {
    return [&timeline, anchor, hostEnd, feeder](const AudioSampleBuffer& buffer) {
      if (timeline.isPaused()) return;
      std::optional<AudioSampleBuffer> kept = mcSoundCapturedFrom(buffer, anchor);
      if (kept) kept = mcSoundCapturedBefore(*kept, hostEnd);
      if (!kept) return;
      feeder->enqueue(retimedSampleBuffer(*kept, anchor, timeline.totalPausedHost()));
    };
  };

  std::shared_ptr<MCMicCapture> mic;
  if (withMic) {
    std::optional<QString> device;
    if (parser.isSet(QStringLiteral("mic"))) device = parser.value(QStringLiteral("mic"));
    auto created = MCMicCapture::make(&audioQ, device, retimeInto(micFeeder), 48000.0);
    if (!created) {
      std::fprintf(stderr, "writer-demo: %s\n", qPrintable(created.failure().description()));
      return 1;
    }
    mic = created.value();
    mic->start();
  }
  std::unique_ptr<PulseAudioCapture> system;
  if (withSystem) {
    auto deliver = retimeInto(systemFeeder);
    PulseAudioCapture::Callbacks callbacks;
    callbacks.onBuffer = [&audioQ, deliver](const AudioSampleBuffer& buffer) { audioQ.async([deliver, buffer] { deliver(buffer); }); };
    system = std::make_unique<PulseAudioCapture>(48000.0, std::move(callbacks));
    QString error;
    if (!system->connect(&error) || !system->startStream(systemSource, &error)) {
      std::fprintf(stderr, "writer-demo: system audio: %s\n", qPrintable(error));
      return 1;
    }
  }

  for (int i = 0; i < frames; ++i) {
    const MediaTime stamp = anchor + MediaTime(i * frameNs, MediaTime::kHostTimescale);
    if (!unpaced) {
      const int64_t wait = (stamp - MediaTime::hostNow()).convertScale(1000000).value();
      if (wait > 0) QThread::usleep(static_cast<unsigned long>(wait));
    }
    PixelBuffer pixels;
    for (int tries = 0; pixels.isNull() && tries < 5000; ++tries) {
      pixels = bundle->videoAdaptor->pixelBufferPool().create();
      if (pixels.isNull()) QThread::usleep(1000);
    }
    paintFrame(pixels, i);
    VideoSampleBuffer sample{pixels, {SampleTiming{MediaTime(1, fps), stamp, MediaTime()}}};
    const VideoSampleBuffer timed = retimedSampleBuffer(sample, anchor, timeline.totalPausedHost());
    bool appended = false;
    for (int tries = 0; !appended && tries < 5000; ++tries) {
      appended = bundle->videoAdaptor->appendPixelBuffer(timed.pixels, timed.presentationTime());
      if (!appended) QThread::usleep(1000);
    }
    if (!appended) std::fprintf(stderr, "writer-demo: frame %d dropped\n", i);
  }

  // The sound server hands its sound over a latency late (a virtual source in blocks of up to
  // seconds): what was captured up to the last frame's end is waited for, as the engines do at
  // their stop, or the movie's sound ends that much before its picture.
  while (!unpaced && MediaTime::hostNow() < hostEnd) QThread::usleep(1000);
  if (mic) mic->drainUntil(hostEnd);
  if (system && !system->waitUntilDelivered(hostEnd.convertScale(MediaTime::kHostTimescale).value()))
    std::fprintf(stderr, "writer-demo: the system audio did not deliver up to the end within its latency\n");
  if (mic) mic->stop();
  if (system) system->stopStream();
  audioQ.sync([&] {
    for (auto& feeder : {systemFeeder, micFeeder})
      if (feeder) feeder->drainPending();
  });
  bundle->markInputsFinished();
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false;
  bundle->finishAsync([&] {
    std::lock_guard lock(mutex);
    finished = true;
    cv.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    if (!cv.wait_for(lock, std::chrono::seconds(120), [&] { return finished; })) {
      std::fprintf(stderr, "writer-demo: finishing timed out\n");
      return 1;
    }
  }
  std::fprintf(stderr, "writer-demo: finish took %.3f s\n", bundle->writer->lastFinishSeconds());
  if (bundle->writer->status() != MovieWriter::Status::completed) {
    std::fprintf(stderr, "writer-demo: %s\n", qPrintable(bundle->writer->errorText()));
    return 1;
  }
  return 0;
}
