// appcore-record: records with the AppCore engine from the command line, for the session tests
// and bench/appcore-record.
//
//   appcore-record --out DIR --mode main:ID|main:left|main:right|current|active|all|window:ID|region [--fps 30]
//                  [--seconds 4] [--mic SOURCE] [--system-audio] [--session-audio full|UNIQUE-ID]
//                  [--primary ID] [--pause-at S --pause-for S] [--capacity BYTES]
//                  [--fail-stream N] [--bits-per-pixel N]
//
// Prints one JSON object when it is over: the start's error, the states and files the delegate
// heard, the answers of the pause requests, the frames written (once the files are finished)
// against those asked for over the recording's own span, the frames dropped, the AppCore
// diagnostics lines, CPU seconds and the peak resident size. Exits 0 when every file was saved.

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/capture/screen_descriptions.h"
#include "recording/appcore/engine/app_core_pipeline.h"
#include "recording/appcore/engine/app_core_sink.h"
#include "recording/appcore/engine/mobility_core_app_core_engine_backend.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/core/recording_frame_counts.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <sys/resource.h>
#include <cmath>
#include <cstdio>

namespace {

class AppCoreRecordDelegate final : public MobilityCoreCaptureEngineDelegate {
 public:
  void captureEngineStateDidChange(MobilityCoreCaptureEngine*, MobilityCoreState state) override {
    states.append(mobilityCoreStateName(state));
  }
  void captureEngineDidStartFile(MobilityCoreCaptureEngine*, const QUrl& url, quint32 displayID) override {
    started.append(QJsonObject{{QStringLiteral("path"), url.toLocalFile()}, {QStringLiteral("display"), qint64(displayID)}});
  }
  void captureEngineDidFinalizeFile(MobilityCoreCaptureEngine*, const QUrl& url, bool success,
                                    const std::optional<MobilityCoreError>& error) override {
    QJsonObject file{{QStringLiteral("path"), url.toLocalFile()}, {QStringLiteral("saved"), success}};
    if (error) file.insert(QStringLiteral("error"), error->description());
    files.append(file);
    allSaved = allSaved && success;
  }
  void captureEngineDidFail(MobilityCoreCaptureEngine*, const MobilityCoreError& error) override {
    failures.append(error.description());
  }
  // Counted once each file is finished: the frames still queued at the stop's moment are in.
  void captureEngineDidCountFrames(MobilityCoreCaptureEngine*, const QUrl&, const RecordingFrameCounts& c) override {
    counts.add(c);
  }
  QJsonArray states;
  QJsonArray started;
  QJsonArray files;
  QJsonArray failures;
  bool allSaved = true;
  RecordingFrameCounts counts;
};

double appCoreCpuSeconds(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::optional<MobilityCoreCaptureMode> appCoreParseMode(const QString& text) {
  const QString kind = text.section(QLatin1Char(':'), 0, 0);
  const QString which = text.section(QLatin1Char(':'), 1);
  quint32 id = which.toUInt();
  // "left" and "right": the monitor at the origin, or the other one.
  for (const ScreenDescription& screen : ScreenDescriptions::current())
    if (screen.displayID && ((which == QLatin1String("left")) == (screen.frame.left() == 0)) &&
        (which == QLatin1String("left") || which == QLatin1String("right")))
      id = *screen.displayID;
  if (kind == QLatin1String("main")) return MobilityCoreCaptureMode::mainDisplay(id);
  if (kind == QLatin1String("current")) return MobilityCoreCaptureMode::currentDisplay();
  if (kind == QLatin1String("active")) return MobilityCoreCaptureMode::activeDisplay();
  if (kind == QLatin1String("all")) return MobilityCoreCaptureMode::allDisplays();
  if (kind == QLatin1String("window")) return MobilityCoreCaptureMode::window(id);
  if (kind == QLatin1String("region")) return MobilityCoreCaptureMode::region(QRectF(0, 0, 320, 240), id);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions({{QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir")},
                     {QStringLiteral("mode"), QStringLiteral("main:ID, current, active, all, window:ID or region."),
                      QStringLiteral("mode"), QStringLiteral("current")},
                     {QStringLiteral("fps"), QStringLiteral("Frames per second."), QStringLiteral("n"), QStringLiteral("30")},
                     {QStringLiteral("seconds"), QStringLiteral("Length."), QStringLiteral("s"), QStringLiteral("4")},
                     {QStringLiteral("bits-per-pixel"), QStringLiteral("Bit rate per pixel."), QStringLiteral("n"),
                      QStringLiteral("3")},
                     {QStringLiteral("mic"), QStringLiteral("Record this microphone source."), QStringLiteral("source")},
                     {QStringLiteral("system-audio"), QStringLiteral("Record the application audio.")},
                     {QStringLiteral("session-audio"), QStringLiteral("full, or the unique id of a per-app input."),
                      QStringLiteral("audio")},
                     {QStringLiteral("primary"), QStringLiteral("All displays: the display carrying the audio."),
                      QStringLiteral("id")},
                     {QStringLiteral("pause-at"), QStringLiteral("Pause after this many seconds."), QStringLiteral("s")},
                     {QStringLiteral("pause-for"), QStringLiteral("Length of the pause."), QStringLiteral("s"),
                      QStringLiteral("0")},
                     {QStringLiteral("capacity"), QStringLiteral("Free bytes the output volume is taken to have."),
                      QStringLiteral("bytes")},
                     {QStringLiteral("fail-stream"), QStringLiteral("Make the stream of this pipeline fail to start."),
                      QStringLiteral("index")}});
  parser.process(app);
  const std::optional<MobilityCoreCaptureMode> mode = appCoreParseMode(parser.value(QStringLiteral("mode")));
  if (!parser.isSet(QStringLiteral("out")) || !mode) {
    std::fprintf(stderr, "appcore-record: --out and a valid --mode are required\n");
    return 2;
  }

  MobilityCoreAppCoreEngine::Hooks hooks;
  if (parser.isSet(QStringLiteral("capacity"))) {
    const qint64 capacity = parser.value(QStringLiteral("capacity")).toLongLong();
    hooks.availableCapacity = [capacity] { return std::optional<qint64>(capacity); };
  }
  if (parser.isSet(QStringLiteral("fail-stream"))) {
    const int failing = parser.value(QStringLiteral("fail-stream")).toInt();
    hooks.failStreamStart = [failing](int index) {
      return index == failing ? std::optional<QString>(QStringLiteral("injected stream failure")) : std::nullopt;
    };
  }
  AppCoreRecordDelegate delegate;
  MobilityCoreAppCoreEngineBackend backend(hooks);
  MobilityCoreOptions options;
  options.outputDirectory = QUrl::fromLocalFile(parser.value(QStringLiteral("out")));
  options.fps = parser.value(QStringLiteral("fps")).toLongLong();
  options.bitRatePerPixel = parser.value(QStringLiteral("bits-per-pixel")).toLongLong();
  options.captureMicrophone = parser.isSet(QStringLiteral("mic"));
  if (options.captureMicrophone) options.preferredMicUniqueID = parser.value(QStringLiteral("mic"));
  options.enableSystemAudioCapture = parser.isSet(QStringLiteral("system-audio"));
  options.useAppCoreEngine = true;
  if (parser.isSet(QStringLiteral("primary"))) options.allDisplaysPrimaryDisplayID = parser.value(QStringLiteral("primary")).toUInt();
  backend.setOptions(options);
  backend.setDelegate(&delegate);
  const QString sessionAudio = parser.value(QStringLiteral("session-audio"));
  if (!sessionAudio.isEmpty()) {
    AppCoreRecordingSessionAudioState state;
    state.createdAt = QDateTime::currentDateTimeUtc();
    if (sessionAudio != QLatin1String("full")) {
      state.mode = AppCoreAudioCaptureMode::perAppAudio;
      state.configuration = PerAppAudioConfiguration{sessionAudio, sessionAudio};
    }
    backend.setSessionRecordingAudioState(state);
  }
  SubsystemDiagnosticsBuffer::beginAppCoreSession();

  QJsonObject report;
  QJsonArray pauses;
  const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
  const bool pausing = parser.isSet(QStringLiteral("pause-at"));
  const double pauseAt = parser.value(QStringLiteral("pause-at")).toDouble();
  const double pauseFor = parser.value(QStringLiteral("pause-for")).toDouble();
  bool saved = false;
  const auto stopNow = [&] {
    qint64 frames = 0;
    qint64 dropped = 0;
    qint64 skipped = 0;
    qint64 late = 0;  // of the skipped: ticks a stall held up for longer than the stream catches up
    qint64 slowReads = 0;  // reads the X server answered after a frame's time (what holds ticks up)
    for (const auto& pipeline : backend.engine()->pipelines()) {
      frames += pipeline->sink->frameCount.load();
      dropped += pipeline->sink->droppedFrames.load() + pipeline->sink->mismatchDroppedFrames.load();
      skipped += pipeline->stream->skippedTicks();
      late += pipeline->stream->lateTicks();
      slowReads += pipeline->stream->slowReads();
    }
    report.insert(QStringLiteral("framesAtStop"), frames);
    report.insert(QStringLiteral("sinkDrops"), dropped);
    report.insert(QStringLiteral("skippedTicks"), skipped);
    report.insert(QStringLiteral("lateTicks"), late);
    report.insert(QStringLiteral("slowReads"), slowReads);
    backend.stop([&] {
      saved = delegate.allSaved && !delegate.files.isEmpty();
      app.exit(0);
    });
  };
  backend.start(*mode, [&](const std::optional<EngineFailure>& failure) {
    if (failure) {
      report.insert(QStringLiteral("startError"), failure->asCoreError().description());
      // What a failed start left behind while this process still lives: the sound server's
      // record streams (ours would be among them) and the engine's audio sources.
      QProcess pactl;
      pactl.setStandardInputFile(QProcess::nullDevice());
      pactl.start(QStringLiteral("/usr/bin/pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
      if (pactl.waitForFinished(5000))
        report.insert(QStringLiteral("sourceOutputs"),
                      QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
      report.insert(QStringLiteral("audioSourcesLeft"),
                    backend.engine()->hasMicrophoneCapture() || backend.engine()->hasPerAppInputCapture());
      report.insert(QStringLiteral("pipelinesLeft"), qint64(backend.engine()->pipelines().size()));
      // Reports of a failed start (files not saved) are still on their way to the main thread.
      QTimer::singleShot(200, [&] { app.exit(0); });
      return;
    }
    if (pausing) {
      QTimer::singleShot(int(pauseAt * 1000), Qt::PreciseTimer, [&] {
        backend.pause([&](bool done) { pauses.append(done); });
        backend.pause([&](bool done) { pauses.append(done); });  // a second pause changes nothing
        QTimer::singleShot(int(pauseFor * 1000), Qt::PreciseTimer, [&] { backend.resume([&](bool done) { pauses.append(done); }); });
      });
    }
    // Precise: a coarse timer may fire 5 % early, and a 20 s recording would stop a second short.
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, stopNow);
  });
  app.exec();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // What the files hold against what the streams were asked for over their own ticks, not over
  // the timer's span: the first frame comes after the start's answer.
  report.insert(QStringLiteral("frames"), delegate.counts.written);
  report.insert(QStringLiteral("framesSkipped"), delegate.counts.skipped);
  report.insert(QStringLiteral("spanSeconds"), delegate.counts.seconds);
  report.insert(QStringLiteral("framesAsked"), qint64(std::llround(delegate.counts.seconds * delegate.counts.requestedFps)));
  // A writer that failed (a full disk) kept only its first part, which the counts above are of.
  if (delegate.counts.stoppedEarlyAt > 0) report.insert(QStringLiteral("stoppedEarlyAt"), delegate.counts.stoppedEarlyAt);
  report.insert(QStringLiteral("states"), delegate.states);
  report.insert(QStringLiteral("started"), delegate.started);
  report.insert(QStringLiteral("files"), delegate.files);
  report.insert(QStringLiteral("pauses"), pauses);
  report.insert(QStringLiteral("diagnostics"), QJsonArray::fromStringList(SubsystemDiagnosticsBuffer::appCore().lines()));
  report.insert(QStringLiteral("cpuSeconds"), appCoreCpuSeconds(usage));
  report.insert(QStringLiteral("peakRssKb"), qint64(usage.ru_maxrss));
  std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
  return saved ? 0 : 1;
}
