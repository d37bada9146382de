#include "recording/appcore/engine/app_core_sink.h"

#include "recording/engine/primitives/pending_frame_shedding.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/movie_writer.h"
#include "recording/appcore/app_core_app_audio_sample_processor.h"
#include "recording/engine/primitives/frame_image_context.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/primitives/sck_frame_normalization.h"
#include "recording/manager/recording_exclusion_masking_controller.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <utility>

namespace {
constexpr int kAppCoreSinkHealthIntervalMs = 30000;

QString appCoreSinkBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
}  // namespace

AppCoreSink::AppCoreSink(const Request& r)
    : writer(r.writer),
      t0Host(r.t0Host),
      expectedW(r.expectedW),
      expectedH(r.expectedH),
      videoQueue(r.videoQueue),
      audioQueue(r.audioQueue),
      appAudioFeeder(r.appAudioFeeder),
      options(r.options),
      displayID(r.displayID),
      processScreenCaptureAppAudio(r.processScreenCaptureAppAudio),
      exclusionMasking(r.exclusionMasking),
      pauseTimeline(r.pauseTimeline),
      m_ciContext(std::make_unique<FrameImageContext>()) {
  if (appAudioFeeder && processScreenCaptureAppAudio)
    m_appAudioSampleProcessor =
        std::make_unique<AppCoreAppAudioSampleProcessor>(appAudioFeeder, options, QStringLiteral("AppCoreAudio(app)"));
  qlog(QStringLiteral("📹 AppCoreSink: Initialized with allowHeadlessCameraInjection=%1, enableCamera=%2")
           .arg(appCoreSinkBool(options.allowHeadlessCameraInjection), appCoreSinkBool(options.enableCamera)));
}

AppCoreSink::~AppCoreSink() = default;

void AppCoreSink::start() {
  writer->startIfNeeded();
  if (exclusionMasking) exclusionMasking->startWindowScanning();
  static std::atomic<quint64> s_appCoreSinkGenerations{0};
  const quint64 generation = ++s_appCoreSinkGenerations;
  m_healthGeneration.store(generation);
  scheduleHealth(generation);
  std::weak_ptr<AppCoreSink> weak = weak_from_this();
  videoQueue->async([weak] {
    if (auto self = weak.lock()) self->m_started = true;
  });
  writer->videoInput->requestMediaDataWhenReady(videoQueue, [weak] {
    if (auto self = weak.lock()) self->drainPendingFrames();
  });
}

void AppCoreSink::scheduleHealth(quint64 generation) {
  std::weak_ptr<AppCoreSink> weak = weak_from_this();
  Scheduler::main().after(kAppCoreSinkHealthIntervalMs, [weak, generation] {
    auto self = weak.lock();
    if (!self || self->m_healthGeneration.load() != generation) return;
    self->videoQueue->async([weak] {
      if (auto sink = weak.lock()) sink->checkHealth();
    });
    self->scheduleHealth(generation);
  });
}

void AppCoreSink::stopMonitoring() {
  if (exclusionMasking) exclusionMasking->stopWindowScanning();
  m_healthGeneration.store(0);
}

MediaTime AppCoreSink::frameTime(MediaTime presentation, MediaTime t0Host, MediaTime totalPaused, MediaTime lastPTS) {
  MediaTime time = presentation - t0Host;
  if (totalPaused.isValid() && totalPaused.value() > 0) time = time - totalPaused;
  if (!time.isValid() || time.value() < 0) time = MediaTime::zero();
  time = time.convertScale(600);
  if (lastPTS.isValid() && time <= lastPTS) time = lastPTS + MediaTime(1, 600);
  return time;
}

void AppCoreSink::handleAudioSample(const AudioSampleBuffer& captured) {
  if (!processScreenCaptureAppAudio) return;
  // The screen's sound starts before the picture's anchor is set: what came before it is not
  // part of the recording, nor is what arrives after the stop's moment while it drains.
  if (!m_soundAnchor) return;
  std::optional<AudioSampleBuffer> kept = mcSoundCapturedFrom(captured, *m_soundAnchor);
  const int64_t endNs = soundEndNs.load();
  if (kept && endNs > 0) kept = mcSoundCapturedBefore(*kept, MediaTime(endNs, MediaTime::kHostTimescale));
  if (!kept) return;
  if (!m_appAudioSampleProcessor) return;
  if (!pauseTimeline) {
    m_appAudioSampleProcessor->process(*kept, t0Host);
    return;
  }
  // Cut by the same pauses as the picture, by when it was captured.
  const std::optional<MCUnpausedSound> unpaused = mcSoundOutsidePauses(*kept, *pauseTimeline);
  if (!unpaused) return;
  const MediaTime paused = unpaused->pausedBefore;
  m_appAudioSampleProcessor->process(unpaused->buffer,
                                     paused.isValid() && paused.value() > 0 ? t0Host + paused : t0Host);
}

void AppCoreSink::handleFrame(const CaptureFrame& frame) {
  const PixelBuffer& image = frame.sample.pixels;
  if (frame.status == CaptureFrame::Status::stopped || image.isNull()) return;
  if (m_writerFailed) return;  // the recording is being stopped; nothing more can be written
  // The sound ends at the stop's instant: a picture captured at or after it would add a tick the
  // sound does not reach. One captured before it stays, however late it comes.
  if (const int64_t stopNs = soundEndNs.load();
      stopNs > 0 && frame.sample.presentationTime() >= MediaTime(stopNs, MediaTime::kHostTimescale)) {
    ++afterStopFrames;
    return;
  }
  // Placed by its tick, not by when it got here: a tick before the pause is kept, one in it (also
  // in the part of its last tick after the resume) is not.
  const std::optional<MediaTime> paused =
      pauseTimeline ? pauseTimeline->pausedHostBeforeUnpaused(frame.sample.presentationTime()) : MediaTime::zero();
  if (!paused) {
    ++pausedFrames;
    return;
  }
  const std::optional<PixelBuffer> writable =
      sinkWritableFrame(frame, expectedW, expectedH, *m_ciContext, QStringLiteral("AppCoreSink"), mismatchDroppedFrames,
                        m_loggedFrameCorrection);
  if (!writable) return;
  const PixelBuffer& buffer = *writable;
  writer->startIfNeeded();
  const MediaTime time = frameTime(frame.sample.presentationTime(), t0Host, *paused, m_lastPTS);
  m_lastPTS = time;
  m_lastFrameHostNs = frame.sample.presentationTime().convertScale(MediaTime::kHostTimescale).value();

  std::weak_ptr<AppCoreSink> weak = weak_from_this();
  m_pipOrder.submit(options.allowHeadlessCameraInjection, buffer, time, weak, videoQueue,
                    [weak](const PixelBuffer& frameBuffer, MediaTime frameAt) {
                      if (auto self = weak.lock()) self->enqueueFrame(frameBuffer, frameAt);
                    });
}

void AppCoreSink::holdLastPictureToStop(int64_t streamLastTickNs) {
  // Only a picture that reached the queue as the last one (not one still being composited).
  if (m_writerFailed || m_lastQueued.isNull() || m_lastQueuedTime != m_lastPTS || options.fps <= 0) return;
  const std::optional<HeldEndTick> held =
      heldEndTick(m_lastFrameHostNs, soundEndNs.load(), 1'000'000'000 / options.fps, streamLastTickNs, pauseTimeline);
  if (!held) return;
  const MediaTime at(held->tickNs, MediaTime::kHostTimescale);
  const std::optional<MediaTime> paused = pauseTimeline ? pauseTimeline->pausedHostBeforeUnpaused(at) : MediaTime::zero();
  if (!paused) return;
  const MediaTime time = frameTime(at, t0Host, *paused, MediaTime::invalid());
  if (time <= m_lastPTS) return;
  m_lastPTS = time;
  m_heldCounted = held->countedTicks;
  m_heldUncounted = held->uncountedTicks;
  m_heldToStop = true;
  enqueueFrame(m_lastQueued, time);
}

std::optional<HeldEndTick> AppCoreSink::heldEnd() const {
  if (!m_heldToStop.load()) return std::nullopt;
  HeldEndTick held;
  held.countedTicks = m_heldCounted.load();
  held.uncountedTicks = m_heldUncounted.load();
  return held;
}

void AppCoreSink::enqueueFrame(const PixelBuffer& buffer, MediaTime time) {
  m_lastQueued = buffer;
  m_lastQueuedTime = time;
  if (int(m_pending.size()) >= maxPendingFrames) {
    // Its tick is lost either way and counted; a distinct picture only when no repeat could go.
    const PendingFrameShed shed = shedOnePendingFrame(m_pending, buffer.pictureId());
    if (shed == PendingFrameShed::oldestDistinct) ++droppedPictures;
    const qint64 dropped = ++droppedFrames;
    if (dropped % 10 == 0) qlog(QStringLiteral("⚠️ AppCoreSink: Queue full, dropped %1 frames (writer too slow)").arg(dropped));
    if (shed == PendingFrameShed::incomingRepeat) {
      if (m_started) drainPendingFrames();
      return;
    }
  }
  m_pending.push_back({buffer, time});
  // Our writer offers readiness after every frame it takes and on a short pump: a frame that
  // arrives while it is ready goes straight on instead of waiting for the next offer.
  if (m_started) drainPendingFrames();
}

std::vector<MediaTime> AppCoreSink::pendingTimes() const {
  std::vector<MediaTime> times;
  for (const PendingFrame& f : m_pending) times.push_back(f.time);
  return times;
}

void AppCoreSink::drainPendingFrames() {
  if (!writer->videoInput->isReadyForMoreMediaData()) return;
  appendLoop(false);
}

void AppCoreSink::flush() { appendLoop(true); }

void AppCoreSink::appendLoop(bool fromFlush) {
  const QString where = fromFlush ? QStringLiteral(" in flush()") : QString();
  while (!m_pending.empty()) {
    if (fromFlush && !writer->videoInput->isReadyForMoreMediaData()) return;
    PendingFrame entry = std::move(m_pending.front());
    m_pending.pop_front();
    const bool appended = writer->videoAdaptor && writer->videoAdaptor->appendPixelBuffer(entry.buffer, entry.time);
    if (!appended) {
      if (writer->writer->status() == MovieWriter::Status::failed) {
        // Said once: the writer takes nothing more, and the engine stops the recording.
        m_pending.clear();
        if (std::exchange(m_writerFailed, true)) return;
        const QString error = writer->writer->errorText();
        qlog(error.isEmpty() ? QStringLiteral("❌ AppCoreSink: Append failed%1 - writer status is .failed").arg(where)
                             : QStringLiteral("❌ AppCoreSink: Append failed%1 - %2").arg(where, error));
        return;
      }
      // Lost, not written: the recording's counts and its every-frame checks must see it.
      const qint64 refused = ++refusedFrames;
      ++droppedFrames;
      if (refused == 1)
        qlog(QStringLiteral("⚠️ AppCoreSink: The writer did not take a frame%1 - %2 (counted as dropped)")
                 .arg(where, mcRefusedPictureReason(*writer, entry.buffer, entry.time)));
      continue;
    }
    ++frameCount;
    if (!fromFlush && !writer->videoInput->isReadyForMoreMediaData()) return;
  }
}

void AppCoreSink::checkHealth() {
  if (writer->writer->status() == MovieWriter::Status::failed) {
    const QString error = writer->writer->errorText();
    qlog(error.isEmpty() ? QStringLiteral("⚠️ AppCoreSink Health: Writer status is .failed")
                         : QStringLiteral("⚠️ AppCoreSink Health: Writer status is .failed - ") + error);
  }
  const double fill = double(m_pending.size()) / double(maxPendingFrames) * 100.0;
  if (fill > 75)
    qlog(QStringLiteral("⚠️ AppCoreSink Health: Queue depth is %1/%2 (%3%)")
             .arg(m_pending.size())
             .arg(maxPendingFrames)
             .arg(QString::number(fill, 'f', 0)));
  const QStorageInfo storage(QFileInfo(writer->writer->path()).absolutePath());
  if (!storage.isValid()) {
    qlog(QStringLiteral("⚠️ AppCoreSink Health: Cannot check disk space - the folder's volume cannot be read"));
  } else if (storage.bytesAvailable() >= 0) {
    const double gigabytes = double(storage.bytesAvailable()) / 1000000000.0;
    if (gigabytes < 1)
      qlog(QStringLiteral("⚠️ AppCoreSink Health: Low disk space - %1 GB free").arg(QString::number(gigabytes, 'f', 2)));
  }
  const qint64 dropped = droppedFrames.load();
  if (dropped >= 1 && dropped % 50 == 0) qlog(QStringLiteral("⚠️ AppCoreSink Health: Dropped %1 frames total").arg(dropped));
}

bool AppCoreSink::finish() {
  stopMonitoring();
  videoQueue->sync([this] { flush(); });
  const qint64 dropped = droppedFrames.load();
  const auto logDropped = [dropped] {
    if (dropped > 0) qlog(QStringLiteral("⚠️ AppCoreSink: Dropped %1 frames during recording").arg(dropped));
  };
  const MovieWriter::Status status = writer->writer->status();
  if (status == MovieWriter::Status::completed) {
    // Where the writer finished it: its folder may have been renamed or moved while it recorded.
    const QString path = writer->writer->path();
    const QFileInfo info(path);
    if (!info.exists()) {
      qlog(QStringLiteral("❌ AppCoreSink: File does not exist at ") + path);
      return false;
    }
    if (info.size() == 0) {
      qlog(QStringLiteral("❌ AppCoreSink: File exists but is empty (0 bytes)"));
      return false;
    }
    logDropped();
    qlog(QStringLiteral("✅ AppCoreSink: Successfully finished writing - ") + info.fileName());
    return true;
  }
  if (status == MovieWriter::Status::failed) {
    const QString error = writer->writer->errorText();
    qlog(error.isEmpty() ? QStringLiteral("❌ AppCoreSink: Writer failed with unknown error")
                         : QStringLiteral("❌ AppCoreSink: Writer failed - ") + error);
    logDropped();
    return false;
  }
  qlog(QStringLiteral("⚠️ AppCoreSink: Writer status is %1, expected .completed").arg(int(status)));
  return false;
}
