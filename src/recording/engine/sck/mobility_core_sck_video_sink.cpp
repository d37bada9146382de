#include "recording/engine/sck/mobility_core_sck_video_sink.h"

#include "recording/engine/primitives/pending_frame_shedding.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/movie_writer.h"
#include "recording/engine/primitives/frame_image_context.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/primitives/sck_frame_normalization.h"
#include "recording/manager/recording_exclusion_masking_controller.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <utility>

namespace {
constexpr int kSinkHealthIntervalMs = 30000;
}

MobilityCoreSCKEngine::VideoSink::VideoSink(std::shared_ptr<MCWriterBundle> writer, MediaTime t0Host, int expectedW,
                                            int expectedH, SerialQueue* queue, const MobilityCoreOptions& options,
                                            std::optional<quint32> displayID, bool regionDiagnosticsEnabled,
                                            MCPauseTimeline* pauseTimeline,
                                            MobilityCoreExclusionMonitor* exclusionMonitor,
                                            const std::atomic<int64_t>* stopHostNs)
    : writer(std::move(writer)),
      t0Host(t0Host),
      expectedW(expectedW),
      expectedH(expectedH),
      queue(queue),
      options(options),
      displayID(displayID),
      regionDiagnosticsEnabled(regionDiagnosticsEnabled),
      pauseTimeline(pauseTimeline),
      exclusionMonitor(exclusionMonitor),
      stopHostNs(stopHostNs),
      m_ciContext(std::make_unique<FrameImageContext>()) {}

MobilityCoreSCKEngine::VideoSink::~VideoSink() = default;

void MobilityCoreSCKEngine::VideoSink::start() {
  writer->startIfNeeded();
  if (exclusionMasking) exclusionMasking->startWindowScanning();
  static std::atomic<quint64> s_generations{0};
  const quint64 generation = ++s_generations;
  m_healthGeneration.store(generation);
  scheduleHealth(generation);
  std::weak_ptr<VideoSink> weak = weak_from_this();
  writer->videoInput->requestMediaDataWhenReady(queue, [weak] {
    if (auto self = weak.lock()) self->drainPendingFrames();
  });
}

void MobilityCoreSCKEngine::VideoSink::scheduleHealth(quint64 generation) {
  std::weak_ptr<VideoSink> weak = weak_from_this();
  Scheduler::main().after(kSinkHealthIntervalMs, [weak, generation] {
    auto self = weak.lock();
    if (!self || self->m_healthGeneration.load() != generation) return;
    self->queue->async([weak] {
      if (auto sink = weak.lock()) sink->checkHealth();
    });
    self->scheduleHealth(generation);
  });
}

void MobilityCoreSCKEngine::VideoSink::stopTimers() {
  if (exclusionMasking) exclusionMasking->stopWindowScanning();
  m_healthGeneration.store(0);
}

void MobilityCoreSCKEngine::VideoSink::handleFrame(const CaptureFrame& frame) {
  const PixelBuffer& image = frame.sample.pixels;
  if (frame.status == CaptureFrame::Status::stopped || image.isNull()) return;
  if (m_writerFailed) return;  // the recording is being stopped; nothing more can be written
  // The stream goes on delivering until the stop reaches it, which on a loaded machine is a while
  // after the stop's instant, and the sound ends at that instant: a picture captured after it
  // would add ticks the sound does not reach. One captured before it stays, however late it comes.
  if (const int64_t stopNs = stopHostNs ? stopHostNs->load() : 0;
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
  if (!m_ciContext) {
    ++mismatchDroppedFrames;
    return;
  }
  const std::optional<PixelBuffer> writable =
      sinkWritableFrame(frame, expectedW, expectedH, *m_ciContext, QStringLiteral("VideoSink"), mismatchDroppedFrames,
                        m_loggedFrameCorrection);
  if (!writable) return;
  const PixelBuffer& buffer = *writable;
  if (regionDiagnosticsEnabled && !m_loggedRegionFirstFrameDiagnostics) {
    m_loggedRegionFirstFrameDiagnostics = true;
    qlog(QStringLiteral("🔍 VideoSink region: first frame pixel buffer %1×%2, format %3, BGRA=true (expected %4×%5)")
             .arg(buffer.width())
             .arg(buffer.height())
             .arg(0x42475241u)
             .arg(expectedW)
             .arg(expectedH));
  }
  writer->startIfNeeded();

  MediaTime time = movieTime(frame.sample.presentationTime(), *paused);
  if (m_lastPTS.isValid() && time <= m_lastPTS) time = m_lastPTS + MediaTime(1, 600);
  m_lastPTS = time;
  m_lastFrameHostNs = frame.sample.presentationTime().convertScale(MediaTime::kHostTimescale).value();

  std::weak_ptr<VideoSink> weak = weak_from_this();
  m_pipOrder.submit(options.allowHeadlessCameraInjection, buffer, time, weak, queue,
                    [weak](const PixelBuffer& frameBuffer, MediaTime frameAt) {
                      if (auto self = weak.lock()) self->enqueueFrame(frameBuffer, frameAt);
                    });
}

MediaTime MobilityCoreSCKEngine::VideoSink::movieTime(MediaTime host, MediaTime paused) const {
  MediaTime time = host - t0Host;
  if (paused.isValid() && paused.value() > 0) time = time - paused;
  if (!time.isValid() || time.value() < 0) time = MediaTime::zero();
  return time.convertScale(600);
}

void MobilityCoreSCKEngine::VideoSink::holdLastPictureToStop(int64_t streamLastTickNs) {
  const int64_t stopNs = stopHostNs ? stopHostNs->load() : 0;
  // Only a picture that reached the queue as the last one (not one still being composited).
  if (m_writerFailed || m_lastQueued.isNull() || m_lastQueuedTime != m_lastPTS || options.fps <= 0) return;
  const std::optional<HeldEndTick> held =
      heldEndTick(m_lastFrameHostNs, stopNs, 1'000'000'000 / options.fps, streamLastTickNs, pauseTimeline);
  if (!held) return;
  const MediaTime at(held->tickNs, MediaTime::kHostTimescale);
  const std::optional<MediaTime> paused = pauseTimeline ? pauseTimeline->pausedHostBeforeUnpaused(at) : MediaTime::zero();
  if (!paused) return;
  const MediaTime time = movieTime(at, *paused);
  if (time <= m_lastPTS) return;
  m_lastPTS = time;
  m_heldCounted = held->countedTicks;
  m_heldUncounted = held->uncountedTicks;
  m_heldToStop = true;
  enqueueFrame(m_lastQueued, time);
}

std::optional<HeldEndTick> MobilityCoreSCKEngine::VideoSink::heldEnd() const {
  if (!m_heldToStop.load()) return std::nullopt;
  HeldEndTick held;
  held.countedTicks = m_heldCounted.load();
  held.uncountedTicks = m_heldUncounted.load();
  return held;
}

void MobilityCoreSCKEngine::VideoSink::enqueueFrame(const PixelBuffer& buffer, MediaTime time) {
  m_lastQueued = buffer;
  m_lastQueuedTime = time;
  if (int(m_pending.size()) >= maxPendingFrames) {
    // Its tick is lost either way and counted; a distinct picture only when no repeat could go.
    const PendingFrameShed shed = shedOnePendingFrame(m_pending, buffer.pictureId());
    if (shed == PendingFrameShed::oldestDistinct) ++droppedPictures;
    const qint64 dropped = ++droppedFrames;
    if (dropped % 10 == 0)
      qlog(QStringLiteral("⚠️ VideoSink: Queue full, dropped %1 frames (writer too slow)").arg(dropped));
    if (shed == PendingFrameShed::incomingRepeat) return drainPendingFrames();
  }
  m_pending.push_back({buffer, time});
  if (int(m_pending.size()) > peakPendingFrames.load()) peakPendingFrames.store(int(m_pending.size()));
  // Our writer offers readiness after every frame it takes and on a short pump; a frame that
  // arrives while it is ready goes straight on rather than waiting for the next offer.
  drainPendingFrames();
}

std::vector<MediaTime> MobilityCoreSCKEngine::VideoSink::pendingTimes() const {
  std::vector<MediaTime> times;
  for (const PendingFrame& f : m_pending) times.push_back(f.time);
  return times;
}

void MobilityCoreSCKEngine::VideoSink::drainPendingFrames() {
  if (!writer->videoInput->isReadyForMoreMediaData()) return;
  appendLoop(false);
}

void MobilityCoreSCKEngine::VideoSink::flush() { appendLoop(true); }

void MobilityCoreSCKEngine::VideoSink::appendLoop(bool fromFlush) {
  const QString where = fromFlush ? QStringLiteral(" in flush()") : QString();
  while (!m_pending.empty()) {
    if (fromFlush && !writer->videoInput->isReadyForMoreMediaData()) return;
    PendingFrame entry = std::move(m_pending.front());
    m_pending.pop_front();
    const bool appended = writer->videoAdaptor && writer->videoAdaptor->appendPixelBuffer(entry.buffer, entry.time);
    if (!appended && writer->writer->status() == MovieWriter::Status::failed) {
      // Said once: the writer takes nothing more, and the engine stops the recording.
      m_pending.clear();
      if (std::exchange(m_writerFailed, true)) return;
      const QString error = writer->writer->errorText();
      qlog(error.isEmpty() ? QStringLiteral("❌ VideoSink: Append failed%1 - writer status is .failed").arg(where)
                           : QStringLiteral("❌ VideoSink: Append failed%1 - %2").arg(where, error));
      return;
    }
    if (!appended) {
      // Lost, not written: the recording's counts and its every-frame checks must see it.
      const qint64 refused = ++refusedFrames;
      ++droppedFrames;
      if (refused == 1)
        qlog(QStringLiteral("⚠️ VideoSink: The writer did not take a frame%1 - %2 (counted as dropped)")
                 .arg(where, mcRefusedPictureReason(*writer, entry.buffer, entry.time)));
      continue;
    }
    ++frameCount;
    if (!fromFlush && !writer->videoInput->isReadyForMoreMediaData()) return;
  }
}

void MobilityCoreSCKEngine::VideoSink::checkHealth() {
  if (writer->writer->status() == MovieWriter::Status::failed) {
    const QString error = writer->writer->errorText();
    qlog(error.isEmpty() ? QStringLiteral("⚠️ VideoSink Health: Writer status is .failed")
                         : QStringLiteral("⚠️ VideoSink Health: Writer status is .failed - ") + error);
  }
  const double fill = double(m_pending.size()) / double(maxPendingFrames) * 100.0;
  if (fill > 75)
    qlog(QStringLiteral("⚠️ VideoSink Health: Queue depth is %1/%2 (%3%)")
             .arg(m_pending.size())
             .arg(maxPendingFrames)
             .arg(QString::number(fill, 'f', 0)));
  const QStorageInfo storage(QFileInfo(writer->url.toLocalFile()).absolutePath());
  if (!storage.isValid()) {
    qlog(QStringLiteral("⚠️ VideoSink Health: Cannot check disk space - the folder's volume cannot be read"));
  } else {
    const double gigabytes = double(storage.bytesAvailable()) / 1000000000.0;
    if (storage.bytesAvailable() >= 0 && gigabytes < 1)
      qlog(QStringLiteral("⚠️ VideoSink Health: Low disk space - %1 GB free").arg(QString::number(gigabytes, 'f', 2)));
  }
  const qint64 dropped = droppedFrames.load();
  if (dropped >= 1 && dropped % 50 == 0) qlog(QStringLiteral("⚠️ VideoSink Health: Dropped %1 frames total").arg(dropped));
}
