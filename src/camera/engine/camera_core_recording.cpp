// The recording's life on the session queue: start (held back behind a finalisation), the
// writers fed from Camera 1's first frame, the microphone prebuffer, pause, stop and the
// finalize watchdog.
#include "camera/engine/camera_core.h"

#include "camera/writer/camera_core_dual_track_writer.h"
#include "camera/writer/camera_core_single_track_writer.h"
#include "camera/writer/camera_core_video_feeder.h"
#include "camera/writer/camera_core_writer_settings.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <cmath>

namespace {

QMutex cameraCoreAudioProcessorMutex;
CameraCore::AudioProcessor& cameraCoreAudioProcessor() {
  static CameraCore::AudioProcessor processor;
  return processor;
}

QString recordingFileName(const QUrl& url) { return QFileInfo(url.toLocalFile()).fileName(); }

constexpr int kCameraCoreMicSampleRate = 48000;
// The longest a stop waits for sound captured before it: a sound server hands a source's sound
// over after the source's latency, which reaches two seconds for some sources.
constexpr int kMicDrainLimitMs = 3000;

// The part of a buffer captured before `end` (the whole buffer when it cannot be cut).
AudioSampleBuffer capturedBefore(const AudioSampleBuffer& buffer, MediaTime end) {
  const std::vector<float>& samples = buffer.samples();
  if (samples.empty() || !buffer.presentationTime().isValid()) return buffer;
  const double seconds = (end - buffer.presentationTime()).seconds();
  const int64_t frames = std::clamp<int64_t>(int64_t(seconds * buffer.sampleRate()), 0, buffer.frameCount());
  if (frames == buffer.frameCount()) return buffer;
  return buffer.withSamples(std::vector<float>(samples.begin(), samples.begin() + long(frames * buffer.channels())));
}

}  // namespace

void CameraCore::installAudioProcessor(AudioProcessor processor) {
  QMutexLocker lock(&cameraCoreAudioProcessorMutex);
  cameraCoreAudioProcessor() = std::move(processor);
}

Scheduler& CameraCore::clock() const { return m_clock ? *m_clock : Scheduler::main(); }

void CameraCore::announceState() {
  if (onStateChange) onStateChange(m_state);
}

bool CameraCore::isRecordingPaused() {
  bool paused = false;
  m_sessionQueue.sync([&] { paused = m_state.kind == State::Case::recording && m_pauseTimeline.isPaused(); });
  return paused;
}

// ---- start --------------------------------------------------------------------------------------

void CameraCore::startRecording(const QUrl& url, RecordingCompletion completion) {
  std::weak_ptr<bool> alive = m_alive;
  m_sessionQueue.async([this, alive, url, completion = std::move(completion)]() mutable {
    if (alive.lock()) startRecordingLocked(url, std::move(completion));
  });
}

void CameraCore::startRecordingLocked(const QUrl& url, RecordingCompletion completion) {
  if (!m_isConfigured) {
    completion(CameraCoreRecordingOutcome::failed(CameraCoreError::notConfigured()));
    return;
  }
  const auto sink = logSink();
  m_sessionWanted = true;  // the recording uses the camera; its window lets it go with stopSession
  if (!m_primarySource->isRunning()) {
    m_primarySource->startRunning(sink);
    log(QStringLiteral("Primary session was not running; started session for recording."));
  }
  if (m_secondarySource && m_secondarySource->isConfigured() && !m_secondarySource->isRunning())
    m_secondarySource->startRunning(sink);
  switch (m_state.kind) {
    case State::Case::idle:
      if (auto failure = beginRecordingLocked(url, completion))
        completion(CameraCoreRecordingOutcome::failed(*failure));
      return;
    case State::Case::finalizing:
      // Only the latest start waits; the one it replaces is told so rather than left hanging.
      if (m_queuedStartCompletion) {
        RecordingCompletion replaced = std::move(m_queuedStartCompletion);
        m_queuedStartCompletion = nullptr;
        replaced(CameraCoreRecordingOutcome::failed(
            CameraCoreError::recordingStartFailed(QStringLiteral("Cancelled by a newer start."))));
      }
      m_queuedStartURL = url;
      m_queuedStartCompletion = std::move(completion);
      log(QStringLiteral("Queued start while finalizing -> ") + recordingFileName(url));
      return;
    case State::Case::recording:
      completion(CameraCoreRecordingOutcome::failed(CameraCoreError::alreadyRecording()));
      return;
    case State::Case::interrupted:
      completion(CameraCoreRecordingOutcome::failed(
          CameraCoreError::recordingStartFailed(QStringLiteral("Currently interrupted: ") + m_state.reason)));
      return;
    case State::Case::recovering:
      completion(CameraCoreRecordingOutcome::failed(
          CameraCoreError::recordingStartFailed(QStringLiteral("Currently recovering: ") + m_state.reason)));
      return;
  }
}

QSize CameraCore::writerDimensions(CameraCoreCameraSlot slot) const {
  const CameraCoreCaptureSource* source =
      slot == CameraCoreCameraSlot::primary ? m_primarySource.get() : m_secondarySource.get();
  if (source && source->videoInput()) {
    const auto device = source->videoInput();
    // What the device agreed to deliver, else the format asked of it.
    const QSize delivered = device->deliveredSize();
    if (delivered.width() > 0 && delivered.height() > 0) return delivered;
    if (const auto format = device->activeFormat(); format && format->width > 0 && format->height > 0)
      return QSize(format->width, format->height);
  }
  return nominalFrameSize(m_qualityResolution);
}

CameraCoreOutcome CameraCore::beginRecordingLocked(const QUrl& url, RecordingCompletion completion) {
  // Nothing at the URL is removed: a taken name gets the next free numbered one.
  m_recordingT0Host = MediaTime::hostNow();
  m_pauseTimeline.reset();
  startMicrophoneCapture();
  const bool withMic = m_micCapture != nullptr;
  const QString micSuffix = withMic ? QStringLiteral(" + mic") : QStringLiteral(" (video-only)");
  const auto sink = logSink();
  CameraCoreOutcome failure;
  QUrl written;
  if (m_secondarySource && m_secondarySource->isConfigured()) {
    const QSize one = writerDimensions(CameraCoreCameraSlot::primary);
    const QSize two = writerDimensions(CameraCoreCameraSlot::secondary);
    log(QStringLiteral("Dual writer dimensions: Cam1 %1x%2, Cam2 %3x%4")
            .arg(one.width())
            .arg(one.height())
            .arg(two.width())
            .arg(two.height()));
    CameraCoreDualTrackWriter::Request request{url,     one.width(),     one.height(),  two.width(), two.height(),
                                               withMic, m_encodingCodec, m_encodingTier, m_qualityFrameRate};
    auto writer = CameraCoreDualTrackWriter::make(request, sink, &failure);
    if (!writer) {
      releaseRecordingResources();  // the microphone is not left open behind a failed start
      return failure;
    }
    m_audioFeeder = writer->audioInput ? MCAudioFeeder::make(writer->audioInput, &m_sessionQueue) : nullptr;
    const int fps = CameraCoreWriterSettings::frameRate(m_qualityFrameRate);
    m_videoFeeders[0] = CameraCoreVideoFeeder::make(writer->primaryVideoInput, &m_videoQ, one.width(), one.height(), fps);
    m_videoFeeders[1] = CameraCoreVideoFeeder::make(writer->secondaryVideoInput, &m_videoQ, two.width(), two.height(), fps);
    watchWriterFailure(*writer->writer);
    m_dualTrackWriter = writer;
    m_writerBundle.reset();
    m_secondarySource->appendToWriter = true;
    written = writer->url;
    log(QStringLiteral("beginRecordingLocked: dual-track writer ready") + micSuffix + QStringLiteral(" -> ") +
        recordingFileName(written));
  } else {
    const QSize size = writerDimensions(CameraCoreCameraSlot::primary);
    log(QStringLiteral("Writer dimensions: %1x%2").arg(size.width()).arg(size.height()));
    CameraCoreSingleTrackWriter::Request request{url,     size.width(),    size.height(),
                                                 withMic, m_encodingCodec, m_encodingTier, m_qualityFrameRate};
    auto bundle = CameraCoreSingleTrackWriter::make(request, sink, &failure);
    if (!bundle) {
      releaseRecordingResources();
      return failure;
    }
    m_audioFeeder = bundle->audioInput ? MCAudioFeeder::make(bundle->audioInput, &m_sessionQueue) : nullptr;
    m_videoFeeders[0] = CameraCoreVideoFeeder::make(bundle->videoInput, &m_videoQ, size.width(), size.height(),
                                                    CameraCoreWriterSettings::frameRate(m_qualityFrameRate));
    m_videoFeeders[1].reset();
    watchWriterFailure(*bundle->writer);
    m_writerBundle = bundle;
    m_dualTrackWriter.reset();
    written = bundle->url;
    log(QStringLiteral("beginRecordingLocked: writer ready") + micSuffix + QStringLiteral(" -> ") +
        recordingFileName(written));
  }
  m_writerStarted = false;
  m_writerFailed = false;
  m_pendingMicBuffers.clear();
  m_micSoundEnd = MediaTime();
  m_framesNumbered[0] = m_framesNumbered[1] = 0;
  m_framesLostWaiting[0] = m_framesLostWaiting[1] = 0;
  log(QStringLiteral("CameraCore: video queue before the encoder holds %1 frames (converted on arrival).")
          .arg(m_videoFeeders[0]->capacity()));
  m_onDidStart = std::move(completion);
  m_state = State::recording(written.toLocalFile());
  announceState();
  return std::nullopt;
}

// A writer that fails while recording (a full disk) takes nothing more: the recording is over,
// and whoever owns it is told at once so that it stops it and says why.
void CameraCore::watchWriterFailure(MovieWriter& writer) {
  std::weak_ptr<bool> alive = m_alive;
  const quint64 recording = ++m_recordingSerial;
  writer.setFailureHandler([this, alive, recording](const MovieWriterFailure& failure) {
    const QString reason = failure.reason();
    const QString detail = failure.detail;
    if (!alive.lock()) return;
    m_sessionQueue.async([this, alive, recording, reason, detail] {
      if (alive.lock() && recording == m_recordingSerial) handleWriterFailure(reason, detail);
    });
  });
}

void CameraCore::handleWriterFailure(const QString& reason, const QString& detail) {
  if (m_state.kind != State::Case::recording || m_writerFailed) return;
  m_writerFailed = true;
  log(QStringLiteral("⚠️ CameraCore: the movie writer failed while recording (") + reason + QStringLiteral(")"));
  if (!onRecordingInterrupted) {
    stopRecordingLocked({}, 15.0);  // nobody to ask: the engine ends it itself
    return;
  }
  const QString description =
      QStringLiteral("The recording stopped because the movie could not be written (%1).")
          .arg(detail.isEmpty() ? QStringLiteral("the movie could not be written") : detail);
  onRecordingInterrupted(reason, description);
}

// ---- microphone ---------------------------------------------------------------------------------

void CameraCore::startMicrophoneCapture() {
  closeMicrophoneLocked();
  if (!m_wantsMic) return;
  std::weak_ptr<bool> alive = m_alive;
  auto made = MCMicCapture::make(
      &m_audioQ, std::nullopt,
      [this, alive](const AudioSampleBuffer& buffer) {
        if (!alive.lock()) return;
        m_sessionQueue.async([this, alive, buffer] {
          if (alive.lock()) handleMicrophoneSample(buffer);
        });
      },
      kCameraCoreMicSampleRate);
  if (!made) {
    log(QStringLiteral("⚠️ CameraCore: MCMicCapture init failed (") + made.failure().description() +
        QStringLiteral("); recording video-only."));
    return;
  }
  m_micCapture = made.value();
  // The source this stream reads is the one whose loss ends the recording's sound.
  m_micCapture->setSourceLostHandler([this, alive] {
    if (!alive.lock()) return;
    m_sessionQueue.async([this, alive] {
      if (alive.lock()) handleMicrophoneLost();
    });
  });
  m_micCapture->start();
  log(QStringLiteral("🎤 CameraCore: MCMicCapture started (prebuffering)."));
}

void CameraCore::closeMicrophoneLocked() {
  if (!m_micCapture) return;
  std::shared_ptr<MCMicCapture> capture = std::move(m_micCapture);
  m_micCapture.reset();
  capture->setSourceLostHandler(nullptr);
  capture->stop();  // waits for the audio queue: no sample callback is still running
}

void CameraCore::handleMicrophoneSample(const AudioSampleBuffer& captured) {
  if (!m_micCapture) return;
  AudioSampleBuffer buffer = captured;
  bool reachesStop = false;
  if (m_state.kind == State::Case::finalizing) {
    // After a stop only the sound captured before it still belongs to the movie; the buffer that
    // reaches the stop is the last one.
    if (!m_drainingMicAtStop) return;
    const MediaTime start = captured.presentationTime();
    const MediaTime length =
        MediaTime::fromSeconds(captured.sampleRate() > 0 ? double(captured.frameCount()) / captured.sampleRate() : 0.0,
                               MediaTime::kHostTimescale);
    reachesStop = !start.isValid() || start + length >= m_micStopHost;
    if (start.isValid() && start < m_micStopHost) buffer = capturedBefore(captured, m_micStopHost);
    else buffer = AudioSampleBuffer();
  } else if (m_state.kind != State::Case::recording) {
    return;
  }
  if (buffer.isValid() && buffer.frameCount() > 0) recordMicrophoneSample(buffer);
  if (reachesStop) endMicrophoneDrain();
}

void CameraCore::recordMicrophoneSample(const AudioSampleBuffer& buffer) {
  // Sound reaches this queue well after it was captured (behind camera frames, and the sound
  // server's own delay), so the pause it fell into is decided by when it was captured: sound
  // from before a pause or after its resume is kept (also from a buffer that straddles the
  // pause's edge), sound from within it dropped, and only the pauses that had ended by then are
  // taken off its time.
  const std::optional<MCUnpausedSound> unpaused = mcSoundOutsidePauses(buffer, m_pauseTimeline);
  if (!unpaused) return;
  const AudioSampleBuffer retimed = retimedSampleBuffer(unpaused->buffer, m_recordingT0Host, unpaused->pausedBefore);
  AudioSampleBuffer processed = retimed;
  {
    QMutexLocker lock(&cameraCoreAudioProcessorMutex);
    if (const auto& processor = cameraCoreAudioProcessor()) {
      if (auto result = processor(retimed, kCameraCoreMicSampleRate)) processed = *result;
    }
  }
  if (processed.presentationTime().isValid() && processed.sampleRate() > 0) {
    const MediaTime end = processed.presentationTime() +
                          MediaTime::fromSeconds(double(processed.frameCount()) / processed.sampleRate(),
                                                 MediaTime::kHostTimescale);
    if (!m_micSoundEnd.isValid() || m_micSoundEnd < end) m_micSoundEnd = end;
  }
  if (m_writerStarted) {
    if (m_audioFeeder) m_audioFeeder->enqueue(processed);
    return;
  }
  if (int(m_pendingMicBuffers.size()) >= maxPendingMicBuffers) {
    m_pendingMicBuffers.pop_front();
    log(QStringLiteral("⚠️ CameraCore: Mic prebuffer full, dropped oldest buffer."));
  }
  m_pendingMicBuffers.push_back(processed);
}

// ---- frames -------------------------------------------------------------------------------------

MediaTime CameraCore::movieTime(MediaTime captureTime) const {
  return mcRetimedTime(captureTime, m_recordingT0Host, m_pauseTimeline.totalPausedHost());
}

std::shared_ptr<MovieWriter> CameraCore::currentWriter() const {
  if (m_dualTrackWriter) return m_dualTrackWriter->writer;
  if (m_writerBundle) return m_writerBundle->writer;
  return nullptr;
}

bool CameraCore::trackTakesFrames(CameraCoreCameraSlot slot) const {
  if (m_state.kind != State::Case::recording || !movieTakesFrames()) return false;
  if (slot == CameraCoreCameraSlot::primary) return true;
  return m_dualTrackWriter && m_dualTrackWriter->secondaryAppendEnabled && m_secondarySource &&
         m_secondarySource->appendToWriter;
}

void CameraCore::noteDroppedFrame(CameraCoreCameraSlot slot) {
  if (m_pauseTimeline.isPaused() || !trackTakesFrames(slot)) return;
  const std::size_t index = slot == CameraCoreCameraSlot::primary ? 0 : 1;
  ++m_framesNumbered[index];
  if (m_videoFeeders[index]) m_videoFeeders[index]->noteDropped();
}

void CameraCore::recordFrame(CameraCoreCameraSlot slot, const PixelBuffer& pixels, MediaTime captureTime) {
  if (m_state.kind != State::Case::recording || m_pauseTimeline.isPaused() || m_writerFailed) return;
  if (slot == CameraCoreCameraSlot::secondary) {
    if (!m_dualTrackWriter || !m_secondarySource || !m_secondarySource->appendToWriter) return;
    // Only Camera 1 starts the movie; from then on Camera 2's frames wait with its own.
    if (!movieTakesFrames() || !m_dualTrackWriter->secondaryAppendEnabled) return;
    if (m_videoFeeders[1]) m_videoFeeders[1]->append(pixels, movieTime(captureTime), m_framesNumbered[1]++);
    return;
  }
  const MediaTime time = movieTime(captureTime);
  if (!m_dualTrackWriter && !m_writerBundle) return;
  if (!movieTakesFrames()) startWriterOnFirstFrame();
  if (m_dualTrackWriter && !m_dualTrackWriter->primaryAppendEnabled) return;
  if (!movieTakesFrames() || !m_videoFeeders[0]) return;
  m_videoFeeders[0]->append(pixels, time, m_framesNumbered[0]++);
}

// The encoders open on a queue of their own: the engine's queue goes on taking the camera's
// frames meanwhile (the device keeps only a few waiting for it), and the feeders hold them until
// the movie takes them.
void CameraCore::startWriterOnFirstFrame() {
  const std::shared_ptr<MovieWriter> writer = currentWriter();
  if (!writer || m_writerOpening) return;
  m_writerOpening = true;
  std::function<void()> open;
  if (auto dual = m_dualTrackWriter) open = [dual] { dual->start(); };
  else if (auto bundle = m_writerBundle) open = [bundle] { bundle->startIfNeeded(); };
  std::weak_ptr<bool> alive = m_alive;
  m_writerOpenQ.async([this, alive, writer, open = std::move(open), delay = m_writerOpenDelay] {
    if (delay) delay();
    open();
    const auto living = alive.lock();
    if (!living || !*living) return;
    m_sessionQueue.async([this, alive, writer] {
      const auto still = alive.lock();
      if (still && *still && m_writerOpening && currentWriter() == writer) completeWriterOpen();
    });
  });
}

void CameraCore::settleWriterOpen() {
  if (!m_writerOpening) return;
  m_writerOpenQ.sync([] {});
  completeWriterOpen();
}

void CameraCore::completeWriterOpen() {
  m_writerOpening = false;
  const std::shared_ptr<MovieWriter> writer = currentWriter();
  QUrl url;
  if (m_dualTrackWriter) url = m_dualTrackWriter->url;
  else if (m_writerBundle) url = m_writerBundle->url;
  if (!writer) return;
  if (writer->status() != MovieWriter::Status::writing) {
    // A movie that cannot be opened is no recording: the start fails instead of reporting success.
    const QString error = writer->errorText().isEmpty() ? QStringLiteral("The movie could not be started.")
                                                        : writer->errorText();
    log(QStringLiteral("⚠️ CameraCore: writer failed to start: ") + error);
    RecordingCompletion start = std::move(m_onDidStart);
    m_onDidStart = nullptr;
    RecordingCompletion stop = std::move(m_onStopCompletion);
    m_onStopCompletion = nullptr;
    if (m_state.kind == State::Case::finalizing) {
      cancelWatchdog();
      m_attendedFinalizeID = 0;
    }
    releaseRecordingResources();
    m_state = State::idle();
    announceState();
    if (start) start(CameraCoreRecordingOutcome::failed(CameraCoreError::recordingStartFailed(error)));
    if (stop) stop(CameraCoreRecordingOutcome::failed(CameraCoreError::recordingStopFailed(error)));
    drainQueuedStart();
    return;
  }
  if (m_audioFeeder) {
    m_audioFeeder->start();
    for (const AudioSampleBuffer& buffer : m_pendingMicBuffers) m_audioFeeder->enqueue(buffer);
  }
  for (const auto& feeder : m_videoFeeders)
    if (feeder) feeder->start();
  m_pendingMicBuffers.clear();
  m_writerStarted = true;
  log(QStringLiteral("Writer started on first video frame -> ") + recordingFileName(url));
  RecordingCompletion start = std::move(m_onDidStart);
  m_onDidStart = nullptr;
  if (m_state.kind == State::Case::recording && start) start(CameraCoreRecordingOutcome::success(url));
}

// ---- pause ----------------------------------------------------------------------------------

void CameraCore::pauseRecording(std::function<void(bool)> completion) {
  std::weak_ptr<bool> alive = m_alive;
  m_sessionQueue.async([this, alive, completion = std::move(completion)] {
    if (!alive.lock()) return;
    bool began = false;
    if (m_state.kind == State::Case::recording && m_writerStarted && !m_pauseTimeline.isPaused() &&
        m_pauseTimeline.pause(MediaTime::hostNow())) {
      // Sound still waiting for the writer was captured before the pause and stays in the movie.
      m_pendingMicBuffers.clear();
      log(QStringLiteral("⏸️ CameraCore: Recording paused"));
      if (onPausedChange) onPausedChange(true);
      began = true;
    }
    if (completion) completion(began);
  });
}

void CameraCore::resumeRecording(std::function<void(bool)> completion) {
  std::weak_ptr<bool> alive = m_alive;
  m_sessionQueue.async([this, alive, completion = std::move(completion)] {
    if (!alive.lock()) return;
    bool ended = false;
    if (m_state.kind == State::Case::recording && m_writerStarted && m_pauseTimeline.resume(MediaTime::hostNow())) {
      log(QStringLiteral("▶️ CameraCore: Recording resumed"));
      if (onPausedChange) onPausedChange(false);
      ended = true;
    }
    if (completion) completion(ended);
  });
}

// ---- stop -----------------------------------------------------------------------------------

void CameraCore::stopRecording(RecordingCompletion completion, double timeoutSeconds) {
  std::weak_ptr<bool> alive = m_alive;
  m_sessionQueue.async([this, alive, completion = std::move(completion), timeoutSeconds]() mutable {
    if (alive.lock()) stopRecordingLocked(std::move(completion), timeoutSeconds);
  });
}

void CameraCore::stopRecordingLocked(RecordingCompletion completion, double timeoutSeconds) {
  settleWriterOpen();  // a movie whose encoders are opening is stopped once they are open
  auto complete = [&completion](const CameraCoreRecordingOutcome& outcome) {
    if (completion) completion(outcome);
  };
  if (!m_isConfigured && m_state.kind != State::Case::recording) {
    complete(CameraCoreRecordingOutcome::failed(CameraCoreError::notConfigured()));
    return;
  }
  if (m_state.kind != State::Case::recording) {
    complete(CameraCoreRecordingOutcome::failed(CameraCoreError::notRecording()));
    return;
  }
  m_onStopCompletion = std::move(completion);
  m_state = State::finalizing();
  announceState();
  m_micStopHost = MediaTime::hostNow();

  cancelWatchdog();
  const quint64 generation = ++m_watchdogGeneration;
  m_watchdogArmed = true;
  std::weak_ptr<bool> alive = m_alive;
  clock().after(int(std::llround(timeoutSeconds * 1000)), [this, alive, generation] {
    if (!alive.lock()) return;
    m_sessionQueue.async([this, alive, generation] {
      if (alive.lock()) fireWatchdog(generation);
    });
  });
  const quint64 finalizeID = ++m_nextFinalizeID;
  m_attendedFinalizeID = finalizeID;
  // A failed writer takes no more sound: nothing to wait for.
  if (!m_micCapture || !m_writerStarted || m_writerFailed) {
    closeMicrophoneLocked();
    m_sessionQueue.async([this, alive, finalizeID] {
      if (alive.lock()) finishStoppedRecording(finalizeID);
    });
    return;
  }
  // The sound server hands sound over a while after it was captured (up to the source's latency,
  // seconds for some sources), so the sound of the last moments before the stop is still on its
  // way: the microphone stays open until a buffer reaches the stop, or the limit passes, and the
  // movie is finished after that.
  m_drainingMicAtStop = true;
  clock().after(kMicDrainLimitMs, [this, alive, finalizeID] {
    if (!alive.lock()) return;
    m_sessionQueue.async([this, alive, finalizeID] {
      if (!alive.lock() || !m_drainingMicAtStop || finalizeID != m_attendedFinalizeID) return;
      log(QStringLiteral("CameraCore: microphone sound up to the stop did not arrive in time; finishing without it."));
      endMicrophoneDrain();
    });
  });
}

void CameraCore::endMicrophoneDrain() {
  if (!m_drainingMicAtStop) return;
  m_drainingMicAtStop = false;
  closeMicrophoneLocked();
  // Behind the buffers just handed to the feeder, which queue on this same queue.
  const quint64 finalizeID = m_attendedFinalizeID;
  std::weak_ptr<bool> alive = m_alive;
  m_sessionQueue.async([this, alive, finalizeID] {
    if (alive.lock()) finishStoppedRecording(finalizeID);
  });
}

void CameraCore::finishStoppedRecording(quint64 finalizeID) {
  m_pendingMicBuffers.clear();
  // A runtime error or the watchdog may have settled this stop in the meantime.
  if (finalizeID != m_attendedFinalizeID || m_state.kind != State::Case::finalizing) return;
  if (mediaWaitsForWriter()) {
    // The last sound and pictures wait for room the writer makes as it encodes.
    std::weak_ptr<bool> alive = m_alive;
    Scheduler::main().after(10, [this, alive, finalizeID] {
      if (!alive.lock()) return;
      m_sessionQueue.async([this, alive, finalizeID] {
        if (alive.lock()) finishStoppedRecording(finalizeID);
      });
    });
    return;
  }
  if (finishWriterLocked(finalizeID)) return;

  // No frame reached the writer: nothing to keep. The unstarted writer removes the empty file
  // it created itself; nothing else at that name is touched.
  cancelWatchdog();
  m_attendedFinalizeID = 0;
  RecordingCompletion start = std::move(m_onDidStart);
  m_onDidStart = nullptr;
  releaseRecordingResources();
  m_state = State::idle();
  announceState();
  RecordingCompletion stop = std::move(m_onStopCompletion);
  m_onStopCompletion = nullptr;
  const QString noVideo = QStringLiteral("No video was recorded.");
  if (start) start(CameraCoreRecordingOutcome::failed(CameraCoreError::recordingStartFailed(noVideo)));
  if (stop) stop(CameraCoreRecordingOutcome::failed(CameraCoreError::recordingStopFailed(noVideo)));
  drainQueuedStart();
}

bool CameraCore::mediaWaitsForWriter() {
  if (!m_writerStarted) return false;
  int pending = 0;
  if (m_audioFeeder) {
    m_audioFeeder->drainPending();
    pending += m_audioFeeder->pendingCount();
  }
  for (const auto& feeder : m_videoFeeders)
    if (feeder) {
      feeder->drainPending();
      pending += feeder->pendingCount();
    }
  if (pending == 0) return false;
  const std::shared_ptr<MovieWriter> writer = currentWriter();
  return writer && writer->status() == MovieWriter::Status::writing;
}

void CameraCore::logVideoFeederSummaries() {
  for (int index = 0; index < 2; ++index) {
    const auto& feeder = m_videoFeeders[index];
    if (!feeder) continue;
    feeder->drainPending();
    // Every frame has a number: those the track lacks between its first and its last frame are
    // lost within the movie (a second camera's track may begin after frames it never took); the
    // rest came after it.
    const qint64 firstWritten = feeder->firstWrittenSequence();
    const qint64 lastWritten = feeder->lastWrittenSequence();
    const qint64 within = lastWritten >= 0 && firstWritten >= 0 ? lastWritten - firstWritten + 1 - feeder->framesWritten() : 0;
    log(QStringLiteral("CameraCore: Camera %1 video frames %2; %3 lost waiting for the engine; %4 lost within the movie, "
                       "%5 after its last frame")
            .arg(index + 1)
            .arg(feeder->summary())
            .arg(m_framesLostWaiting[index])
            .arg(within)
            .arg(std::max<qint64>(0, m_framesNumbered[index] - (lastWritten + 1))));
  }
}

bool CameraCore::finishWriterLocked(quint64 finalizeID) {
  std::shared_ptr<MovieWriter> writer;
  QUrl url;
  bool dual = false;
  std::function<void(std::function<void()>)> finish;
  if (m_dualTrackWriter && m_dualTrackWriter->didStart) {
    auto dualWriter = m_dualTrackWriter;
    if (m_audioFeeder) m_audioFeeder->drainPending();
    logVideoFeederSummaries();
    dualWriter->markInputsFinished();
    writer = dualWriter->writer;
    url = dualWriter->url;
    dual = true;
    finish = [dualWriter](std::function<void()> done) { dualWriter->finish(std::move(done)); };
  } else if (m_writerBundle && m_writerBundle->didStart) {
    auto bundle = m_writerBundle;
    if (m_audioFeeder) m_audioFeeder->drainPending();
    logVideoFeederSummaries();
    bundle->markInputsFinished();
    writer = bundle->writer;
    url = bundle->url;
    finish = [bundle](std::function<void()> done) { bundle->finishAsync(std::move(done)); };
  } else {
    return false;
  }
  std::shared_ptr<MCAudioFeeder> feeder = std::move(m_audioFeeder);
  m_audioFeeder.reset();
  if (feeder)
    log(QStringLiteral("CameraCore: microphone buffers %1 in, %2 dropped, %3 left at stop")
            .arg(feeder->buffersIn())
            .arg(feeder->droppedBuffers())
            .arg(feeder->pendingCount()));
  m_dualTrackWriter.reset();
  m_writerBundle.reset();
  releaseRecordingResources();
  std::weak_ptr<bool> alive = m_alive;
  auto hold = m_finishReportHold;
  // The writer and the feeder live until the report is back on the session queue.
  finish([this, alive, writer, feeder, url, dual, finalizeID, hold] {
    const int status = int(writer->status());
    const QString error = writer->errorText();
    // A writer that failed while recording kept what it had written, when there was a whole
    // fragment of it: a playable movie, but not the whole recording.
    const std::optional<MovieWriterFailure> failure = writer->failure();
    const QString cutShort = failure && writer->keptPartialMovie() ? failure->reason() : QString();
    std::function<void()> report = [this, alive, writer, feeder, url, dual, finalizeID, status, error, cutShort] {
      if (!alive.lock()) return;
      m_sessionQueue.async([this, alive, writer, feeder, url, dual, finalizeID, status, error, cutShort] {
        if (alive.lock()) completeFinalization(finalizeID, status, url, error, dual, cutShort);
      });
    };
    if (hold) hold(std::move(report));
    else report();
  });
  return true;
}

void CameraCore::completeFinalization(quint64 finalizeID, int status, const QUrl& url, const QString& error, bool dual,
                                      const QString& cutShortReason) {
  const bool completed = status == int(MovieWriter::Status::completed);
  const bool keptPart = !completed && !cutShortReason.isEmpty();
  const QString message = error.isEmpty() ? QStringLiteral("writer status %1").arg(status) : error;
  if (keptPart)
    log(QStringLiteral("⚠️ CameraCore: kept the movie up to the writer's failure (") + cutShortReason +
        QStringLiteral(") -> ") + recordingFileName(url));
  else if (!completed)
    log((dual ? QStringLiteral("⚠️ CameraCore: dual finishWriting failed: ") : QStringLiteral("⚠️ CameraCore: finishWriting failed: ")) +
        message);
  if (finalizeID != m_attendedFinalizeID) {
    // A movie nobody waits for (an interruption, a runtime error, or one the watchdog gave up
    // on): kept and listed all the same.
    if (completed || keptPart) {
      log(QStringLiteral("CameraCore: Movie finished without a waiting stop -> ") + recordingFileName(url));
      if (onUnattendedRecordingSaved) onUnattendedRecordingSaved(url);
    }
    return;
  }
  cancelWatchdog();
  m_attendedFinalizeID = 0;
  m_state = State::idle();
  announceState();
  RecordingCompletion stop = std::move(m_onStopCompletion);
  m_onStopCompletion = nullptr;
  if (stop) {
    if (keptPart) stop(CameraCoreRecordingOutcome::cutShort(url, cutShortReason));
    else
      stop(completed ? CameraCoreRecordingOutcome::success(url)
                     : CameraCoreRecordingOutcome::failed(CameraCoreError::recordingStopFailed(message)));
  } else if ((completed || keptPart) && onUnattendedRecordingSaved) {
    onUnattendedRecordingSaved(url);
  }
  drainQueuedStart();
}

void CameraCore::cancelWatchdog() {
  ++m_watchdogGeneration;
  m_watchdogArmed = false;
}

void CameraCore::fireWatchdog(quint64 generation) {
  if (!m_watchdogArmed || generation != m_watchdogGeneration) return;
  m_watchdogArmed = false;
  log(QStringLiteral("Finalize watchdog fired."));
  hardResetCaptureGraph(QStringLiteral("finalize timeout"));
  // The abandoned writer's late report no longer decides anything: the engine takes new starts
  // now, and a movie that still completes is listed when it does.
  m_attendedFinalizeID = 0;
  m_state = State::idle();
  announceState();
  RecordingCompletion stop = std::move(m_onStopCompletion);
  m_onStopCompletion = nullptr;
  if (stop) stop(CameraCoreRecordingOutcome::failed(CameraCoreError::finalizeTimeout()));
  drainQueuedStart();
}

void CameraCore::hardResetCaptureGraph(const QString& reason) {
  log(QStringLiteral("Hard reset capture graph: ") + reason);
  releaseRecordingResources();
  const auto sink = logSink();
  m_primarySource->stopRunning(sink);
  if (m_secondarySource) m_secondarySource->stopRunning(sink);
  m_primarySource->tearDown();
  tearDownSecondaryLocked();
  m_isConfigured = false;
  if (auto failure = configureLocked()) log(QStringLiteral("Hard reset reconfigure failed: ") + failure->description());
}

void CameraCore::releaseRecordingResources() {
  if (m_writerOpening) {
    m_writerOpenQ.sync([] {});  // the writer is not dropped while its encoders are opening
    m_writerOpening = false;
  }
  m_drainingMicAtStop = false;
  closeMicrophoneLocked();
  m_pendingMicBuffers.clear();
  m_writerBundle.reset();
  m_dualTrackWriter.reset();
  m_audioFeeder.reset();
  m_videoFeeders[0].reset();
  m_videoFeeders[1].reset();
  m_writerStarted = false;
  m_recordingT0Host = MediaTime::invalid();
  m_pauseTimeline.reset();
  if (m_secondarySource) m_secondarySource->appendToWriter = true;
}

void CameraCore::drainQueuedStart() {
  if (m_state.kind != State::Case::idle || !m_queuedStartURL || !m_queuedStartCompletion) return;
  const QUrl url = *m_queuedStartURL;
  RecordingCompletion completion = std::move(m_queuedStartCompletion);
  m_queuedStartURL.reset();
  m_queuedStartCompletion = nullptr;
  log(QStringLiteral("Draining queued start -> ") + recordingFileName(url));
  startRecording(url, std::move(completion));
}

void CameraCore::finishRecordingUnattended(const CameraCoreError& startError) {
  settleWriterOpen();
  if (m_state.kind != State::Case::recording) return;
  RecordingCompletion start = std::move(m_onDidStart);
  m_onDidStart = nullptr;
  closeMicrophoneLocked();
  m_pendingMicBuffers.clear();
  if (!finishWriterLocked(++m_nextFinalizeID)) releaseRecordingResources();
  if (start) start(CameraCoreRecordingOutcome::failed(startError));
}
