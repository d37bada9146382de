#include "recording/engine/sck/mobility_core_sck_pipeline.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/foundation/iso8601.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/movie_writer.h"
#include "recording/engine/core/recording_desktop_share.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/primitives/sck_frame_normalization.h"
#include "recording/engine/primitives/stop_waits.h"
#include "recording/engine/primitives/stream_frame_counts.h"
#include "recording/engine/primitives/writer_drain.h"
#include "recording/engine/sck/mobility_core_sck_video_sink.h"
#include "recording/manager/recording_display_file_name.h"
#include "recording/manager/recording_exclusion_masking_controller.h"
#include "recording/overlays/pixel_aligned_capture_rect.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kStreamAnswerMs = 10000;
// What was captured before a stop reaches the writer within this, or the stop goes on (and the
// finish hands it over, behind it on the same queue).
constexpr int kStopQueueMs = 5000;
constexpr int kWriterFinishMs = 15 * 60 * 1000;

QString sckDoubleText(double value) {
  QString text = QString::number(value, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

PlatformError sckEngineError(const QString& text) { return MobilityCoreError::engineError(text); }

void sckDiagnostics(SubsystemDiagnosticsBuffer::Level level, const QString& event, const QString& message,
                    const QString& detail) {
  SubsystemDiagnosticsBuffer::mobilityCore().append(level, event, message, detail);
}

QString sckScreenScaleText(const SCKStartEnvironment* env, quint32 displayID, double* scale) {
  const ScreenDescription* screen = env ? env->screen(displayID) : nullptr;
  *scale = screen && screen->scale > 0 && screen->scale <= 4 ? screen->scale : 1.0;
  return sckDoubleText(*scale);
}

}  // namespace

QString sckRectText(const QRectF& rect) {
  return QStringLiteral("(%1, %2, %3, %4)")
      .arg(sckDoubleText(rect.x()), sckDoubleText(rect.y()), sckDoubleText(rect.width()), sckDoubleText(rect.height()));
}

QString sckOutputFileName(const QString& base, const QDateTime& now, MobilityCoreContainer container) {
  QString stamp = Iso8601::format(now);
  stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
  return base + QLatin1Char('_') + stamp + (container == MobilityCoreContainer::mp4 ? QStringLiteral(".mp4")
                                                                                     : QStringLiteral(".mov"));
}

EngineResult<std::shared_ptr<MobilityCoreSCKEngine::Pipeline>> MobilityCoreSCKEngine::Pipeline::make(
    const SCKPipelineRequest& r) {
  std::shared_ptr<Pipeline> p(new Pipeline());
  p->display = r.display;
  p->window = r.window;
  p->isRegionCapture = r.region.has_value();
  p->videoQ = r.videoQ;
  p->audioQ = r.audioQ;
  p->exclusionMonitor = r.exclusionMonitor;
  p->pipelineExpectsMicrophoneAudioInFile = r.microphone;
  const SCKStartEnvironment* env = r.environment;

  CaptureContentFilter filter;
  QList<ShareableApplication> excludedApplications;
  std::optional<quint32> displayID;
  const auto displayFilter = [&](const ShareableDisplay& display) {
    qlog(QStringLiteral("🎬 Exclusion: Creating SCContentFilter with %1 excluded apps").arg(excludedApplications.size()));
    if (excludedApplications.isEmpty()) qlog(QStringLiteral("  - No apps excluded"));
    for (const ShareableApplication& application : excludedApplications)
      qlog(QStringLiteral("  - Excluding: ") + application.bundleIdentifier);
    // Our own capture-excluded windows (the toolkit, the kill switch, ...) are painted out by
    // every display stream through the capture exclusion registry.
    filter = CaptureContentFilter::forDisplay(display, excludedApplications);
    filter.includeMenuBar = !(env && env->exclusions.excludeMenuBar);
  };
  const auto exclusions = [&](std::optional<QString> tag) {
    if (!r.content) return QList<ShareableApplication>();
    const QStringList listed = env ? env->exclusions.excludedBundleIDs : QStringList();
    return MobilityCoreWindowExclusionHelper::shared().buildExclusions(*r.content, listed, tag);
  };

  if (r.window) {
    const ShareableWindow& window = *r.window;
    const QSize client = RecordingDesktopShare::windowCaptureSize(window);
    const int w = client.width();
    const int h = client.height();
    p->evenW = w & ~1;
    p->evenH = h & ~1;
    qlog(QStringLiteral("🎬 MobilityCoreSCK Pipeline: Window-only capture - %1x%2 (non-retina)").arg(p->evenW).arg(p->evenH));
    filter = CaptureContentFilter::forWindow(window);
  } else if (r.region && r.display) {
    const ShareableDisplay& display = *r.display;
    displayID = display.displayID;
    excludedApplications = exclusions(QStringLiteral("MobilityCore"));
    const ScreenDescription* screen = env ? env->screen(display.displayID) : nullptr;
    std::optional<double> scale;
    if (screen) {
      scale = screen->scale;
      qlog(QStringLiteral("🎬 MobilityCoreSCK Pipeline: Region capture - NSScreen match for display, scale %1x")
               .arg(sckDoubleText(screen->scale)));
    } else {
      qlog(QStringLiteral("⚠️ MobilityCoreSCK Pipeline: Screen not found for display %1; alignedRegion uses fallback scale if needed")
               .arg(display.displayID));
    }
    // Root pixels are device pixels: the display's size in points is its pixel size over the scale.
    const double s = scale && *scale > 0 && *scale <= 4 ? *scale : 2.0;
    const PixelAlignedCaptureRect aligned =
        pixelAlignedCaptureRect(QSizeF(display.width() / s, display.height() / s), scale, *r.region);
    if (aligned.pixelWidth >= 1 && aligned.pixelWidth <= 16384 && aligned.pixelHeight >= 1 && aligned.pixelHeight <= 16384)
      qlog(QStringLiteral("🎬 MobilityCoreSCK Pipeline: Region capture aligned %1×%2 sourceRect %3 (input %4, scale %5x, display logical %6×%7)")
               .arg(aligned.pixelWidth)
               .arg(aligned.pixelHeight)
               .arg(sckRectText(aligned.pointRect), sckRectText(*r.region), sckDoubleText(aligned.scale))
               .arg(display.width())
               .arg(display.height()));
    else
      qlog(QStringLiteral("⚠️ MobilityCoreSCK Pipeline: Region alignment produced unexpected dimensions %1×%2")
               .arg(aligned.pixelWidth)
               .arg(aligned.pixelHeight));
    p->evenW = aligned.pixelWidth;
    p->evenH = aligned.pixelHeight;
    if (env && env->exclusions.excludeDock) qlog(QStringLiteral("🎬 Exclusion: Dock exclusion enabled"));
    displayFilter(display);
    qlog(QStringLiteral("🎬 MobilityCoreSCK Pipeline: Region capture configured - %1x%2 from aligned sourceRect %3")
             .arg(p->evenW)
             .arg(p->evenH)
             .arg(sckRectText(aligned.pointRect)));
    p->sourceRect = QRectF(aligned.pixelRect);
    qlog(QStringLiteral("🎬 MobilityCoreSCK Pipeline: Applied sourceRect for region (display-local): ") +
         sckRectText(aligned.pointRect));
  } else if (r.display) {
    const ShareableDisplay& display = *r.display;
    displayID = display.displayID;
    excludedApplications = exclusions(std::nullopt);
    double scale = 1.0;
    const ScreenDescription* screen = env ? env->screen(display.displayID) : nullptr;
    if (!screen) {
      qlog(QStringLiteral("⚠️ MobilityCoreSCK Pipeline: Screen not found for display %1, using its pixel size")
               .arg(display.displayID));
    } else {
      qlog(QStringLiteral("🎬 MobilityCoreSCK Pipeline: Found display scale factor: %1x")
               .arg(sckScreenScaleText(env, display.displayID, &scale)));
    }
    // The display's RandR size is its native pixel size already.
    p->evenW = display.width() & ~1;
    p->evenH = display.height() & ~1;
    displayFilter(display);
    if (scale <= 1.0)
      qlog(QStringLiteral("🎬 MobilityCoreSCK Pipeline: Full display capture - %1x%2 (non-retina, logical resolution)")
               .arg(p->evenW)
               .arg(p->evenH));
    else
      qlog(QStringLiteral("🎬 MobilityCoreSCK Pipeline: Full display capture - %1x%2 (native pixels, logical: %3x%4, retina)")
               .arg(p->evenW)
               .arg(p->evenH)
               .arg(int(display.width() / scale))
               .arg(int(display.height() / scale)));
  } else {
    return MobilityCoreError::streamStartFailed(sckEngineError(QStringLiteral("No capture target specified")));
  }

  if (p->evenW < 1 || p->evenH < 1)
    return MobilityCoreError::writerInitializationFailed(sckEngineError(
        QStringLiteral("Invalid capture dimensions: width=%1, height=%2").arg(p->evenW).arg(p->evenH)));
  if (r.options.fps < 1 || r.options.fps > 120)
    return MobilityCoreError::writerInitializationFailed(sckEngineError(QStringLiteral("Invalid FPS: %1").arg(r.options.fps)));

  // The file's name.
  QString base;
  if (r.window) {
    base = r.windowSegment && !r.windowSegment->isEmpty() ? QStringLiteral("Quillora_window_") + *r.windowSegment
                                                          : QStringLiteral("Quillora_window");
  } else {
    const QList<ScreenDescription> screens = env ? env->screens : QList<ScreenDescription>();
    const QString name = recordingDisplayFileNameSegment(r.display->displayID, std::nullopt, screens);
    const QString identifier = QString::number(r.display->displayID);
    if (r.region) {
      base = QStringLiteral("Quillora_region_") + name + QLatin1Char('_') + identifier;
      if (r.regionSegment && !r.regionSegment->isEmpty()) base += QLatin1Char('_') + *r.regionSegment;
    } else {
      const QString override = r.options.recordingOutputFileNameSegmentOverride.value_or(QString()).trimmed();
      base = override.isEmpty() ? QStringLiteral("Quillora_") + name + QLatin1Char('_') + identifier
                                : QStringLiteral("Quillora_") + override;
    }
  }
  const QString folder = r.options.outputDirectory.toLocalFile();
  const QUrl url = QUrl::fromLocalFile(
      QDir(folder).filePath(sckOutputFileName(base, QDateTime::currentDateTimeUtc(), r.options.container)));

  // The writer; a name another pipeline of this recording already took gets "_2", "_3", ...
  auto bundle = makeWriterBundle(url, r.options.container == MobilityCoreContainer::mp4, p->evenW, p->evenH,
                                 r.options.fps, r.options.codec, r.options.audioSampleRate, r.options.bitRatePerPixel,
                                 r.options.audioBitrate, r.microphone, false,
                                 p->isRegionCapture ? std::optional<qint64>(r.options.fps) : std::nullopt);
  if (!bundle) return bundle.failure();
  p->writer = bundle.value();
  p->outputURL = p->writer->url;
  if (r.onInterrupted) {
    const auto interrupted = r.onInterrupted;
    p->writer->writer->setFailureHandler([interrupted](const MovieWriterFailure& failure) { interrupted(failure.reason()); });
  }
  // The recording's clock runs from before the stream is up: the movie starts with its first tick.
  p->writer->startsAtFirstPicture = true;
  if (!p->writer->didStart) p->writer->startIfNeeded();

  if (r.microphone) {
    if (!p->writer->audioInput) {
      p->abandon();
      return MobilityCoreError::writerInitializationFailed(
          sckEngineError(QStringLiteral("SCK pipeline requires an audio writer input")));
    }
    p->audioFeeder = MCAudioFeeder::make(p->writer->audioInput, r.audioQ);
  }

  CaptureStreamConfiguration configuration;
  configuration.fps = int(r.options.fps);
  configuration.queueDepth = 8;
  configuration.showsCursor = env ? env->showCursor : true;
  configuration.sourceRect = p->sourceRect;

  p->pauses.reset(int(r.options.fps));
  p->sink = std::make_shared<VideoSink>(p->writer, r.t0Host, p->evenW, p->evenH, r.videoQ, r.options, displayID,
                                        p->isRegionCapture, &p->pauses, r.exclusionMonitor, &p->stopHostNs);
  p->stream = std::make_shared<CaptureStream>(filter, configuration);
  // The stream holds what the desktop shares for as long as it runs; the pipeline's own record of
  // its target outlives the recording.
  RecordingDesktopShare::forgetStream(p->display);
  RecordingDesktopShare::forgetStream(p->window);
  if (r.onInterrupted) {
    // A stream ends by itself when its window is gone or the display server went away.
    const auto interrupted = r.onInterrupted;
    const bool windowStream = r.window.has_value();
    p->stream->setStopHandler([interrupted, windowStream](const QString& error) {
      qlog(QStringLiteral("⚠️ MobilityCoreSCK Pipeline: The capture stream ended by itself - ") + error);
      interrupted(windowStream && error.contains(QLatin1String("closed"))
                      ? QStringLiteral("the recorded window was closed")
                      : QStringLiteral("the screen capture ended (%1)").arg(error));
    });
  }
  p->sink->exclusionMasking = RecordingExclusionMaskingController::makeForStream(
      r.exclusionMonitor, p->evenW, p->evenH, displayID,
      env ? env->exclusions : RecordingExclusionMaskingController::Settings{},
      env ? env->exclusionSettings : RecordingExclusionMaskingController::SettingsSource{}, p->stream, filter);
  std::weak_ptr<VideoSink> weakSink = p->sink;
  p->stream->addStreamOutput(r.videoQ, [weakSink](const CaptureFrame& frame) {
    if (auto sink = weakSink.lock()) sink->handleFrame(frame);
  });
  return p;
}

MobilityCoreSCKEngine::Pipeline::~Pipeline() = default;

QString MobilityCoreSCKEngine::Pipeline::startStream() {
  auto done = std::make_shared<QSemaphore>();
  auto error = std::make_shared<QString>();
  stream->startCapture([done, error](const QString& text) {
    *error = text;
    done->release();
  });
  if (!done->tryAcquire(1, kStreamAnswerMs)) return QStringLiteral("the capture did not answer in time");
  m_streamStarted = error->isEmpty();
  return *error;
}

void MobilityCoreSCKEngine::Pipeline::stop() {
  StopWaits waits(QStringLiteral("MobilityCoreSCK Pipeline (%1)")
                      .arg(writer ? QFileInfo(writer->url.toLocalFile()).fileName() : QStringLiteral("no file")));
  if (sink) sink->stopTimers();
  if (stream && stream->isRunning()) {
    auto done = std::make_shared<QSemaphore>();
    // The ticks up to the stop's instant are still taken: a stream behind them would end the
    // picture before the sound, which is waited for up to that instant.
    const int64_t stopNs = sink && sink->stopHostNs ? sink->stopHostNs->load() : 0;
    stream->stopCapture([done](const QString&) { done->release(); }, stopNs);
    waits.forAnswer(*done, QStringLiteral("the capture stream to take its last ticks and stop"), kStreamAnswerMs);
  }
  waits.forQueue(*videoQ, QStringLiteral("the pictures captured before the stop to reach the writer"), kStopQueueMs);
  waits.forQueue(*audioQ, QStringLiteral("the sound captured before the stop to reach the writer"), kStopQueueMs);
}

void MobilityCoreSCKEngine::Pipeline::abandon() {
  stop();
  if (writer && writer->writer) writer->writer->cancelWriting();
}

bool MobilityCoreSCKEngine::Pipeline::hasRecordableFrames() const {
  if (sink->frameCount.load() != 0) return true;
  int pending = 0;
  videoQ->sync([&] { pending = sink->pendingCount(); });
  if (sink->mismatchDroppedFrames.load() < 1) return pending > 0;
  if (pending > 0) return true;
  qlog(QStringLiteral("❌ Pipeline: Not saving a synthetic black frame — %1 frame(s) could not be corrected to the writer format")
           .arg(sink->mismatchDroppedFrames.load()));
  return false;
}

RecordingFrameCounts MobilityCoreSCKEngine::Pipeline::frameCounts() const {
  if (!sink || !stream) return {};
  // The frames the writer let go for lagging (an encoder slower than the screen) it took from the
  // sink, and never wrote: lost as the sink's own drops are.
  const qint64 writerDrops = writer && writer->videoInput ? writer->videoInput->droppedPictures() : 0;
  const RecordingFrameCounts counts = streamFrameCounts(
      *stream, sink->frameCount.load() - writerDrops,
      sink->droppedFrames.load() + sink->mismatchDroppedFrames.load() + writerDrops,
      sink->pausedFrames.load() + sink->afterStopFrames.load(), double(sink->options.fps), sink->heldEnd());
  return writer && writer->writer ? keptMovieFrameCounts(counts, *writer->writer) : counts;
}

QString MobilityCoreSCKEngine::Pipeline::cutShortReason() const {
  const auto failure = writer && writer->writer ? writer->writer->failure() : std::nullopt;
  return failure ? failure->reason() : QStringLiteral("the file could not be written");
}

MobilityCoreSCKEngine::Pipeline::FinishOutcome MobilityCoreSCKEngine::Pipeline::finish() {
  using Level = SubsystemDiagnosticsBuffer::Level;
  const QUrl url = writer->url;
  const QString path = url.toLocalFile();
  StopWaits waits(QStringLiteral("MobilityCoreSCK Pipeline (%1)").arg(QFileInfo(path).fileName()));
  const bool keep = hasRecordableFrames();
  if (keep && stream) videoQ->sync([this] { sink->holdLastPictureToStop(stream->lastTickNs()); });
  const auto writerFailed = [this] { return writer->writer->status() == MovieWriter::Status::failed; };
  int framesLeft = 0;
  waits.step(QStringLiteral("the last pictures to go to the writer"), [&] {
    framesLeft = drainIntoWriter(*videoQ, [this] {
      sink->flush();
      return sink->pendingCount();
    }, writerFailed);
  });
  if (framesLeft > 0) {
    // Counted, so that every tick of the stream is still either in the movie or said to be lost.
    sink->droppedFrames += framesLeft;
    qlog(QStringLiteral("⚠️ Pipeline: %1 frames could not be written before the end of the recording").arg(framesLeft));
  }
  if (audioFeeder) {
    waits.step(QStringLiteral("the last sound to go to the writer"), [&] {
      drainIntoWriter(*audioQ, [this] {
        audioFeeder->drainPending();
        return audioFeeder->pendingCount();
      }, writerFailed);
    });
  }
  writer->markInputsFinished();

  // The writer encodes what it holds and rewrites the movie; a long recording takes a while.
  const auto finishOnce = [&](int waitMs) {
    auto done = std::make_shared<QSemaphore>();
    writer->finishAsync([done] { done->release(); });
    bool came = false;
    waits.step(QStringLiteral("the writer to finish the movie"), [&] { came = done->tryAcquire(1, waitMs); });
    return came;
  };
  if (!keep) {
    if (writer->writer->status() == MovieWriter::Status::writing) finishOnce(kWriterFinishMs);
    removeRejectedRecordingFile(path);
    return FinishOutcome::failed;
  }
  for (int attempt = 1;; ++attempt) {
    finishOnce(kWriterFinishMs);
    const MovieWriter::Status status = writer->writer->status();
    if (status == MovieWriter::Status::completed) break;
    // A writer that failed while recording is done for good: what it kept is all there is.
    if (status == MovieWriter::Status::failed && writer->writer->failure()) {
      const QString error = writer->writer->errorText();
      if (writer->writer->keptPartialMovie()) {
        qlog(QStringLiteral("⚠️ Pipeline: Writer failed while recording (%1), kept what was written - %2")
                 .arg(error, QFileInfo(path).fileName()));
        sckDiagnostics(Level::warning, QStringLiteral("writer.failed"), QStringLiteral("Recording cut short, partial movie kept"),
                       path + QLatin1Char('\n') + error);
        return FinishOutcome::cutShort;
      }
      qlog(QStringLiteral("❌ Pipeline: Writer failed while recording (%1), nothing could be kept").arg(error));
      sckDiagnostics(Level::error, QStringLiteral("writer.failed"), QStringLiteral("Recording failed, nothing kept"),
                     path + QLatin1Char('\n') + error);
      return FinishOutcome::failed;
    }
    if (status == MovieWriter::Status::failed && attempt == 1) {
      qlog(QStringLiteral("⚠️ Pipeline: Writer failed, retrying in 1 second... (attempt 2/2)"));
      std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    if (status == MovieWriter::Status::failed) {
      const QString error = writer->writer->errorText();
      if (!error.isEmpty()) {
        qlog(QStringLiteral("❌ Pipeline: Writer failed after retry - ") + error);
        sckDiagnostics(Level::error, QStringLiteral("writer.finish"), QStringLiteral("Writer failed after retry"),
                       path + QLatin1Char('\n') + error);
      } else {
        qlog(QStringLiteral("❌ Pipeline: Writer failed after retry with unknown error"));
        sckDiagnostics(Level::error, QStringLiteral("writer.finish"), QStringLiteral("Writer failed after retry (no NSError)"),
                       path);
      }
      if (sink->droppedFrames.load() >= 1)
        qlog(QStringLiteral("⚠️ Pipeline: Dropped %1 frames during recording").arg(sink->droppedFrames.load()));
      return FinishOutcome::failed;
    }
    qlog(QStringLiteral("⚠️ Pipeline: Writer status is %1, expected .completed").arg(int(status)));
    sckDiagnostics(Level::warning, QStringLiteral("writer.finish"), QStringLiteral("Writer status unexpected after finish"),
                   QStringLiteral("status=%1 path=%2").arg(int(status)).arg(path));
    return FinishOutcome::failed;
  }
  const MovieWriter::Status finalStatus = writer->writer->status();
  if (finalStatus != MovieWriter::Status::completed) {
    qlog(QStringLiteral("⚠️ Pipeline: Writer status is %1 after finish, expected .completed").arg(int(finalStatus)));
    sckDiagnostics(Level::warning, QStringLiteral("writer.finish"), QStringLiteral("Final writer status not completed"),
                   QStringLiteral("status=%1 path=%2").arg(int(finalStatus)).arg(path));
    return FinishOutcome::failed;
  }
  const QFileInfo info(path);
  if (!info.exists()) {
    qlog(QStringLiteral("❌ Pipeline: File does not exist at ") + path);
    sckDiagnostics(Level::error, QStringLiteral("output.missing"), QStringLiteral("File missing after finish"), path);
    return FinishOutcome::failed;
  }
  if (info.size() == 0) {
    qlog(QStringLiteral("❌ Pipeline: File exists but is empty (0 bytes)"));
    sckDiagnostics(Level::error, QStringLiteral("output.empty"), QStringLiteral("Output file is 0 bytes"), path);
    return FinishOutcome::failed;
  }
  const RecordingFrameCounts counts = frameCounts();
  if (counts.skipped > 0) {
    qlog(QStringLiteral("⚠️ Pipeline: Dropped %1 frames during recording (%2)").arg(counts.skipped).arg(counts.summary()));
    sckDiagnostics(Level::warning, QStringLiteral("frames.dropped"), QStringLiteral("Dropped %1 frames").arg(counts.skipped),
                   path + QLatin1Char('\n') + counts.summary());
  }
  qlog(QStringLiteral("✅ Pipeline: Successfully finished writing - ") + info.fileName());
  sckDiagnostics(Level::info, QStringLiteral("writer.finish"), QStringLiteral("Successfully finished writing"), path);
  return FinishOutcome::saved;
}
