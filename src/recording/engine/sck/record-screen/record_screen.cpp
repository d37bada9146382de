// Records the screen with the screen engine, for tests and the benchmark:
//
//   quillora-record-screen --out DIR [--monitor left|right|ID] [--region X,Y,W,H] [--fps N]
//                          [--seconds S] [--mic] [--mp4] [--bits-per-pixel N] [--active-display]
//                          [--exclude APPLICATION_ID ...]
//
// --active-display records every monitor at once and writes the one under the pointer.
// --exclude (repeatable) stores the applications left out of recordings in the settings of the
// running user (point XDG_CONFIG_HOME elsewhere to keep yours) before the recording starts.
//
// Prints one JSON object when the recording is finished: the files, the frames written, the
// stream's skipped ticks, the sink's dropped frames, the excluded windows the masking last
// counted, CPU seconds and the peak resident size.
// Exits 0 when every file was saved.

#include "platform/capture/screen_descriptions.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/sck/mobility_core_sck_engine_backend.h"
#include "recording/engine/sck/mobility_core_sck_pipeline.h"
#include "recording/engine/sck/mobility_core_sck_video_sink.h"
#include "recording/engine/seamless/active_display_multi_stream_engine.h"
#include "recording/engine/seamless/multi_stream_writer_helper.h"
#include "recording/engine/core/recording_frame_counts.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/seamless/seamless_active_display_sink.h"
#include "recording/manager/recording_exclusion_masking_controller.h"
#include "settings/store/app_settings.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <sys/resource.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

class ToolDelegate final : public MobilityCoreCaptureEngineDelegate {
 public:
  void captureEngineStateDidChange(MobilityCoreCaptureEngine*, MobilityCoreState) override {}
  void captureEngineDidStartFile(MobilityCoreCaptureEngine*, const QUrl& url, quint32) override {
    std::fprintf(stderr, "started %s\n", qPrintable(url.toLocalFile()));
  }
  void captureEngineDidFinalizeFile(MobilityCoreCaptureEngine*, const QUrl& url, bool success,
                                    const std::optional<MobilityCoreError>&) override {
    files.append(QJsonObject{{QStringLiteral("path"), url.toLocalFile()}, {QStringLiteral("saved"), success}});
    allSaved = allSaved && success;
  }
  void captureEngineDidFail(MobilityCoreCaptureEngine*, const MobilityCoreError& error) override {
    std::fprintf(stderr, "failed: %s\n", qPrintable(error.description()));
    failed = true;
  }
  // Counted once each file is finished: its frames against those its stream's own span asked for.
  void captureEngineDidCountFrames(MobilityCoreCaptureEngine*, const QUrl&, const RecordingFrameCounts& c) override {
    counts.add(c);
  }
  RecordingFrameCounts counts;
  QJsonArray files;
  bool allSaved = true;
  bool failed = false;
};

double cpuSeconds(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions({{QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir")},
                     {QStringLiteral("monitor"), QStringLiteral("left, right or a display id."), QStringLiteral("monitor"),
                      QStringLiteral("left")},
                     {QStringLiteral("region"), QStringLiteral("X,Y,W,H on the display."), QStringLiteral("rect")},
                     {QStringLiteral("fps"), QStringLiteral("Frames per second."), QStringLiteral("n"), QStringLiteral("30")},
                     {QStringLiteral("seconds"), QStringLiteral("Length."), QStringLiteral("s"), QStringLiteral("5")},
                     {QStringLiteral("bits-per-pixel"), QStringLiteral("Bit rate per pixel."), QStringLiteral("n"),
                      QStringLiteral("3")},
                     {QStringLiteral("mic"), QStringLiteral("Record the default microphone.")},
                     {QStringLiteral("active-display"), QStringLiteral("Every monitor, the one under the pointer written.")},
                     {QStringLiteral("mp4"), QStringLiteral("MP4 instead of a QuickTime movie.")},
                     {QStringLiteral("hevc"), QStringLiteral("HEVC instead of H.264.")},
                     {QStringLiteral("exclude"), QStringLiteral("An application left out of the recording."),
                      QStringLiteral("id")}});
  parser.process(app);
  if (!parser.isSet(QStringLiteral("out"))) {
    std::fprintf(stderr, "--out is required\n");
    return 2;
  }

  quint32 displayID = 0;
  const QString which = parser.value(QStringLiteral("monitor"));
  for (const ScreenDescription& screen : ScreenDescriptions::current()) {
    if (!screen.displayID) continue;
    const bool left = screen.frame.left() == 0;
    if ((which == QLatin1String("left") && left) || (which == QLatin1String("right") && !left) ||
        which == QString::number(*screen.displayID))
      displayID = *screen.displayID;
  }
  if (!displayID) {
    std::fprintf(stderr, "no display %s\n", qPrintable(which));
    return 2;
  }
  const bool activeDisplay = parser.isSet(QStringLiteral("active-display"));
  MobilityCoreCaptureMode mode =
      activeDisplay ? MobilityCoreCaptureMode::activeDisplay() : MobilityCoreCaptureMode::mainDisplay(displayID);
  if (parser.isSet(QStringLiteral("region"))) {
    const QStringList parts = parser.value(QStringLiteral("region")).split(QLatin1Char(','));
    if (parts.size() != 4) {
      std::fprintf(stderr, "--region takes X,Y,W,H\n");
      return 2;
    }
    mode = MobilityCoreCaptureMode::region(
        QRectF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()), displayID);
  }

  if (parser.isSet(QStringLiteral("exclude")))
    AppSettings::shared().setExcludedAppsFromMobilityCoreRecording(parser.values(QStringLiteral("exclude")));

  ToolDelegate delegate;
  MobilityCoreSCKEngineBackend backend;
  MobilityCoreOptions options;
  options.outputDirectory = QUrl::fromLocalFile(parser.value(QStringLiteral("out")));
  options.fps = parser.value(QStringLiteral("fps")).toLongLong();
  options.bitRatePerPixel = parser.value(QStringLiteral("bits-per-pixel")).toLongLong();
  options.captureMicrophone = parser.isSet(QStringLiteral("mic"));
  options.container = parser.isSet(QStringLiteral("mp4")) ? MobilityCoreContainer::mp4 : MobilityCoreContainer::mov;
  if (parser.isSet(QStringLiteral("hevc"))) options.codec = VideoCodec::hevc;
  backend.setOptions(options);
  backend.setDelegate(&delegate);

  QJsonObject report;
  const int seconds = parser.value(QStringLiteral("seconds")).toInt();
  backend.start(mode, [&](const std::optional<EngineFailure>& failure) {
    if (failure) {
      std::fprintf(stderr, "start failed: %s\n", qPrintable(failure->description()));
      app.exit(1);
      return;
    }
    std::fprintf(stderr, "recording\n");
    // Precise: a coarse timer may fire 5 % early, and a 60 s recording would stop seconds short.
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [&] {
      qint64 skipped = 0;
      qint64 late = 0;  // of the skipped: ticks a stall held up for longer than the stream catches up
      qint64 slowReads = 0;  // reads the X server answered after a frame's time (what holds ticks up)
      qint64 exhausted = 0;  // of the skipped: ticks every buffer was still busy
      qint64 peakPending = 0;  // the most frames a sink held while the writer's queue was full
      qint64 drops = 0;
      qint64 writerDrops = 0;  // of the frames the sinks handed over, those the writer let go for lagging
      qint64 frames = 0;
      qint64 excludedWindows = 0;
      if (auto seamless = backend.engine()->multiStreamEngine()) {
        for (const auto& pipeline : seamless->pipelines()) {
          skipped += pipeline->stream->skippedTicks();
          late += pipeline->stream->lateTicks();
          slowReads += pipeline->stream->slowReads();
          drops += pipeline->streamSink->mismatchDroppedFrames.load();
        }
        drops += seamless->writerHelper()->droppedFrames.load() + seamless->writerHelper()->uncorrectedMismatchDrops.load();
        frames += seamless->writerHelper()->frameCount.load();
        if (const auto bundle = seamless->writerHelper()->writer(); bundle && bundle->videoInput)
          writerDrops += bundle->videoInput->droppedPictures();
        report.insert(QStringLiteral("displays"), qint64(seamless->pipelines().size()));
      }
      for (const auto& pipeline : backend.engine()->pipelines()) {
        skipped += pipeline->stream->skippedTicks();
        late += pipeline->stream->lateTicks();
        slowReads += pipeline->stream->slowReads();
        exhausted += pipeline->stream->poolExhaustedTicks();
        peakPending = std::max<qint64>(peakPending, pipeline->sink->peakPendingFrames.load());
        drops += pipeline->sink->droppedFrames.load() + pipeline->sink->mismatchDroppedFrames.load();
        frames += pipeline->sink->frameCount.load();
        if (pipeline->writer && pipeline->writer->videoInput) writerDrops += pipeline->writer->videoInput->droppedPictures();
        if (pipeline->sink->exclusionMasking)
          excludedWindows += pipeline->sink->exclusionMasking->excludedWindowBounds().size();
      }
      report.insert(QStringLiteral("excludedWindows"), excludedWindows);
      report.insert(QStringLiteral("skippedTicks"), skipped);
      report.insert(QStringLiteral("lateTicks"), late);
      report.insert(QStringLiteral("slowReads"), slowReads);
      report.insert(QStringLiteral("exhaustedTicks"), exhausted);
      report.insert(QStringLiteral("peakSinkPending"), peakPending);
      report.insert(QStringLiteral("sinkDrops"), drops);
      report.insert(QStringLiteral("writerDrops"), writerDrops);
      report.insert(QStringLiteral("frames"), frames);
      backend.stop([&] { app.exit(delegate.allSaved && !delegate.failed ? 0 : 1); });
    });
  });
  const int status = app.exec();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  report.insert(QStringLiteral("files"), delegate.files);
  // The recording runs from its first tick to the stop, which starts a little after the timer.
  report.insert(QStringLiteral("spanSeconds"), delegate.counts.seconds);
  report.insert(QStringLiteral("framesAsked"), qint64(std::llround(delegate.counts.seconds * delegate.counts.requestedFps)));
  report.insert(QStringLiteral("framesWritten"), delegate.counts.written);
  // A writer that failed (a full disk) kept only its first part, which the counts above are of.
  if (delegate.counts.stoppedEarlyAt > 0) report.insert(QStringLiteral("stoppedEarlyAt"), delegate.counts.stoppedEarlyAt);
  report.insert(QStringLiteral("cpuSeconds"), cpuSeconds(usage));
  report.insert(QStringLiteral("peakRssKb"), qint64(usage.ru_maxrss));
  std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
  return status;
}
