#include "recording/appcore/engine/app_core_pipeline.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/pulse_audio_capture.h"
#include "recording/appcore/app_core_app_audio_sample_processor.h"
#include "recording/appcore/app_core_file_name_segment.h"
#include "recording/appcore/engine/app_core_sink.h"
#include "recording/engine/core/recording_desktop_share.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/primitives/sck_frame_normalization.h"
#include "recording/engine/primitives/stream_frame_counts.h"
#include "recording/engine/primitives/writer_drain.h"
#include "recording/manager/recording_display_file_name.h"
#include "recording/manager/recording_exclusion_masking_controller.h"
#include "recording/overlays/pixel_aligned_capture_rect.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kAppCoreStreamAnswerMs = 10000;
constexpr int kAppCoreWriterFinishMs = 15 * 60 * 1000;
constexpr int kAppCoreFeederDrainMs = 5000;
// The sound server's name for the monitor of whatever output is the default one.
const QString kAppCoreDefaultMonitor = QStringLiteral("@DEFAULT_MONITOR@");

PlatformError appCorePipelineError(const QString& text) { return MobilityCoreError::engineError(text); }

QString appCoreDoubleText(double value) {
  QString text = QString::number(value, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

QString appCoreRectText(const QRectF& rect) {
  return QStringLiteral("(%1, %2, %3, %4)")
      .arg(appCoreDoubleText(rect.x()), appCoreDoubleText(rect.y()), appCoreDoubleText(rect.width()),
           appCoreDoubleText(rect.height()));
}

void appCorePipelineDiagnostics(SubsystemDiagnosticsBuffer::Level level, const QString& event, const QString& message,
                                const QString& detail) {
  SubsystemDiagnosticsBuffer::appCore().append(level, event, message, detail);
}

}  // namespace

bool appCoreRunBounded(SerialQueue& queue, std::function<void()> task, int timeoutMs) {
  auto done = std::make_shared<QSemaphore>();
  queue.async([task = std::move(task), done] {
    if (task) task();
    done->release();
  });
  return done->tryAcquire(1, timeoutMs);
}

namespace {

// Runs a drain on the queue; what it says is left.
int appCoreDrainOnce(SerialQueue& queue, std::function<int()> drain) {
  auto left = std::make_shared<std::atomic<int>>(0);
  // A queue that does not answer within its bound takes nothing more: nothing is left to wait for.
  if (!appCoreRunBounded(queue, [left, drain = std::move(drain)] { *left = drain(); })) return 0;
  return *left;
}

}  // namespace

quint32 appCoreDisplayIDForWindow(const ShareableWindow& window, const ShareableContent& content) {
  const QPointF centre = window.frame.center();
  for (const ShareableDisplay& display : content.displays)
    if (QRectF(display.frame).contains(centre) && display.displayID != 0) return display.displayID;
  return content.displays.isEmpty() ? 0 : content.displays.first().displayID;
}

QSize appCoreWindowCaptureSize(const ShareableWindow& window) {
  const QSize size = RecordingDesktopShare::windowCaptureSize(window);
  return QSize(size.width() & ~1, size.height() & ~1);
}

EngineResult<std::shared_ptr<MobilityCoreAppCoreEngine::Pipeline>> MobilityCoreAppCoreEngine::Pipeline::make(
    const AppCorePipelineRequest& r) {
  using Kind = AppCorePipelineRequest::Kind;
  std::shared_ptr<Pipeline> p(new Pipeline());
  p->anchorHostTime = r.anchorHostTime;
  p->pauseTimeline = r.pauseTimeline;
  p->videoQ = r.videoQ;
  p->audioQ = r.audioQ;
  p->options = r.options;
  const SCKStartEnvironment* env = r.environment;
  const auto invalid = [](const QString& text) {
    return MobilityCoreError::writerInitializationFailed(appCorePipelineError(text));
  };

  // The size, per kind.
  PixelAlignedCaptureRect aligned;
  if (r.kind == Kind::window) {
    if (!r.window) return MobilityCoreError::streamStartFailed(appCorePipelineError(QStringLiteral("No window to record")));
    p->captureDisplayID = r.content ? appCoreDisplayIDForWindow(*r.window, *r.content) : 0;
    const QSize size = appCoreWindowCaptureSize(*r.window);
    p->evenW = size.width();
    p->evenH = size.height();
    if (p->evenW < 1 || p->evenH < 1)
      return invalid(QStringLiteral("Invalid window dimensions: width=%1, height=%2").arg(p->evenW).arg(p->evenH));
  } else {
    if (!r.display) return MobilityCoreError::streamStartFailed(appCorePipelineError(QStringLiteral("No display to record")));
    p->captureDisplayID = r.display->displayID;
    if (r.kind == Kind::display) {
      // RandR reports the display's own pixels: recorded as they are, rounded down to even.
      p->evenW = r.display->width() & ~1;
      p->evenH = r.display->height() & ~1;
      if (p->evenW <= 0 || p->evenH < 2)
        return invalid(QStringLiteral("Invalid display dimensions: width=%1, height=%2").arg(p->evenW).arg(p->evenH));
    } else {
      const ScreenDescription* screen = env ? env->screen(r.display->displayID) : nullptr;
      const std::optional<double> scale = screen ? std::optional<double>(screen->scale) : std::nullopt;
      const double s = scale && *scale > 0 && *scale <= 4 ? *scale : 2.0;
      aligned = pixelAlignedCaptureRect(QSizeF(r.display->width() / s, r.display->height() / s), scale, r.rect);
      p->evenW = aligned.pixelWidth;
      p->evenH = aligned.pixelHeight;
      if (p->evenW < 1 || p->evenH < 1)
        return invalid(QStringLiteral("Invalid own-app region dimensions: %1x%2").arg(p->evenW).arg(p->evenH));
      p->sourceRect = QRectF(aligned.pixelRect);
    }
  }
  if (r.options.fps < 1 || r.options.fps > 120) return invalid(QStringLiteral("Invalid FPS: %1").arg(r.options.fps));

  // The file's name.
  const QString extension = r.options.container == MobilityCoreContainer::mp4 ? QStringLiteral(".mp4") : QStringLiteral(".mov");
  const QString date = appCoreFileNameDate(QDateTime::currentDateTimeUtc());
  QString name;
  if (r.kind == Kind::display) {
    const QList<ScreenDescription> screens = env ? env->screens : QList<ScreenDescription>();
    const QString fallback =
        recordingDisplayFileNameSegment(r.display->displayID, r.display->name, screens) + QLatin1Char('_') +
        QString::number(r.display->displayID);
    name = QStringLiteral("Quillora_AppCore_") + appCoreFileNameSegment(r.options.recordingOutputFileNameSegmentOverride, fallback);
  } else {
    const quint32 windowID = r.kind == Kind::window ? r.window->windowID : r.windowID;
    name = QStringLiteral("Quillora_AppCore_window_") + QString::number(windowID);
  }
  const QUrl url = QUrl::fromLocalFile(QDir(r.options.outputDirectory.toLocalFile()).filePath(name + QLatin1Char('_') + date + extension));

  // The audio.
  const bool perApp = r.sessionAudio && r.sessionAudio->isPerAppAudio();
  const bool displayCarrier = r.kind != Kind::display || r.carriesAudio;
  const bool system = r.options.enableSystemAudioCapture && displayCarrier;
  const bool microphone = r.options.captureMicrophone && displayCarrier;
  p->verificationExpectAudio = system || microphone;
  p->verificationExpectTwoAudioTracks = system && microphone;
  p->capturesAppAudioStream = r.kind == Kind::display && system && !perApp;

  auto bundle = makeWriterBundle(url, r.options.container == MobilityCoreContainer::mp4, p->evenW, p->evenH, r.options.fps,
                                 r.options.codec, r.options.audioSampleRate, r.options.bitRatePerPixel,
                                 r.options.audioBitrate, p->verificationExpectAudio, p->verificationExpectTwoAudioTracks,
                                 std::nullopt);
  if (!bundle) return bundle.failure();
  p->writer = bundle.value();
  p->outputURL = p->writer->url;
  if (r.onInterrupted) {
    const auto interrupted = r.onInterrupted;
    p->writer->writer->setFailureHandler([interrupted](const MovieWriterFailure& failure) { interrupted(failure.reason()); });
  }
  // Time zero is set just before the stream starts, and its first tick comes a moment later: the
  // movie starts with that tick rather than holding its first picture from zero.
  p->writer->startsAtFirstPicture = true;
  if (!p->writer->didStart) p->writer->startIfNeeded();
  if (p->writer->writer->status() != MovieWriter::Status::writing) {
    const QString error = p->writer->writer->errorText();
    p->abandon();
    return MobilityCoreError::writerInitializationFailed(
        appCorePipelineError(error.isEmpty() ? QStringLiteral("the writer did not start") : error));
  }

  if (system && microphone) {
    p->appAudioFeeder = MCAudioFeeder::make(p->writer->appAudioInput, r.audioQ);
    p->micAudioFeeder = MCAudioFeeder::make(p->writer->micAudioInput, r.audioQ);
  } else if (system) {
    p->appAudioFeeder = MCAudioFeeder::make(p->writer->audioInput, r.audioQ);
  } else if (microphone) {
    p->micAudioFeeder = MCAudioFeeder::make(p->writer->audioInput, r.audioQ);
  }
  if (system && perApp)
    p->perAppExternalInputProcessor = std::make_shared<AppCoreAppAudioSampleProcessor>(
        p->appAudioFeeder, r.options, QStringLiteral("AppCoreAudio(perAppInput)"));

  // The content filter and the stream.
  CaptureContentFilter filter;
  CaptureStreamConfiguration configuration;
  configuration.fps = int(r.options.fps);
  configuration.queueDepth = 8;
  configuration.showsCursor = true;
  configuration.sourceRect = p->sourceRect;
  if (r.kind == Kind::window) {
    filter = CaptureContentFilter::forWindow(*r.window);
  } else {
    const QStringList listed = env ? env->exclusions.excludedBundleIDs : QStringList();
    const QList<ShareableApplication> excluded =
        r.content ? MobilityCoreWindowExclusionHelper::shared().buildExclusions(*r.content, listed, QStringLiteral("AppCore"))
                  : QList<ShareableApplication>();
    // Our own capture-excluded windows (the toolkit, the kill switch, ...) are painted out by
    // every display stream through the capture exclusion registry.
    filter = CaptureContentFilter::forDisplay(*r.display, excluded);
    filter.includeMenuBar = !(env && env->exclusions.excludeMenuBar);
  }
  p->stream = std::make_shared<CaptureStream>(filter, configuration);
  if (r.onInterrupted) {
    // A stream ends by itself when its window is gone or the display server went away.
    const auto interrupted = r.onInterrupted;
    const bool windowStream = r.kind == Kind::window;
    p->stream->setStopHandler([interrupted, windowStream](const QString& error) {
      qlog(QStringLiteral("⚠️ AppCore Pipeline: The capture stream ended by itself - ") + error);
      interrupted(windowStream && error.contains(QLatin1String("closed"))
                      ? QStringLiteral("the recorded window was closed")
                      : QStringLiteral("the screen capture ended (%1)").arg(error));
    });
  }

  std::shared_ptr<RecordingExclusionMaskingController> masking;
  if (r.kind != Kind::window) {
    masking = RecordingExclusionMaskingController::makeForStream(
        r.exclusionMonitor, p->evenW, p->evenH, p->captureDisplayID,
        env ? env->exclusions : RecordingExclusionMaskingController::Settings{},
        env ? env->exclusionSettings : RecordingExclusionMaskingController::SettingsSource{}, p->stream, filter,
        QStringLiteral("AppCore"));
  }

  AppCoreSink::Request sinkRequest;
  sinkRequest.writer = p->writer;
  sinkRequest.t0Host = r.anchorHostTime;
  sinkRequest.expectedW = p->evenW;
  sinkRequest.expectedH = p->evenH;
  sinkRequest.videoQueue = r.videoQ;
  sinkRequest.audioQueue = r.audioQ;
  sinkRequest.appAudioFeeder = p->appAudioFeeder;
  sinkRequest.options = r.options;
  sinkRequest.displayID = p->captureDisplayID;
  sinkRequest.processScreenCaptureAppAudio = p->capturesAppAudioStream;
  sinkRequest.exclusionMasking = masking;
  sinkRequest.pauseTimeline = r.pauseTimeline;
  p->sink = std::make_shared<AppCoreSink>(sinkRequest);
  std::weak_ptr<AppCoreSink> weakSink = p->sink;
  p->stream->addStreamOutput(r.videoQ, [weakSink](const CaptureFrame& frame) {
    if (auto sink = weakSink.lock()) sink->handleFrame(frame);
  });

  switch (r.kind) {
    case Kind::display:
      qlog(perApp ? QStringLiteral("🎬 AppCore: Per-App Audio — screen via SCStream; application audio track from user-selected input device")
                  : QStringLiteral("🎬 AppCore: Single-stream mode - video + all apps audio"));
      break;
    case Kind::window:
      qlog(QStringLiteral("🎬 AppCore: Window-only capture - %1x%2; Per-App audio from external input=%3")
               .arg(p->evenW)
               .arg(p->evenH)
               .arg(perApp ? QStringLiteral("true") : QStringLiteral("false")));
      break;
    case Kind::ownRegion:
      qlog(QStringLiteral("🎬 AppCore: Own-app region capture - %1x%2 sourceRect %3")
               .arg(p->evenW)
               .arg(p->evenH)
               .arg(appCoreRectText(aligned.pointRect)));
      break;
  }
  return p;
}

MobilityCoreAppCoreEngine::Pipeline::~Pipeline() {
  if (m_systemAudio) m_systemAudio->stopStream();
}

void MobilityCoreAppCoreEngine::Pipeline::rebase(MediaTime anchor) {
  appCoreRunBounded(*videoQ, [this, anchor] { sink->rebase(anchor); });
  appCoreRunBounded(*audioQ, [this, anchor] {
    anchorHostTime = anchor;
    sink->anchorSound(anchor);
  });
}

QString MobilityCoreAppCoreEngine::Pipeline::start() {
  auto done = std::make_shared<QSemaphore>();
  auto error = std::make_shared<QString>();
  stream->startCapture([done, error](const QString& text) {
    *error = text;
    done->release();
  });
  if (!done->tryAcquire(1, kAppCoreStreamAnswerMs)) {
    stopStream();
    return QStringLiteral("the capture did not answer in time");
  }
  if (!error->isEmpty()) {
    stopStream();
    return *error;
  }
  m_streamStarted = true;
  return QString();
}

QString MobilityCoreAppCoreEngine::Pipeline::startScreenSound() {
  if (!capturesAppAudioStream || m_systemAudio) return QString();
  // The screen's sound: what plays on the default output, recorded from its monitor.
  std::weak_ptr<AppCoreSink> weakSink = sink;
  SerialQueue* queue = audioQ;
  PulseAudioCapture::Callbacks callbacks;
  callbacks.onBuffer = [weakSink, queue](const AudioSampleBuffer& buffer) {
    queue->async([weakSink, buffer] {
      if (auto s = weakSink.lock()) s->handleAudioSample(buffer);
    });
  };
  m_systemAudio = std::make_unique<PulseAudioCapture>(options.audioSampleRate, std::move(callbacks));
  m_systemAudio->setSilenceBeforeLateFirstSound(true);
  QString audioError;
  if (!m_systemAudio->connect(&audioError) || !m_systemAudio->startStream(kAppCoreDefaultMonitor, &audioError)) {
    m_systemAudio.reset();
    return QStringLiteral("system audio: ") + audioError;
  }
  // The picture does not wait for the sound: a monitor may take seconds to hand over its first
  // sound (until its sink renders its next block), and a recording held back that long starts
  // long after the hot key while the control bar already counts. The time before what comes late
  // is silence (see setSilenceBeforeLateFirstSound).
  return QString();
}

void MobilityCoreAppCoreEngine::Pipeline::stopStream(MediaTime soundEnd) {
  const int64_t soundEndNs = soundEnd.isValid() ? soundEnd.convertScale(MediaTime::kHostTimescale).value() : 0;
  if (soundEndNs > 0 && sink) sink->soundEndNs.store(soundEndNs);
  if (stream && stream->isRunning()) {
    auto done = std::make_shared<QSemaphore>();
    // The ticks up to the stop's instant are still taken: a stream behind them would end the
    // picture before the sound, which is waited for up to that instant.
    stream->stopCapture([done](const QString&) { done->release(); }, soundEndNs);
    done->tryAcquire(1, kAppCoreStreamAnswerMs);
  }
  if (m_systemAudio) {
    if (soundEnd.isValid() && !m_systemAudio->waitUntilDelivered(soundEnd.convertScale(MediaTime::kHostTimescale).value()))
      qlog(QStringLiteral("⚠️ AppCore Pipeline: The screen's sound did not arrive up to the stop within its latency"));
    m_systemAudio->stopStream();
    m_systemAudio.reset();
  }
  appCoreRunBounded(*videoQ, {});
  appCoreRunBounded(*audioQ, {});
}

void MobilityCoreAppCoreEngine::Pipeline::abandon() {
  if (sink) sink->stopMonitoring();
  if (stream) stopStream();
  if (writer && writer->writer) writer->writer->cancelWriting();
}

bool MobilityCoreAppCoreEngine::Pipeline::canSaveOutput() const {
  if (sink->frameCount.load() > 0) return true;
  int pending = 0;
  appCoreRunBounded(*videoQ, [&] { pending = sink->pendingCount(); });
  if (pending > 0) return true;
  const qint64 rejected = sink->mismatchDroppedFrames.load();
  if (rejected >= 1)
    qlog(QStringLiteral("❌ AppCore Pipeline: Not saving a synthetic black frame — %1 frame(s) could not be corrected to the writer format")
             .arg(rejected));
  return false;
}

MovieWriter::Status MobilityCoreAppCoreEngine::Pipeline::finishWriterOnce(int attempt) {
  if (writerFinishOverride) return writerFinishOverride(attempt);
  auto done = std::make_shared<QSemaphore>();
  writer->finishAsync([done] { done->release(); });
  done->tryAcquire(1, kAppCoreWriterFinishMs);
  return writer->writer->status();
}

RecordingFrameCounts MobilityCoreAppCoreEngine::Pipeline::frameCounts() const {
  if (!sink || !stream) return {};
  // The writer lets go of pictures its encoder could not take in time (a loaded machine): the sink
  // handed them on, but they are not in the movie, and are lost as the sink's own drops are.
  const qint64 writerDrops = writer && writer->videoInput ? writer->videoInput->droppedPictures() : 0;
  const RecordingFrameCounts counts = streamFrameCounts(
      *stream, sink->frameCount.load() - writerDrops,
      sink->droppedFrames.load() + sink->mismatchDroppedFrames.load() + writerDrops,
      sink->pausedFrames.load() + sink->afterStopFrames.load(), double(options.fps), sink->heldEnd());
  return writer && writer->writer ? keptMovieFrameCounts(counts, *writer->writer) : counts;
}

QString MobilityCoreAppCoreEngine::Pipeline::cutShortReason() const {
  const auto failure = writer && writer->writer ? writer->writer->failure() : std::nullopt;
  return failure ? failure->reason() : QStringLiteral("the file could not be written");
}

MobilityCoreAppCoreEngine::Pipeline::FinishOutcome MobilityCoreAppCoreEngine::Pipeline::finish() {
  using Level = SubsystemDiagnosticsBuffer::Level;
  const QString path = writer->writer->path();  // where the file is now, also in a moved folder
  const bool keep = canSaveOutput();
  sink->stopMonitoring();
  if (keep && stream)
    appCoreRunBounded(*videoQ, [this] { sink->holdLastPictureToStop(stream->lastTickNs()); });
  const auto writerFailed = [this] { return writer->writer->status() == MovieWriter::Status::failed; };
  // Every frame the sink and every buffer the feeders still hold goes in, rather than the end of
  // the picture or the sound.
  const int framesLeft = drainIntoWriter([this] {
    return appCoreDrainOnce(*videoQ, [this] {
      sink->flush();
      return sink->pendingCount();
    });
  }, writerFailed, kAppCoreFeederDrainMs);
  if (framesLeft > 0) {
    // Counted, so that every tick of the stream is still either in the movie or said to be lost.
    sink->droppedFrames += framesLeft;
    qlog(QStringLiteral("⚠️ AppCore Pipeline: %1 frames could not be written before the end of the recording")
             .arg(framesLeft));
  }
  appCoreRunBounded(*audioQ, [this] {
    if (auto* processor = sink->appAudioSampleProcessor()) processor->finish();
    if (perAppExternalInputProcessor) perAppExternalInputProcessor->finish();
  });
  drainIntoWriter([this] {
    return appCoreDrainOnce(*audioQ, [this] {
      int left = 0;
      for (const auto& feeder : {appAudioFeeder, micAudioFeeder}) {
        if (!feeder) continue;
        feeder->drainPending();
        left += feeder->pendingCount();
      }
      return left;
    });
  }, writerFailed, kAppCoreFeederDrainMs);
  writer->markInputsFinished();

  if (!keep) {
    if (writer->writer->status() == MovieWriter::Status::writing) finishWriterOnce(1);
    removeRejectedRecordingFile(path);
    return FinishOutcome::failed;
  }
  for (int attempt = 1;; ++attempt) {
    const MovieWriter::Status status = finishWriterOnce(attempt);
    if (status == MovieWriter::Status::completed) {
      const bool ok = sink->finish();
      if (ok)
        appCorePipelineDiagnostics(Level::info, QStringLiteral("sink.finish"), QStringLiteral("AppCore sink.finish OK"), path);
      else
        appCorePipelineDiagnostics(Level::error, QStringLiteral("sink.finish"),
                                   QStringLiteral("AppCore sink.finish reported failure"), path);
      return ok ? FinishOutcome::saved : FinishOutcome::failed;
    }
    // A writer that failed while recording is done for good: what it kept is all there is.
    if (status == MovieWriter::Status::failed && writer->writer->failure()) {
      const QString error = writer->writer->errorText();
      sink->finish();
      if (writer->writer->keptPartialMovie()) {
        appCorePipelineDiagnostics(Level::warning, QStringLiteral("writer.failed"),
                                   QStringLiteral("AppCore recording cut short, partial movie kept"),
                                   path + QLatin1Char('\n') + error);
        return FinishOutcome::cutShort;
      }
      appCorePipelineDiagnostics(Level::error, QStringLiteral("writer.failed"),
                                 QStringLiteral("AppCore recording failed, nothing kept"), path + QLatin1Char('\n') + error);
      return FinishOutcome::failed;
    }
    if (status == MovieWriter::Status::failed && attempt == 1) {
      qlog(QStringLiteral("⚠️ AppCore Pipeline: Writer failed, retrying in 1 second... (attempt 2/2)"));
      if (retrySleep) retrySleep();
      else std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    if (status == MovieWriter::Status::failed) {
      appCorePipelineDiagnostics(Level::error, QStringLiteral("writer.finish"),
                                 QStringLiteral("AppCore writer failed after retry; delegating to sink.finish()"), path);
      sink->finish();
      return FinishOutcome::failed;
    }
    qlog(QStringLiteral("⚠️ AppCore Pipeline: Writer status is %1, expected .completed").arg(int(status)));
    appCorePipelineDiagnostics(Level::warning, QStringLiteral("writer.finish"),
                               QStringLiteral("Unexpected writer status after finish"),
                               QStringLiteral("status=%1 path=%2").arg(int(status)).arg(path));
    return FinishOutcome::failed;
  }
}
