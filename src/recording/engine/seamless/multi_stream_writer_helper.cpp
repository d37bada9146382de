#include "recording/engine/seamless/multi_stream_writer_helper.h"

#include "recording/engine/primitives/stream_frame_counts.h"

#include "recording/engine/primitives/pending_frame_shedding.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/movie_writer.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording/engine/core/mobility_core_verifier.h"
#include "recording/engine/primitives/frame_image_context.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/primitives/sck_frame_normalization.h"
#include "recording/engine/primitives/writer_drain.h"
#include "recording/engine/seamless/seamless_active_display_sink.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QStorageInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

namespace {
constexpr int kMultiStreamHealthIntervalMs = 30000;
constexpr int kMultiStreamFinishWaitMs = 15 * 60 * 1000;
constexpr qint64 kMultiStreamVerifyDelayNs = 150000000;
}  // namespace

std::shared_ptr<MultiStreamWriterHelper> MultiStreamWriterHelper::make(SerialQueue* audioQ, SerialQueue* videoQ) {
  return std::shared_ptr<MultiStreamWriterHelper>(new MultiStreamWriterHelper(audioQ, videoQ));
}

MultiStreamWriterHelper::MultiStreamWriterHelper(SerialQueue* audioQ, SerialQueue* videoQ)
    : m_audioQ(audioQ), m_videoQ(videoQ), m_ciContext(std::make_unique<FrameImageContext>()) {}

MultiStreamWriterHelper::~MultiStreamWriterHelper() {
  m_healthGeneration.store(0);
  if (m_micCap) m_micCap->stop();
}

EngineResult<std::shared_ptr<MCWriterBundle>> MultiStreamWriterHelper::prepareWriter(const QUrl& url, int width,
                                                                                     int height,
                                                                                     const MobilityCoreOptions& options) {
  qint64 bitRate = 0;
  if (width < 2 || height < 2 || __builtin_mul_overflow(qint64(width) * qint64(height), options.bitRatePerPixel, &bitRate) ||
      bitRate <= 0)
    return MobilityCoreError::writerInitializationFailed(MobilityCoreError::engineError(
        QStringLiteral("Invalid Active Display movie size %1x%2").arg(width).arg(height)));
  const std::optional<int32_t> rate = MCAudioPCM::roundedRate(options.audioSampleRate);
  if (!rate || *rate <= 0)
    return MobilityCoreError::writerInitializationFailed(MobilityCoreError::engineError(
        QStringLiteral("Invalid audio sample rate %1").arg(options.audioSampleRate)));
  // The container the file's extension names: an ".mp4" file is a real MPEG-4 file.
  const MovieFileType type =
      options.container == MobilityCoreContainer::mp4 ? MovieFileType::mpeg4 : MovieFileType::quickTimeMovie;
  auto created = makeAssetWriter(url, type);
  if (!created) return created.failure();
  std::shared_ptr<MovieWriter> movie = created.value();
  if (onWriterFailed) {
    const auto failed = onWriterFailed;
    movie->setFailureHandler([failed](const MovieWriterFailure& failure) { failed(failure.reason()); });
  }

  MovieVideoSettings video;
  video.codec = VideoCodec::h264;
  video.width = width;
  video.height = height;
  video.averageBitRate = bitRate;
  video.expectedFrameRate = int(std::clamp<qint64>(options.fps, 1, 120));
  video.yieldsToCapture = true;
  auto videoInput = MovieWriterInput::video(video);
  videoInput->expectsMediaDataInRealTime = true;
  // What is on screen is on disk within a second, however busy the machine: a crash keeps it.
  videoInput->dropsPicturesPastLagBound = true;
  auto bundle = std::make_shared<MCWriterBundle>();
  bundle->url = QUrl::fromLocalFile(movie->path());
  bundle->writer = movie;
  bundle->videoInput = videoInput;
  bundle->videoAdaptor = std::make_shared<PixelBufferAdaptor>(videoInput);
  movie->addInput(videoInput);
  // An audio track only when something will fill it: a movie with an empty audio track is not
  // one every player takes.
  if (options.captureMicrophone) {
    auto audioInput = MovieWriterInput::audio(mcAudioSettings(options.audioSampleRate, options.audioBitrate));
    audioInput->expectsMediaDataInRealTime = true;
    movie->addInput(audioInput);
    bundle->audioInput = audioInput;
  }
  m_writer = bundle;
  expectedW = width;
  expectedH = height;
  // Pauses last whole ticks of the streams' rate, so the picture after one keeps to their ticks.
  pauseTimeline.reset(video.expectedFrameRate);
  m_ticksPerSecond = video.expectedFrameRate;
  // A new movie: its ticks count from its own time zero.
  m_videoQ->sync([this] {
    m_lastTick = -1;
    m_anchorTick = -1;
    m_anchorMovieNs = 0;
    m_lastQueued = PixelBuffer();
    m_lastQueuedTime = MediaTime::invalid();
  });
  m_expectedSampleRateInt = *rate;
  if (MCAudioPCM::makeFormatDescription(*rate, 2))
    qlog(QStringLiteral("🎧 SeamlessAudio: Initialized audio processing (sampleRate=%1Hz)").arg(*rate));
  else
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Failed to create audio format description, processing will use fallback"));
  return bundle;
}

void MultiStreamWriterHelper::startFeeding() {
  if (!m_writer) return;
  m_writer->startIfNeeded();
  startHealthMonitor();
  // The sound track's feeder goes with the writer; the microphone only hands it buffers.
  if (m_writer->audioInput && !m_audioFeeder) {
    m_audioFeeder = MCAudioFeeder::make(m_writer->audioInput, m_audioQ);
    if (m_audioFeeder) m_audioFeeder->start();
  }
  std::weak_ptr<MultiStreamWriterHelper> weak = weak_from_this();
  m_writer->videoInput->requestMediaDataWhenReady(m_videoQ, [weak] {
    if (auto self = weak.lock()) self->drainPendingFrames(false);
  });
}

void MultiStreamWriterHelper::appendVideoFrame(const PixelBuffer& input, MediaTime time) {
  if (!m_writer) return;
  // The streams go on delivering while the stop takes them down (it waits for the interface
  // thread, then stops one display after the other), and the sound ends at the stop: a picture
  // captured after it would add a tick the sound does not reach.
  const MediaTime captured = t0Host + time;
  if (const int64_t stopNs = stopHostNs.load();
      stopNs > 0 && captured >= MediaTime(stopNs, MediaTime::kHostTimescale))
    return;
  // Placed by its tick, not by when it got here: a tick before the pause is kept even when it
  // comes after the pause began, one in the pause (also in the part of its last tick after the
  // resume) is not.
  const std::optional<MediaTime> paused = pauseTimeline.pausedHostBeforeUnpaused(captured);
  if (!paused) return;
  // Every format a PixelBuffer holds (BGRA, NV12) is one the writer takes.
  PixelBuffer frame = input;
  const int width = frame.width();
  const int height = frame.height();
  if (frame.isNull() || width < 1 || height < 1) {
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Invalid pixel buffer dimensions - got %1x%2").arg(width).arg(height));
    ++uncorrectedMismatchDrops;
    return;
  }
  if (width != expectedW || height != expectedH) {
    std::optional<PixelBuffer> boxed = letterboxedPixelBuffer(frame, expectedW, expectedH, m_ciContext.get());
    if (!boxed) {
      qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Failed to letterbox frame %1x%2 to %3x%4")
               .arg(width)
               .arg(height)
               .arg(expectedW)
               .arg(expectedH));
      ++uncorrectedMismatchDrops;
      return;
    }
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    if (!loggedLetterboxInputSizes.contains(size)) {
      loggedLetterboxInputSizes.insert(size);
      qlog(QStringLiteral("🎞️ MultiStreamWriterHelper: Letterboxing %1 to %2x%3").arg(size).arg(expectedW).arg(expectedH));
    }
    frame = *boxed;
  }
  m_writer->startIfNeeded();
  if (paused->isValid() && *paused > MediaTime::zero()) {
    time = time - *paused;
    if (!time.isValid() || time < MediaTime::zero()) time = MediaTime::zero();
  }
  int64_t capturedNs = captured.convertScale(MediaTime::kHostTimescale).value();
  if (m_ticksPerSecond > 0) {
    // Every display's stream ticks at the movie's rate but from its own start, so after a switch
    // the pictures come between the movie's ticks: each goes on a tick of the movie. A stream's
    // pictures keep their distance in ticks from the first of them that went on the movie's
    // nearest tick (so one whose ticks lie halfway between the movie's loses none to jitter);
    // a picture off that stream's ticks (another display's) goes again on the nearest tick. A
    // picture for a tick that already has one takes its place while it waits, or is left out:
    // the picture never runs ahead of the sound.
    const int64_t movieNs = time.convertScale(MediaTime::kHostTimescale).value();
    const auto tickNs = [this](int64_t tick) { return tick * 1'000'000'000 / m_ticksPerSecond; };
    const auto nearestTick = [this](int64_t ns) {
      return (ns * m_ticksPerSecond + (ns >= 0 ? 500'000'000 : -500'000'000)) / 1'000'000'000;
    };
    int64_t tick = 0;
    const int64_t fromAnchor = movieNs - m_anchorMovieNs;
    const int64_t ticksFromAnchor = nearestTick(fromAnchor);
    if (m_anchorTick >= 0 && std::abs(fromAnchor - tickNs(ticksFromAnchor)) <= tickNs(1) / 4) {
      tick = m_anchorTick + ticksFromAnchor;
    } else {
      tick = nearestTick(movieNs);
      m_anchorTick = tick;
      m_anchorMovieNs = movieNs;
    }
    const bool sameTick = m_lastTick >= 0 && tick <= m_lastTick;
    if (sameTick) tick = m_lastTick;
    const int64_t placedHostNs = capturedNs + (tickNs(tick) - movieNs);
    // Placed on a tick the stop's instant or a pause has reached: the sound ends before it.
    if (const int64_t stopNs = stopHostNs.load(); stopNs > 0 && placedHostNs >= stopNs) return;
    if (!pauseTimeline.pausedHostBeforeUnpaused(MediaTime(placedHostNs, MediaTime::kHostTimescale))) return;
    m_lastTick = tick;
    capturedNs = placedHostNs;
    time = sameTick && m_lastPTS.isValid() ? m_lastPTS : MediaTime(tick, m_ticksPerSecond).convertScale(600);
  } else {
    time = time.convertScale(600);
    if (m_lastPTS.isValid() && time <= m_lastPTS) time = m_lastPTS + MediaTime(1, 600);
  }
  if (!m_lastPTS.isValid()) m_firstPTS = time;
  m_lastPTS = time;
  m_lastFrameHostNs = capturedNs;
  std::weak_ptr<MultiStreamWriterHelper> weak = weak_from_this();
  m_videoQ->async([weak, frame, time] {
    if (auto self = weak.lock()) self->enqueueFrame(frame, time);
  });
}

int64_t MultiStreamWriterHelper::tickBoundaryFromNs(int64_t ns) const {
  if (m_lastFrameHostNs <= 0 || m_ticksPerSecond <= 0) return ns;
  const int64_t interval = 1'000'000'000 / m_ticksPerSecond;
  // A picture goes on the movie's nearest tick, which may lie a little after `ns`: it is in the
  // movie already, and lasts to its tick's end.
  if (ns <= m_lastFrameHostNs) return m_lastFrameHostNs + interval;
  return m_lastFrameHostNs + (ns - m_lastFrameHostNs + interval - 1) / interval * interval;
}

// The streams stopped after taking their ticks up to the stop, but a loaded machine skips some:
// when the last ones brought no frame, the last picture is written again at the last tick
// before the stop, so that it lasts to the stop as the sound does.
void MultiStreamWriterHelper::holdLastPictureToStop() {
  if (!m_writer || m_writerFailed || m_lastQueued.isNull() || m_lastQueuedTime != m_lastPTS || m_ticksPerSecond <= 0)
    return;
  const std::optional<HeldEndTick> held =
      heldEndTick(m_lastFrameHostNs, stopHostNs.load(), 1'000'000'000 / m_ticksPerSecond, 0, &pauseTimeline);
  if (!held) return;
  const MediaTime at(held->tickNs, MediaTime::kHostTimescale);
  const std::optional<MediaTime> paused = pauseTimeline.pausedHostBeforeUnpaused(at);
  if (!paused) return;
  MediaTime time = at - t0Host;
  if (paused->isValid() && *paused > MediaTime::zero()) time = time - *paused;
  if (!time.isValid() || time < MediaTime::zero()) time = MediaTime::zero();
  time = time.convertScale(600);
  if (time <= m_lastPTS) return;
  m_lastPTS = time;
  enqueueFrame(m_lastQueued, time);
}

void MultiStreamWriterHelper::enqueueFrame(const PixelBuffer& frame, MediaTime time) {
  if (m_lastQueuedTime.isValid() && time <= m_lastQueuedTime) {
    // A second picture for the same tick: the newer one shows it while it still waits; once the
    // tick's picture went to the encoder the tick is shown already.
    if (!m_pending.empty() && m_pending.back().time == time) {
      m_pending.back().buffer = frame;
      m_lastQueued = frame;
    }
    return;
  }
  m_lastQueued = frame;
  m_lastQueuedTime = time;
  if (int(m_pending.size()) >= maxPendingFrames) {
    // Its tick is lost either way and counted; a distinct picture only when no repeat could go.
    const PendingFrameShed shed = shedOnePendingFrame(m_pending, frame.pictureId());
    const qint64 dropped = ++droppedFrames;
    if (dropped % 10 == 0)
      qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Queue full, dropped %1 frames (writer too slow)").arg(dropped));
    if (shed == PendingFrameShed::incomingRepeat) return drainPendingFrames(false);
  }
  m_pending.push_back({frame, time});
  // Our writer offers readiness after every frame it takes and on a short pump: a frame that
  // arrives while it is ready goes on at once.
  drainPendingFrames(false);
}

void MultiStreamWriterHelper::drainPendingFrames(bool fromFlush) {
  if (!m_writer) return;
  const QString where = fromFlush ? QStringLiteral(" in flush()") : QString();
  while (m_writer->videoInput->isReadyForMoreMediaData() && !m_pending.empty()) {
    PendingFrame entry = std::move(m_pending.front());
    m_pending.pop_front();
    const bool appended = m_writer->videoAdaptor && m_writer->videoAdaptor->appendPixelBuffer(entry.buffer, entry.time);
    if (!appended && m_writer->writer->status() == MovieWriter::Status::failed) {
      // Said once: the writer takes nothing more, and the engine stops the recording.
      m_pending.clear();
      if (std::exchange(m_writerFailed, true)) return;
      const QString error = m_writer->writer->errorText();
      qlog(error.isEmpty() ? QStringLiteral("❌ MultiStreamWriterHelper: Append failed%1 - writer status is .failed").arg(where)
                           : QStringLiteral("❌ MultiStreamWriterHelper: Append failed%1 - %2").arg(where, error));
      return;
    }
    if (!appended) {
      // Lost, not written: the recording's counts and its every-frame checks must see it.
      const qint64 refused = ++refusedFrames;
      ++droppedFrames;
      if (refused == 1)
        qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: The writer did not take a frame%1 - %2 (counted as dropped)")
                 .arg(where, mcRefusedPictureReason(*m_writer, entry.buffer, entry.time)));
      continue;
    }
    ++frameCount;
  }
}

std::optional<EngineFailure> MultiStreamWriterHelper::startMicrophone(const MobilityCoreOptions& options) {
  if (!options.captureMicrophone || !m_writer) return std::nullopt;
  std::weak_ptr<MultiStreamWriterHelper> weak = weak_from_this();
  auto capture = MCMicCapture::make(
      m_audioQ, std::nullopt,
      [weak](const AudioSampleBuffer& sample) {
        if (auto self = weak.lock()) self->handleMicrophoneSample(sample);
      },
      options.audioSampleRate);
  if (!capture) return capture.failure();
  m_micCap = capture.value();
  m_micCap->start();
  qlog(QStringLiteral("MultiStreamWriterHelper: Microphone started"));
  return std::nullopt;
}

void MultiStreamWriterHelper::handleMicrophoneSample(const AudioSampleBuffer& delivered) {
  if (!delivered.isValid()) return;
  const int64_t endNs = stopHostNs.load();
  std::optional<AudioSampleBuffer> kept =
      endNs > 0 ? mcSoundCapturedBefore(delivered, MediaTime(endNs, MediaTime::kHostTimescale)) : delivered;
  // Of a buffer captured across time zero only what came after it: placed whole at zero, it would
  // put the rest of the sound that much after its picture.
  if (kept) kept = mcSoundCapturedFrom(*kept, t0Host);
  if (!kept) return;
  // Cut by when it was captured, as the pictures are: the microphone hands sound over late, so
  // what it heard just before a pause arrives during it, and what it heard in the pause arrives
  // after the resume.
  const std::optional<MCUnpausedSound> unpaused = mcSoundOutsidePauses(*kept, pauseTimeline);
  if (!unpaused) return;
  const AudioSampleBuffer retimed = retimedSampleBuffer(unpaused->buffer, t0Host, unpaused->pausedBefore);
  if (m_audioFeeder) m_audioFeeder->enqueue(convertMicrophoneSample(retimed));
}

void MultiStreamWriterHelper::endSoundAtStop() {
  const int64_t endNs = stopHostNs.load();
  if (!m_writer || endNs <= 0) return;
  const MediaTime end = mcMovieEndAtStop(MediaTime(endNs, MediaTime::kHostTimescale), pauseTimeline, t0Host);
  m_writer->endSoundAt(end);
}

AudioSampleBuffer MultiStreamWriterHelper::convertMicrophoneSample(const AudioSampleBuffer& sample) {
  if (!m_didLogAudioFormat) {
    m_didLogAudioFormat = true;
    qlog(QStringLiteral("🎧 SeamlessAudio(mic): inRate=%1Hz ch=%2").arg(std::lround(sample.sampleRate())).arg(sample.channels()));
  }
  // Decoded, through a fresh compressor, clipped to ±1 and rebuilt as stereo float at our rate.
  if (auto processed = MCAudioPCM::processAppAudio(sample, m_expectedSampleRateInt)) return *processed;
  return sample;
}

bool MultiStreamWriterHelper::hasRealFrames() {
  if (frameCount.load() != 0) return true;
  if (!m_writer) return false;
  int pending = 0;
  m_videoQ->sync([&] { pending = int(m_pending.size()); });
  if (uncorrectedMismatchDrops.load() == 0) return pending > 0;
  if (pending > 0) return true;
  qlog(QStringLiteral("❌ MultiStreamWriterHelper: Not saving a synthetic black frame — %1 frame(s) could not be corrected to the writer format")
           .arg(uncorrectedMismatchDrops.load()));
  return false;
}

bool MultiStreamWriterHelper::finish() {
  if (m_micCap) {
    if (const int64_t endNs = stopHostNs.load(); endNs > 0)
      m_micCap->drainUntil(MediaTime(endNs, MediaTime::kHostTimescale));
    m_micCap->stop();
    m_micCap.reset();
  }
  const bool real = hasRealFrames();
  if (real) m_videoQ->sync([this] { holdLastPictureToStop(); });
  const auto writerFailed = [this] { return !m_writer || m_writer->writer->status() == MovieWriter::Status::failed; };
  const int framesLeft = drainIntoWriter(*m_videoQ, [this] {
    drainPendingFrames(true);
    return pendingCount();
  }, writerFailed);
  if (framesLeft > 0 && m_writer) {
    droppedFrames += framesLeft;
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: %1 frames could not be written before the end of the recording")
             .arg(framesLeft));
  }
  if (m_audioFeeder) {
    drainIntoWriter(*m_audioQ, [this] {
      m_audioFeeder->drainPending();
      return m_audioFeeder->pendingCount();
    }, writerFailed);
  }
  if (!m_writer) {
    if (real) qlog(QStringLiteral("❌ MultiStreamWriterHelper: No writer to finish"));
    return false;
  }
  std::shared_ptr<MCWriterBundle> bundle = m_writer;
  const QString path = bundle->url.toLocalFile();
  bundle->markInputsFinished();
  const auto finishOnce = [&] {
    auto done = std::make_shared<QSemaphore>();
    bundle->finishAsync([done] { done->release(); });
    done->tryAcquire(1, kMultiStreamFinishWaitMs);
  };
  if (!real) {
    if (bundle->writer->status() == MovieWriter::Status::writing) finishOnce();
    removeRejectedRecordingFile(path);
    return false;
  }
  m_videoQ->sync([this] { m_writer.reset(); });
  m_healthGeneration.store(0);
  for (int attempt = 1;; ++attempt) {
    finishOnce();
    const MovieWriter::Status status = bundle->writer->status();
    if (status == MovieWriter::Status::completed) break;
    // A writer that failed while recording is done for good: what it kept is all there is.
    if (status == MovieWriter::Status::failed && bundle->writer->failure()) {
      qlog(QStringLiteral("❌ MultiStreamWriterHelper: Writer failed while recording - ") + bundle->writer->errorText());
      if (bundle->writer->keptPartialMovie()) {
        m_cutShort = true;
        m_cutShortReason = bundle->writer->failure()->reason();
        m_cutShortPath = bundle->writer->path();
        m_cutShortKept = bundle->writer->keptPart();
        qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Kept what was written before the failure - ") +
             QFileInfo(path).fileName());
      }
      return false;
    }
    if (status == MovieWriter::Status::failed && attempt == 1) {
      qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Writer failed, retrying in 1 second... (attempt 2/2)"));
      std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    if (status == MovieWriter::Status::failed) {
      const QString error = bundle->writer->errorText();
      qlog(error.isEmpty() ? QStringLiteral("❌ MultiStreamWriterHelper: Writer failed after retry with unknown error")
                           : QStringLiteral("❌ MultiStreamWriterHelper: Writer failed after retry - ") + error);
      if (droppedFrames.load() > 0)
        qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Dropped %1 frames during recording").arg(droppedFrames.load()));
      return false;
    }
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Writer status is %1, expected .completed").arg(int(status)));
    return false;
  }
  const MovieWriter::Status again = bundle->writer->status();
  if (again != MovieWriter::Status::completed) {
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Writer status is %1 after finish, expected .completed").arg(int(again)));
    return false;
  }
  const QFileInfo info(path);
  if (!info.exists()) {
    qlog(QStringLiteral("❌ MultiStreamWriterHelper: File does not exist at ") + path);
    return false;
  }
  if (info.size() == 0) {
    qlog(QStringLiteral("❌ MultiStreamWriterHelper: File exists but is empty (0 bytes)"));
    return false;
  }
  if (droppedFrames.load() > 0)
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper: Dropped %1 frames during recording").arg(droppedFrames.load()));
  qlog(QStringLiteral("✅ MultiStreamWriterHelper: Successfully finished writing - ") + info.fileName());
  m_videoQ->sync([this] {
    m_finishedSpan = m_lastPTS.isValid() && m_firstPTS.isValid() ? (m_lastPTS - m_firstPTS).seconds() : -1;
    m_lastPTS = MediaTime::invalid();
    m_pending.clear();
  });
  return true;
}

std::optional<RecordingFrameCounts> MultiStreamWriterHelper::finishedFrameCounts(double fps) const {
  if (m_finishedSpan < 0 || fps <= 0) return std::nullopt;
  RecordingFrameCounts counts;
  counts.requestedFps = fps;
  // What the writer let go for lagging (an encoder slower than the screen) it took, and never wrote.
  counts.written = frameCount.load() - (m_writer && m_writer->videoInput ? m_writer->videoInput->droppedPictures() : 0);
  // Counted from the movie's own time: a tick the active display's stream skipped brought no
  // frame to count as lost, yet is missing from the movie all the same.
  const qint64 ticks = std::max<qint64>(std::llround(m_finishedSpan * fps) + 1, counts.written);
  counts.skipped = ticks - counts.written;
  counts.seconds = double(ticks) / fps;
  return counts;
}

void MultiStreamWriterHelper::abandon() {
  m_healthGeneration.store(0);
  if (m_micCap) {
    m_micCap->stop();
    m_micCap.reset();
  }
  m_videoQ->sync([this] { m_pending.clear(); });
  if (m_audioFeeder) m_audioQ->sync([this] { m_audioFeeder->clearPending(); });
  std::shared_ptr<MCWriterBundle> bundle;
  m_videoQ->sync([&] { bundle = std::exchange(m_writer, nullptr); });
  if (bundle && bundle->writer) bundle->writer->cancelWriting();
}

bool MultiStreamWriterHelper::verifyActiveDisplayOutput(const QUrl& url) {
  const auto result = MobilityCoreVerifier::verifyWithRetries(url, 3, kMultiStreamVerifyDelayNs);
  return result && result->hasVideo;
}

void MultiStreamWriterHelper::startHealthMonitor() {
  static std::atomic<quint64> s_multiStreamHealthGenerations{0};
  const quint64 generation = ++s_multiStreamHealthGenerations;
  m_healthGeneration.store(generation);
  scheduleHealth(generation);
}

void MultiStreamWriterHelper::scheduleHealth(quint64 generation) {
  std::weak_ptr<MultiStreamWriterHelper> weak = weak_from_this();
  Scheduler::main().after(kMultiStreamHealthIntervalMs, [weak, generation] {
    auto self = weak.lock();
    if (!self || self->m_healthGeneration.load() != generation) return;
    self->m_videoQ->async([weak] {
      if (auto helper = weak.lock()) helper->checkHealth();
    });
    self->scheduleHealth(generation);
  });
}

void MultiStreamWriterHelper::checkHealth() {
  if (!m_writer) return;
  if (m_writer->writer->status() == MovieWriter::Status::failed) {
    const QString error = m_writer->writer->errorText();
    qlog(error.isEmpty() ? QStringLiteral("⚠️ MultiStreamWriterHelper Health: Writer status is .failed")
                         : QStringLiteral("⚠️ MultiStreamWriterHelper Health: Writer status is .failed - ") + error);
  }
  const double fill = double(m_pending.size()) / double(maxPendingFrames) * 100.0;
  if (fill > 75)
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper Health: Queue depth is %1/%2 (%3%)")
             .arg(m_pending.size())
             .arg(maxPendingFrames)
             .arg(QString::number(fill, 'f', 1)));
  const QStorageInfo storage(QFileInfo(m_writer->url.toLocalFile()).absolutePath());
  if (!storage.isValid()) {
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper Health: Cannot check disk space - the folder's volume cannot be read"));
  } else {
    const double gigabytes = double(storage.bytesAvailable()) / 1000000000.0;
    if (storage.bytesAvailable() >= 0 && gigabytes < 1)
      qlog(QStringLiteral("⚠️ MultiStreamWriterHelper Health: Low disk space - %1 GB free").arg(QString::number(gigabytes, 'f', 2)));
  }
  const qint64 dropped = droppedFrames.load();
  if (dropped >= 1 && dropped % 50 == 0)
    qlog(QStringLiteral("⚠️ MultiStreamWriterHelper Health: Dropped %1 frames total").arg(dropped));
}
