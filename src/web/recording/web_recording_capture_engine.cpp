#include "web/recording/web_recording_capture_engine.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_writer.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/core/mobility_core_error.h"
#include "recording/engine/core/mobility_core_output_manager.h"
#include "recording/engine/core/mobility_core_permissions.h"
#include "recording/engine/core/mobility_core_verifier.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "history/sanitized_output_base_name.h"
#include "web/recording/capture/web_frame_budget.h"
#include "web/recording/capture/web_recording_capture_session_providing.h"
#include "web/recording/capture/web_view_frame_grab_view.h"
#include "web/recording/capture/web_view_frame_rasterizer.h"
#include "web/recording/capture/web_view_window_frames.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QStorageInfo>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <thread>

namespace webrecordingcapture {

// Milliseconds on one monotonic clock for the grab budget.
double budgetNowMs() { return double(MediaTime::hostNow().seconds()) * 1000.0; }

// At most `maxBytes` of UTF-8, cut between characters.
QString utf8Prefix(const QString& text, int maxBytes) {
  QString out;
  int bytes = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype step = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QString character = text.mid(i, step);
    const int size = int(character.toUtf8().size());
    if (bytes + size > maxBytes) break;
    out += character;
    bytes += size;
    i += step;
  }
  return out;
}

PlatformError webRecordingError(int code, const QString& description) {
  return PlatformError{QStringLiteral("WebRecording"), code, description};
}

MediaTime soundLength(const AudioSampleBuffer& buffer) {
  return MediaTime::fromSeconds(buffer.sampleRate() > 0 ? double(buffer.frameCount()) / buffer.sampleRate() : 0.0,
                                MediaTime::kHostTimescale);
}

// The part of `buffer` captured before `end`; none when nothing is.
AudioSampleBuffer soundBefore(const AudioSampleBuffer& buffer, MediaTime end) {
  const MediaTime start = buffer.presentationTime();
  if (!start.isValid() || buffer.sampleRate() <= 0) return buffer;
  const int64_t keep =
      std::clamp<int64_t>(int64_t((end - start).seconds() * buffer.sampleRate()), 0, buffer.frameCount());
  if (keep == buffer.frameCount()) return buffer;
  if (keep == 0) return AudioSampleBuffer();
  const std::vector<float>& samples = buffer.samples();
  return buffer.withSamples(std::vector<float>(samples.begin(), samples.begin() + long(keep * buffer.channels())));
}

// Where the writer finished the movie it was started at `started`: its folder may have been
// renamed or moved while it recorded.
QUrl finishedURL(const MCWriterBundle& bundle, const QUrl& started) {
  const QString path = bundle.writer ? bundle.writer->path() : QString();
  return path.isEmpty() ? started : QUrl::fromLocalFile(path);
}

}  // namespace webrecordingcapture

using namespace webrecordingcapture;

std::shared_ptr<WebRecordingCaptureEngine> WebRecordingCaptureEngine::make() {
  return std::shared_ptr<WebRecordingCaptureEngine>(new WebRecordingCaptureEngine());
}

WebRecordingCaptureEngine::WebRecordingCaptureEngine()
    : m_captureQueue(std::make_unique<SerialQueue>(QStringLiteral("com.quillora.webrecording.capture"))),
      m_audioQ(std::make_unique<SerialQueue>(QStringLiteral("com.quillora.webrecording.audio"))),
      m_windowFrames(std::make_unique<WebViewWindowFrames>()) {}

WebRecordingCaptureEngine::~WebRecordingCaptureEngine() {
  if (m_displayLink) m_displayLink->deleteLater();
  // The last owner may be a task on one of these queues, whose destructors wait for their tasks.
  std::shared_ptr<SerialQueue> captureQueue(std::move(m_captureQueue));
  std::shared_ptr<SerialQueue> audioQ(std::move(m_audioQ));
  std::shared_ptr<MCAudioFeeder> feeder(std::move(m_audioFeeder));
  std::thread([captureQueue, audioQ, feeder]() mutable {
    feeder.reset();
    captureQueue.reset();
    audioQ.reset();
  }).detach();
}

void WebRecordingCaptureEngine::installFactory() {
  CaptureEngineFactories::install(CaptureEngineBackend::Kind::webRecording,
                                  [] { return std::make_unique<WebRecordingCaptureEngineBackend>(); });
}

QString WebRecordingCaptureEngine::outputFileName(const std::optional<QString>& tabTitle, MobilityCoreContainer container,
                                                  const QDateTime& nowUTC) {
  const QString date = nowUTC.toUTC().toString(Qt::ISODate).replace(QLatin1Char(':'), QLatin1Char('-'));
  const QString extension = container == MobilityCoreContainer::mp4 ? QStringLiteral("mp4") : QStringLiteral("mov");
  QString name = QStringLiteral("Quillora_webRecording_");
  if (tabTitle && !tabTitle->isEmpty()) {
    // Cut so that the whole name stays well under the file system's 255 bytes.
    name += utf8Prefix(sanitizedOutputBaseName(*tabTitle, QStringLiteral("tab")), 100) + QLatin1Char('_');
  }
  return name + date + QLatin1Char('.') + extension;
}

// Reports.

void WebRecordingCaptureEngine::setState(MobilityCoreState state) {
  if (m_state.exchange(state) == state) return;
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  Scheduler::main().async([self, state] {
    if (self->m_delegate) self->m_delegate->captureEngineStateDidChange(&MobilityCoreCaptureEngine::shared(), state);
  });
}

void WebRecordingCaptureEngine::reportFileStarted(const QUrl& url) {
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  Scheduler::main().async([self, url] {
    if (self->m_delegate) self->m_delegate->captureEngineDidStartFile(&MobilityCoreCaptureEngine::shared(), url, 0);
  });
}

void WebRecordingCaptureEngine::reportFileFinalized(const QUrl& url, bool success,
                                                    const std::optional<MobilityCoreError>& error) {
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  Scheduler::main().async([self, url, success, error] {
    if (self->m_delegate)
      self->m_delegate->captureEngineDidFinalizeFile(&MobilityCoreCaptureEngine::shared(), url, success, error);
  });
}

// Start.

void WebRecordingCaptureEngine::start(const QUuid& tabID, bool includeAudio, const std::optional<QString>& tabTitle,
                                      std::shared_ptr<WebRecordingMicCoordinator> micCoordinator,
                                      bool usesExternalFramePump, StartCompletion completion) {
  // The view is measured here, on the interface thread, so the capture queue never waits for it.
  ViewLookup view;
  if (m_sessionProvider) {
    if (QWidget* widget = m_sessionProvider->webView(tabID)) {
      view.found = true;
      const QSize size = WebViewFrameGrab::capturePixelSize(widget);
      view.width = size.width();
      view.height = size.height();
    }
  }
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  m_captureQueue->async([self, tabID, includeAudio, tabTitle, micCoordinator, usesExternalFramePump, view,
                         completion = std::move(completion)] {
    const std::optional<EngineFailure> failure = self->runStart(tabID, includeAudio, tabTitle, micCoordinator, view);
    Scheduler::main().async([self, failure, usesExternalFramePump, completion] {
      if (!failure && !usesExternalFramePump) self->startDisplayLink();
      if (completion) completion(failure);
    });
  });
}

std::optional<EngineFailure> WebRecordingCaptureEngine::preflight(bool includeAudio) {
  if (includeAudio) {
    auto granted = std::make_shared<bool>(false);
    auto answered = std::make_shared<QSemaphore>(0);
    auto ask = micAuthorizer ? micAuthorizer : [](bool request, std::function<void(bool)> answer) {
      MobilityCorePermissions::ensureMicAuthorized(request, std::move(answer));
    };
    ask(true, [granted, answered](bool ok) {
      *granted = ok;
      answered->release();
    });
    answered->acquire();
    if (!*granted) return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::micPermissionDenied));
  }
  if (auto failure = MobilityCoreOutputManager::verifyOutputDirectoryWritable(options.outputDirectory)) return failure;
  qint64 available = 0;
  if (availableCapacity) {
    available = availableCapacity(options.outputDirectory).value_or(0);
  } else {
    auto capacity = MobilityCoreOutputManager::availableCapacity(options.outputDirectory);
    if (!capacity) return capacity.failure();
    available = capacity.value().value_or(0);
  }
  if (available < options.preflightRequiredFreeBytes)
    return EngineFailure(MobilityCoreError::diskSpaceInsufficient(options.preflightRequiredFreeBytes, available));
  return std::nullopt;
}

std::optional<EngineFailure> WebRecordingCaptureEngine::runStart(const QUuid& tabID, bool includeAudio,
                                                                 const std::optional<QString>& tabTitle,
                                                                 std::shared_ptr<WebRecordingMicCoordinator> micCoordinator,
                                                                 const ViewLookup& view) {
  if (m_state.load() != MobilityCoreState::idle) return std::nullopt;
  m_writerFailed = false;
  m_cutShort.reset();
  m_recordsAudio = includeAudio;
  if (auto failure = preflight(includeAudio)) {
    m_recordsAudio = false;
    return failure;
  }
  qlog(QStringLiteral("🎤 WebRecording: includeAudio=") + (includeAudio ? QStringLiteral("true") : QStringLiteral("false")));
  if (!view.found) {
    m_recordsAudio = false;
    return EngineFailure(MobilityCoreError::unknown(
        webRecordingError(-1, QStringLiteral("Web view not found for locked tab ") + tabID.toString(QUuid::WithoutBraces).toUpper())));
  }
  if (view.width < 1 || view.height < 1) {
    m_recordsAudio = false;
    return EngineFailure(
        MobilityCoreError::writerInitializationFailed(webRecordingError(-2, QStringLiteral("Invalid viewport dimensions"))));
  }
  const QString folder = options.outputDirectory.toLocalFile();
  const QUrl requested = QUrl::fromLocalFile(
      QDir(folder).filePath(outputFileName(tabTitle, options.container, QDateTime::currentDateTimeUtc())));
  m_frameRate = int32_t(std::clamp<qint64>(options.fps, 1, 120));
  m_targetFrameInterval = 1.0 / double(m_frameRate);
  m_targetFrameIntervalShared = m_targetFrameInterval;
  auto made = makeWriterBundle(requested, options.container == MobilityCoreContainer::mp4, view.width, view.height,
                               options.fps, options.codec, options.audioSampleRate, options.bitRatePerPixel,
                               options.audioBitrate, includeAudio, false, std::nullopt);
  if (!made) {
    m_recordsAudio = false;
    return made.failure();
  }
  m_lockedCaptureWidth = view.width;
  m_lockedCaptureHeight = view.height;
  m_lockedTabID = tabID;
  m_writerBundle = made.value();
  // The writer never replaces a file: a taken name got the next free one, and that is the output.
  m_outputURL = m_writerBundle->url;
  m_framePool = std::make_unique<PixelBufferPool>(view.width, view.height, PixelBuffer::Format::bgra, 6);
  m_writerStarted = false;
  m_pendingMicBuffers.clear();
  m_totalFramesIn = 0;
  m_recordingT0Host = MediaTime::hostNow();
  m_pauseTimeline.reset();
  m_audioFeeder = m_writerBundle->audioInput ? MCAudioFeeder::make(m_writerBundle->audioInput, m_audioQ.get()) : nullptr;

  if (includeAudio) {
    if (!micCoordinator) {
      m_ownedMicCoordinator = WebRecordingMicCoordinator::make(micAuthorizer);
      micCoordinator = m_ownedMicCoordinator;
    }
    m_micCoordinator = micCoordinator;
    std::optional<EngineFailure> micFailure;
    std::shared_ptr<WebRecordingMicSampleConsumer> consumer = shared_from_this();
    const MobilityCoreOptions copy = options;
    micCoordinator->queue().sync([&] { micFailure = micCoordinator->addConsumer(consumer, copy); });
    if (micFailure) {
      // Nothing was written: the bundle goes with its file, and the engine stays idle.
      m_micCoordinator->removeConsumer(tabID);
      m_micCoordinator.reset();
      m_ownedMicCoordinator.reset();
      m_audioFeeder.reset();
      m_writerBundle->writer->cancelWriting();
      m_writerBundle.reset();
      m_lockedTabID.reset();
      resetCaptureState();
      return micFailure;
    }
    // Alone in the window, this recording is its own audio tab.
    if (m_ownedMicCoordinator) m_ownedMicCoordinator->setAudioTabID(tabID);
  }

  if (m_state.load() != MobilityCoreState::recording) setState(MobilityCoreState::recording);
  reportFileStarted(*m_outputURL);
  qlog(QStringLiteral("✅ WebRecordingCaptureEngine: Started — %1×%2 @ %3fps → %4")
           .arg(view.width)
           .arg(view.height)
           .arg(options.fps)
           .arg(QFileInfo(m_outputURL->toLocalFile()).fileName()));
  return std::nullopt;
}

// Frame clock.

void WebRecordingCaptureEngine::startDisplayLink() {
  if (m_displayLink) return;
  auto* timer = new QTimer();
  timer->setTimerType(Qt::PreciseTimer);
  const double interval = std::max(m_targetFrameIntervalShared.load(), 1.0 / 120.0);
  timer->setInterval(std::max(1, int(std::lround(interval * 1000.0))));
  std::weak_ptr<WebRecordingCaptureEngine> weak = weak_from_this();
  QObject::connect(timer, &QTimer::timeout, timer, [weak] {
    if (auto self = weak.lock()) self->captureTick();
  });
  timer->start();
  m_displayLink = timer;
}

void WebRecordingCaptureEngine::stopDisplayLink() {
  if (!m_displayLink) return;
  m_displayLink->stop();
  m_displayLink->deleteLater();
  m_displayLink = nullptr;
}

void WebRecordingCaptureEngine::captureTick() {
  std::weak_ptr<WebRecordingCaptureEngine> weak = weak_from_this();
  m_captureQueue->async([weak] {
    if (auto self = weak.lock()) self->tickOnQueue();
  });
}

void WebRecordingCaptureEngine::tickOnQueue() {
  if (m_state.load() != MobilityCoreState::recording) return;
  if (m_pauseTimeline.isPaused()) return;
  if (!m_lockedTabID) return;
  if (m_lockedCaptureWidth < 1 || m_lockedCaptureHeight < 1) return;
  // One request at a time: a slow view lowers the frame rate instead of building a backlog.
  if (m_snapshotInFlight) return;
  m_snapshotInFlight = true;
  std::weak_ptr<WebRecordingCaptureEngine> weak = weak_from_this();
  const QUuid tab = *m_lockedTabID;
  const int width = m_lockedCaptureWidth;
  const int height = m_lockedCaptureHeight;
  const bool layer = m_useLayerRenderFallback;
  const double interval = m_targetFrameInterval;
  Scheduler::main().async([weak, tab, width, height, layer, interval] {
    if (auto self = weak.lock()) self->takeSnapshotOnMain(tab, width, height, layer, interval);
  });
}

void WebRecordingCaptureEngine::takeSnapshotOnMain(const QUuid& tabID, int width, int height, bool layerRender,
                                                   double frameInterval) {
  std::weak_ptr<WebRecordingCaptureEngine> weak = weak_from_this();
  QWidget* view = m_sessionProvider ? m_sessionProvider->webView(tabID) : nullptr;
  if (layerRender) {
    // Offscreen: the capture queue reads the view's part of its browser window from the X server.
    // A view another tab's covers there is not in those pixels: it is grabbed within the budget
    // below. Without X11 windows to read, the view is drawn here.
    const std::optional<WebViewWindowPlacement> placement =
        view && m_windowFrames->isSupported() ? WebViewFrameGrab::windowPlacement(view) : std::nullopt;
    if (placement && !placement->covered) {
      m_captureQueue->async([weak, placement = *placement, width, height] {
        if (auto self = weak.lock())
          self->handleLayerRenderResult(self->m_windowFrames->read(placement, width, height, self->m_framePool.get()));
      });
      return;
    }
    if (!placement) {
      PixelBuffer buffer = view ? WebViewFrameGrab::renderViewLayerEnsuringSize(view, width, height) : PixelBuffer();
      m_captureQueue->async([weak, buffer] {
        if (auto self = weak.lock()) self->handleLayerRenderResult(buffer);
      });
      return;
    }
  }
  QImage image;
  bool failed = !view || width < 1 || height < 1 || view->width() <= 0 || view->height() <= 0;
  if (!failed) {
    WebFrameBudget& budget = WebFrameBudget::shared();
    const double startMs = budgetNowMs();
    if (!budget.mayGrab(startMs)) {
      failed = true;
    } else {
      QElapsedTimer clock;
      clock.start();
      image = WebViewFrameGrab::grab(view);
      const double tookMs = double(clock.nsecsElapsed()) / 1e6;
      if (!budget.record(startMs, tookMs, frameInterval * 1000.0)) failed = true;
    }
  }
  m_captureQueue->async([weak, image, failed] {
    if (auto self = weak.lock()) self->handleSnapshotResult(image, failed);
  });
}

void WebRecordingCaptureEngine::handleSnapshotResult(const QImage& image, bool failed) {
  m_snapshotInFlight = false;
  PixelBuffer buffer;
  if (!failed)
    buffer = WebViewFrameRasterizer::renderCapturedImage(image, false, m_lockedCaptureWidth, m_lockedCaptureHeight,
                                                         m_framePool.get());
  if (buffer.isNull()) {
    ++m_consecutiveSnapshotFailures;
    if (m_consecutiveSnapshotFailures >= maxConsecutiveSnapshotFailures && !m_useLayerRenderFallback) {
      m_useLayerRenderFallback = true;
      m_useLayerRenderFallbackFlag = true;
      qlog(QStringLiteral("⚠️ WebRecordingCaptureEngine: %1 consecutive snapshot failures — switching to layer-render "
                          "fallback for this recording")
               .arg(m_consecutiveSnapshotFailures));
    }
    return;
  }
  m_consecutiveSnapshotFailures = 0;
  if (m_state.load() != MobilityCoreState::recording || m_pauseTimeline.isPaused()) return;
  appendVideoFrame(buffer);
}

void WebRecordingCaptureEngine::handleLayerRenderResult(const PixelBuffer& buffer) {
  m_snapshotInFlight = false;
  if (buffer.isNull()) return;
  if (m_state.load() != MobilityCoreState::recording || m_pauseTimeline.isPaused()) return;
  appendVideoFrame(buffer);
}

qint64 WebRecordingCaptureEngine::windowFramesIn() const { return m_windowFrames->framesRead(); }

QString WebRecordingCaptureEngine::writeFailureText(const QString& writerError, bool diskFull, bool keepsPart) {
  const QString error = writerError.isEmpty() ? QStringLiteral("unknown error") : writerError;
  if (keepsPart) {
    if (diskFull) return QStringLiteral("The disk is full, so the recording stopped. What was recorded until then is kept.");
    return QStringLiteral("The recording stopped: it could not be written (%1). What was recorded until then is kept.").arg(error);
  }
  if (diskFull) return QStringLiteral("The disk is full, so the recording stopped and was not saved. Free some space and record again.");
  return QStringLiteral("The recording stopped and was not saved: it could not be written (%1).").arg(error);
}

bool WebRecordingCaptureEngine::checkWriterFailed() {
  if (m_writerFailed.load()) return true;
  if (!m_writerBundle || m_writerBundle->writer->status() != MovieWriter::Status::failed) return false;
  m_writerFailed = true;
  const QString error = m_writerBundle->writer->errorText();
  bool diskFull = error.contains(QStringLiteral("No space left"), Qt::CaseInsensitive) ||
                  error.contains(QStringLiteral("quota"), Qt::CaseInsensitive);
  if (!diskFull && m_outputURL) {
    const QStorageInfo volume(QFileInfo(m_outputURL->toLocalFile()).absolutePath());
    diskFull = volume.isValid() && volume.bytesAvailable() < 1024 * 1024;
  }
  // What the stop keeps: the movie's pictures written whole before the failure, where the file
  // now is (its folder may have been renamed).
  const QString written = m_writerBundle->writer->path();
  const FragmentedMovieSalvage::Layout layout =
      written.isEmpty() ? FragmentedMovieSalvage::Layout{} : FragmentedMovieSalvage::scanFile(written);
  const bool keepsPart = layout.keepsSomething();
  m_cutShort = WebRecordingCutShort{
      diskFull ? QStringLiteral("the disk is full")
               : QStringLiteral("the movie could not be written (%1)")
                     .arg(error.isEmpty() ? QStringLiteral("unknown error") : error),
      layout.keptSeconds};
  qlog(QStringLiteral("❌ WebRecordingCaptureEngine: The movie can no longer be written (%1)%2%3")
           .arg(error.isEmpty() ? QStringLiteral("unknown") : error, diskFull ? QStringLiteral(": the disk is full") : QString(),
                keepsPart ? QStringLiteral("; what was written is kept") : QString()));
  const QString reason = writeFailureText(error, diskFull, keepsPart);
  std::weak_ptr<WebRecordingCaptureEngine> weak = weak_from_this();
  Scheduler::main().async([weak, reason] {
    auto self = weak.lock();
    if (self && self->onWriterFailed) self->onWriterFailed(reason);
  });
  return true;
}

std::optional<WebRecordingCutShort> WebRecordingCaptureEngine::cutShort() const {
  return m_keptPartialURL ? m_cutShort : std::nullopt;
}

void WebRecordingCaptureEngine::appendVideoFrame(const PixelBuffer& buffer) {
  if (!m_writerBundle) return;
  // A writer that failed accepts nothing more and says so nowhere else: each tick looks.
  if (checkWriterFailed()) return;
  if (!m_writerStarted) {
    if (!m_writerBundle->didStart) m_writerBundle->startIfNeeded();
    if (m_audioFeeder) {
      m_audioFeeder->start();
      for (const AudioSampleBuffer& held : m_pendingMicBuffers) m_audioFeeder->enqueue(held);
    }
    m_pendingMicBuffers.clear();
    m_writerStarted = true;
    qlog(QStringLiteral("📹 WebRecordingCaptureEngine: Writer started on first viewport frame"));
  }
  if (!m_writerBundle->videoInput->isReadyForMoreMediaData()) return;
  // Taken at the append: time zero is the start, paused time is taken out, never negative.
  const MCPauseTimeline::Snapshot pause = m_pauseTimeline.snapshot();
  const MediaTime paused = pause.totalPausedHost.isValid() && pause.totalPausedHost.seconds() > 0 ? pause.totalPausedHost
                                                                                                : MediaTime::zero();
  const MediaTime taken = mcRetimedTime(MediaTime::hostNow(), m_recordingT0Host, paused);
  // The page hands its frames over in bursts a few milliseconds apart: each goes into its slot
  // of the recording's frame grid, so the movie plays at its frame rate. A frame whose slot is
  // taken moves to the next one when that is less than a frame after it came (the picture stays
  // with its sound); else it shows nothing the one before did not and is dropped.
  int64_t slot = std::llround(taken.seconds() * m_frameRate);
  if (m_lastVideoTime) {
    const int64_t lastSlot = std::llround(m_lastVideoTime->seconds() * m_frameRate);
    if (slot <= lastSlot) {
      slot = lastSlot + 1;
      if (double(slot) - taken.seconds() * m_frameRate > 1.0) return;
    }
  }
  const MediaTime time(slot, m_frameRate);
  if (m_writerBundle->videoAdaptor && m_writerBundle->videoAdaptor->appendPixelBuffer(buffer, time)) {
    m_lastVideoTime = time;
    m_lastVideoFrame = buffer;
    ++m_totalFramesIn;
    return;
  }
  if (checkWriterFailed()) return;
  const QString error = m_writerBundle->writer->errorText();
  qlog(QStringLiteral("⚠️ WebRecordingCaptureEngine: Frame append failed (status %1): %2")
           .arg(int(m_writerBundle->writer->status()))
           .arg(error.isEmpty() ? QStringLiteral("unknown") : error));
}

// Microphone.

void WebRecordingCaptureEngine::consumeMicSampleBuffer(const AudioSampleBuffer& captured) {
  if (!m_writerBundle) return;
  AudioSampleBuffer buffer = captured;
  bool reachesStop = false;
  if (m_drainingMicAtStop) {
    // After a stop only the sound captured before it still belongs to the movie; the buffer that
    // reaches the stop is the last one.
    const MediaTime start = captured.presentationTime();
    reachesStop = !start.isValid() || !(start + soundLength(captured) < m_micStopHost);
    buffer = start.isValid() && start < m_micStopHost ? soundBefore(captured, m_micStopHost) : AudioSampleBuffer();
  } else {
    const MobilityCoreState state = m_state.load();
    if (state != MobilityCoreState::recording && state != MobilityCoreState::paused) return;
  }
  if (buffer.isValid() && buffer.frameCount() > 0) recordMicrophoneSample(buffer);
  if (reachesStop) endMicrophoneDrain();
}

void WebRecordingCaptureEngine::recordMicrophoneSample(const AudioSampleBuffer& buffer) {
  // The sound server hands sound over well after it was captured (in bursts of up to seconds
  // for some sources), so a buffer's place is decided by when it was captured, not when it
  // came: sound from within a pause is dropped, sound from before it or after the resume is
  // kept (also from a buffer that straddles the pause's edge), and only the pauses that had
  // ended by then are taken off its time.
  const std::optional<MCUnpausedSound> unpaused = mcSoundOutsidePauses(buffer, m_pauseTimeline);
  if (!unpaused) return;
  AudioSampleBuffer retimed = retimedSampleBuffer(unpaused->buffer, m_recordingT0Host, unpaused->pausedBefore);
  if (auto processed = MCAudioPCM::processAppAudio(retimed, int32_t(std::lround(options.audioSampleRate))))
    retimed = *processed;
  if (m_writerStarted) {
    if (m_audioFeeder) m_audioFeeder->enqueue(retimed);
    return;
  }
  while (int(m_pendingMicBuffers.size()) >= maxPendingMicBuffers) m_pendingMicBuffers.pop_front();
  m_pendingMicBuffers.push_back(retimed);
}

// Pause and resume.

void WebRecordingCaptureEngine::pauseRecording(std::function<void(bool)> answer) {
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  m_captureQueue->async([self, answer = std::move(answer)] {
    bool done = false;
    if (self->m_state.load() == MobilityCoreState::recording && self->m_writerStarted && !self->m_pauseTimeline.isPaused()) {
      // Sound still on its way from before the pause is kept: each buffer is placed by the time
      // it was captured.
      self->m_pauseTimeline.pause(MediaTime::hostNow());
      self->setState(MobilityCoreState::paused);
      qlog(QStringLiteral("⏸️ WebRecordingCaptureEngine: Recording paused"));
      done = true;
    }
    Scheduler::main().async([answer, done] {
      if (answer) answer(done);
    });
  });
}

void WebRecordingCaptureEngine::resumeRecording(std::function<void(bool)> answer) {
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  m_captureQueue->async([self, answer = std::move(answer)] {
    bool done = false;
    if (self->m_state.load() == MobilityCoreState::paused && self->m_writerStarted &&
        self->m_pauseTimeline.resume(MediaTime::hostNow())) {
      self->setState(MobilityCoreState::recording);
      qlog(QStringLiteral("▶️ WebRecordingCaptureEngine: Recording resumed"));
      done = true;
    }
    Scheduler::main().async([answer, done] {
      if (answer) answer(done);
    });
  });
}

// Stop and finalisation.

void WebRecordingCaptureEngine::resetCaptureState() {
  m_snapshotInFlight = false;
  m_consecutiveSnapshotFailures = 0;
  m_useLayerRenderFallback = false;
  m_useLayerRenderFallbackFlag = false;
  m_writerStarted = false;
  m_lastVideoTime.reset();
  m_lastVideoFrame = PixelBuffer();
  m_closingVideoTime.reset();
  m_recordsAudio = false;
  m_outputURL.reset();
  m_lockedCaptureWidth = 0;
  m_lockedCaptureHeight = 0;
  m_pauseTimeline.reset();
}

void WebRecordingCaptureEngine::stop(std::function<void()> completion) {
  stopDisplayLink();
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  auto resume = [completion = std::move(completion)] {
    Scheduler::main().async([completion] {
      if (completion) completion();
    });
  };
  m_captureQueue->async([self, resume] { self->runStop(resume); });
}

void WebRecordingCaptureEngine::stopAndReturnOutputURL(std::function<void(const std::optional<QUrl>&)> completion) {
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  m_captureQueue->async([self, completion = std::move(completion)] {
    // Read before the stop clears it. A movie that could no longer be written is reported only
    // when its stop kept what was written before the failure.
    const bool failed = self->checkWriterFailed();
    const std::optional<QUrl> url = self->m_outputURL;
    Scheduler::main().async([self, url, failed, completion] {
      self->stop([self, url, failed, completion] {
        completion(failed ? self->m_keptPartialURL : self->m_finishedURL ? self->m_finishedURL : url);
      });
    });
  });
}

void WebRecordingCaptureEngine::runStop(std::function<void()> resume) {
  // A second stop while the first waits for the last sound finishes with it.
  if (m_drainingMicAtStop) return m_stopWaiters.push_back(std::move(resume));
  const MobilityCoreState current = m_state.load();
  if (current == MobilityCoreState::recording || current == MobilityCoreState::paused) setState(MobilityCoreState::stopping);
  else if (current != MobilityCoreState::stopping) return resume();

  // The picture runs to the stop (or to the start of the pause it came in), however long ago
  // the last frame could be grabbed.
  const MediaTime now = MediaTime::hostNow();
  const MCPauseTimeline::Snapshot pause = m_pauseTimeline.snapshot();
  const MediaTime end = pause.isPaused ? m_pauseTimeline.pauseStartedHost().value_or(now) : now;
  // On the frame grid, as every picture is.
  m_closingVideoTime = MediaTime(
      std::llround(mcRetimedTime(end, m_recordingT0Host, pause.totalPausedHost).seconds() * m_frameRate), m_frameRate);

  if (m_writerStarted && m_writerBundle && m_audioFeeder && m_micCoordinator && m_lockedTabID) {
    // The sound of the last moments before the stop is still on its way (the sound server's
    // delay, seconds for some sources): the microphone stays on until a buffer reaches the stop
    // or the limit passes, and the movie is finished after that.
    m_drainingMicAtStop = true;
    m_micStopHost = end;
    m_hasFinalizingWork = true;
    m_stopWaiters = {std::move(resume)};
    const quint64 generation = ++m_drainGeneration;
    std::weak_ptr<WebRecordingCaptureEngine> weak = weak_from_this();
    Scheduler::main().after(micDrainLimitMs, [weak, generation] {
      auto self = weak.lock();
      if (!self) return;
      self->m_captureQueue->async([weak, generation] {
        auto engine = weak.lock();
        if (!engine || !engine->m_drainingMicAtStop || generation != engine->m_drainGeneration) return;
        qlog(QStringLiteral("WebRecordingCaptureEngine: microphone sound up to the stop did not arrive in time; "
                            "finishing without it."));
        engine->endMicrophoneDrain();
      });
    });
    return;
  }
  finishStop(std::move(resume));
}

void WebRecordingCaptureEngine::endMicrophoneDrain() {
  if (!m_drainingMicAtStop) return;
  m_drainingMicAtStop = false;
  std::vector<std::function<void()>> waiters = std::move(m_stopWaiters);
  m_stopWaiters.clear();
  finishStop([waiters] {
    for (const auto& waiter : waiters) waiter();
  });
}

void WebRecordingCaptureEngine::finishStop(std::function<void()> resume) {
  if (m_lockedTabID && m_micCoordinator) m_micCoordinator->removeConsumer(*m_lockedTabID);
  m_micCoordinator.reset();
  m_ownedMicCoordinator.reset();

  if (!m_writerBundle || !m_outputURL) {
    m_pendingMicBuffers.clear();
    resetCaptureState();
    setState(MobilityCoreState::idle);
    return resume();
  }
  std::shared_ptr<MCWriterBundle> bundle = std::move(m_writerBundle);
  std::shared_ptr<MCAudioFeeder> feeder = std::move(m_audioFeeder);
  const QUrl url = *m_outputURL;
  if (m_writerStarted && feeder)
    for (const AudioSampleBuffer& held : m_pendingMicBuffers) feeder->enqueue(held);
  m_pendingMicBuffers.clear();
  m_writerBundle.reset();
  m_audioFeeder.reset();
  m_lockedTabID.reset();

  m_keptPartialURL.reset();
  m_finishedURL.reset();
  if (bundle->didStart && m_writerFailed.load()) {
    // Cut short (a full disk): the writer keeps the samples that reached the disk whole (and
    // removes a file without any), which play; the rest of the recording never got there.
    setState(MobilityCoreState::finalizing);
    m_hasFinalizingWork = true;
    bundle->markInputsFinished();
    std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
    bundle->finishAsync([self, bundle, started = url, resume] {
      const QUrl url = finishedURL(*bundle, started);
      const bool kept = bundle->writer->keptPartialMovie();
      const QString writerError = bundle->writer->errorText();
      self->m_captureQueue->async([self, url, kept, writerError, resume] {
        if (kept) self->m_keptPartialURL = url;
        qlog(kept ? QStringLiteral("⚠️ WebRecordingCaptureEngine: Recording cut short, kept what was written - %1")
                        .arg(QFileInfo(url.toLocalFile()).fileName())
                  : QStringLiteral("❌ WebRecordingCaptureEngine: Recording cut short, nothing could be kept"));
        self->m_hasFinalizingWork = false;
        self->resetCaptureState();
        self->setState(MobilityCoreState::idle);
        self->reportFileFinalized(url, kept,
                                  kept ? std::nullopt
                                       : std::optional<MobilityCoreError>(MobilityCoreError::unknown(
                                             PlatformError{QStringLiteral("MovieWriter"), 0, writerError})));
        resume();
        if (self->onFinalizingWorkCompleted) self->onFinalizingWorkCompleted();
      });
    });
    return;
  }
  if (!bundle->didStart || m_writerFailed.load()) {
    // Nothing was written: the file this writer created goes (never anything else).
    const QString writerError = bundle->writer->errorText();
    bundle->writer->cancelWriting();
    m_hasFinalizingWork = false;
    resetCaptureState();
    setState(MobilityCoreState::idle);
    reportFileFinalized(url, false,
                        m_writerFailed.load() && !writerError.isEmpty()
                            ? MobilityCoreError::unknown(PlatformError{QStringLiteral("MovieWriter"), 0, writerError})
                            : MobilityCoreError::verificationFailed(QStringLiteral("No video was recorded.")));
    return resume();
  }

  setState(MobilityCoreState::finalizing);
  m_hasFinalizingWork = true;
  // Each try waits 10 ms for the writer to make room: at most about two seconds.
  closeWriter(bundle, feeder, url, m_recordsAudio, std::move(resume), 200);
}

void WebRecordingCaptureEngine::closeWriter(std::shared_ptr<MCWriterBundle> bundle, std::shared_ptr<MCAudioFeeder> feeder,
                                            QUrl url, bool recordedAudio, std::function<void()> resume,
                                            int attemptsLeft) {
  // The last picture is shown up to the stop: repeated there when the frames stopped earlier
  // (a busy interface thread, a view that could not be grabbed).
  if (m_closingVideoTime && m_lastVideoTime && !m_lastVideoFrame.isNull() &&
      (*m_closingVideoTime - *m_lastVideoTime).seconds() >= m_targetFrameInterval &&
      bundle->videoInput->isReadyForMoreMediaData() && bundle->videoAdaptor &&
      bundle->videoAdaptor->appendPixelBuffer(m_lastVideoFrame, *m_closingVideoTime)) {
    m_lastVideoTime = m_closingVideoTime;
  }
  const bool frameWaits = m_closingVideoTime && m_lastVideoTime && !m_lastVideoFrame.isNull() &&
                          (*m_closingVideoTime - *m_lastVideoTime).seconds() >= m_targetFrameInterval;
  int soundWaiting = 0;
  if (feeder) m_audioQ->sync([feeder, &soundWaiting] {
    feeder->drainPending();
    soundWaiting = feeder->pendingCount();
  });
  // The last sound came in a burst and waits for room the writer makes as it encodes.
  if ((frameWaits || soundWaiting > 0) && attemptsLeft > 0 && bundle->writer->status() == MovieWriter::Status::writing) {
    std::weak_ptr<WebRecordingCaptureEngine> weak = weak_from_this();
    Scheduler::main().after(10, [weak, bundle, feeder, url, recordedAudio, resume, attemptsLeft] {
      auto self = weak.lock();
      if (!self) return;
      self->m_captureQueue->async([self, bundle, feeder, url, recordedAudio, resume, attemptsLeft] {
        self->closeWriter(bundle, feeder, url, recordedAudio, resume, attemptsLeft - 1);
      });
    });
    return;
  }
  bundle->markInputsFinished();
  finalizeInBackground(bundle, url, recordedAudio, std::move(resume));
}

void WebRecordingCaptureEngine::finalizeInBackground(std::shared_ptr<MCWriterBundle> bundle, QUrl url, bool recordedAudio,
                                                     std::function<void()> resume) {
  std::shared_ptr<WebRecordingCaptureEngine> self = shared_from_this();
  bundle->finishAsync([self, bundle, started = url, recordedAudio, resume] {
    const QUrl url = finishedURL(*bundle, started);
    const MovieWriter::Status status = bundle->writer->status();
    const QString writerError = bundle->writer->errorText();
    self->m_captureQueue->async([self, url, resume] {
      self->resetCaptureState();
      self->m_finishedURL = url;
      self->setState(MobilityCoreState::idle);
      resume();
    });
    QThreadPool::globalInstance()->start([self, url, recordedAudio, status, writerError] {
      const std::optional<MobilityCoreVerifier::Result> result = MobilityCoreVerifier::verify(url);
      const bool good = result && result->hasVideo && result->duration.seconds() > 0 &&
                        (!recordedAudio || (result->hasAudio && result->audioTrackCount > 0)) &&
                        status == MovieWriter::Status::completed;
      self->m_captureQueue->async([self, url, good, writerError] {
        std::optional<MobilityCoreError> error;
        if (!good) {
          error = writerError.isEmpty()
                      ? MobilityCoreError::verificationFailed(QStringLiteral("Web recording verification failed"))
                      : MobilityCoreError::unknown(PlatformError{QStringLiteral("MovieWriter"), 0, writerError});
          qlog(QStringLiteral("❌ WebRecordingCaptureEngine: Background verification failed for %1 — %2")
                   .arg(QFileInfo(url.toLocalFile()).fileName(), error->description()));
        }
        self->reportFileFinalized(url, good, error);
        self->m_hasFinalizingWork = false;
        if (self->onFinalizingWorkCompleted) self->onFinalizingWorkCompleted();
      });
    });
  });
}

// The facade's recorder.

WebRecordingCaptureEngineBackend::WebRecordingCaptureEngineBackend() : m_engine(WebRecordingCaptureEngine::make()) {
  m_engine->setSessionProvider(&WebRecordingSessionDirectory::shared());
}

WebRecordingCaptureEngineBackend::~WebRecordingCaptureEngineBackend() = default;

void WebRecordingCaptureEngineBackend::start(const MobilityCoreCaptureMode& mode, StartCompletion completion) {
  const auto* tab = std::get_if<MobilityCoreCaptureMode::WebRecording>(&mode.value);
  if (!tab) {
    completion(EngineFailure(MobilityCoreError::engineError(QStringLiteral("Not a web-tab recording"))));
    return;
  }
  m_engine->start(tab->tabID, m_engine->options.captureMicrophone, std::nullopt, nullptr, false, std::move(completion));
}
