#include "recording/engine/sck/mobility_core_sck_engine.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/appcore/mobility_core_engine_file_reports.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/core/mobility_core_verifier.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "recording/engine/core/recording_desktop_share.h"
#include "recording/engine/core/recording_target_windows.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/primitives/stop_waits.h"
#include "recording/engine/sck/pip/camera_pip_compositor_service.h"
#include "recording/engine/seamless/active_display_multi_stream_engine.h"
#include "recording/engine/sck/mobility_core_sck_pipeline.h"
#include "recording/engine/sck/mobility_core_sck_video_sink.h"
#include "recording/overlays/mobility_core_region_selector_hook.h"
#include "recording/overlays/region_recording_finder_thumbnail.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>
#include <future>

namespace {
constexpr int kVerifyAttempts = 3;
constexpr qint64 kVerifyDelayNs = 150000000;
// The sound a stop's instant leaves on its way reaches the writers within this, or the stop goes on.
constexpr int kStopSoundQueueMs = 5000;

QString sckBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
}  // namespace

// One pipeline the per-mode start builds.
struct MobilityCoreSCKEngine::PipelineTarget {
  std::optional<ShareableDisplay> display;
  std::optional<ShareableWindow> window;
  std::optional<QRectF> region;
  std::optional<QString> windowSegment;
  std::optional<QString> regionSegment;
  bool microphone = false;
};

std::shared_ptr<MobilityCoreSCKEngine> MobilityCoreSCKEngine::make() { return make(Hooks()); }

std::shared_ptr<MobilityCoreSCKEngine> MobilityCoreSCKEngine::make(Hooks hooks) {
  return std::shared_ptr<MobilityCoreSCKEngine>(new MobilityCoreSCKEngine(std::move(hooks)));
}

MobilityCoreSCKEngine::MobilityCoreSCKEngine(Hooks hooks)
    : m_hooks(std::move(hooks)),
      m_controlQ(std::make_unique<SerialQueue>(QStringLiteral("mc.sck.control"))),
      m_videoQ(std::make_unique<SerialQueue>(QStringLiteral("mc.sck.video"))),
      m_audioQ(std::make_unique<SerialQueue>(QStringLiteral("mc.sck.audio"))) {}

MobilityCoreSCKEngine::~MobilityCoreSCKEngine() {
  if (m_micCap) m_micCap->stop();
}

MobilityCoreCaptureMode MobilityCoreSCKEngine::mode() const {
  QMutexLocker locker(&m_fieldsLock);
  return m_mode;
}

std::vector<std::shared_ptr<MobilityCoreSCKEngine::Pipeline>> MobilityCoreSCKEngine::pipelines() const {
  QMutexLocker locker(&m_fieldsLock);
  return m_pipelines;
}

bool MobilityCoreSCKEngine::hasFinalizingWork() const {
  QMutexLocker locker(&m_fieldsLock);
  return !m_finalizingPipelines.empty();
}

qint64 MobilityCoreSCKEngine::framesReceived() const {
  if (auto seamless = multiStreamEngine()) return seamless->framesReceived();
  qint64 total = 0;
  for (const auto& pipeline : pipelines())
    // Paused from its start, a recording's frames still arrive: its stream is alive.
    if (pipeline->sink) total += pipeline->sink->frameCount.load() + pipeline->sink->pausedFrames.load();
  return total;
}

void MobilityCoreSCKEngine::onControl(std::function<void(MobilityCoreSCKEngine&)> work) {
  auto self = shared_from_this();
  m_controlQ->async([self, work]() mutable {
    work(*self);
    // The engine must never be destroyed on its own queue (which would wait for itself).
    Scheduler::main().async([self = std::move(self)] {});
  });
}

void MobilityCoreSCKEngine::onMain(std::function<void(MobilityCoreSCKEngine&)> work) {
  auto self = shared_from_this();
  Scheduler::main().async([self, work] { work(*self); });
}

void MobilityCoreSCKEngine::setState(MobilityCoreState state) {
  m_state.store(state);
  notifyStateChange(state);
}

void MobilityCoreSCKEngine::notifyStateChange(MobilityCoreState state) {
  // The state as it changed, not as it stands when the interface thread gets to it: a stop that
  // finished meanwhile would have its "stopping" heard as "idle", ahead of the saved file's report,
  // and the stop answered with no file.
  onMain([state](MobilityCoreSCKEngine& engine) {
    if (engine.delegate) engine.delegate->captureEngineStateDidChange(&MobilityCoreCaptureEngine::shared(), state);
  });
}

std::optional<ShareableContent> MobilityCoreSCKEngine::fetchContent(QString* error) {
  if (m_hooks.fetchContent) return m_hooks.fetchContent(error);
  return ShareableContent::fetchBlocking(ShareableContent::kDefaultTimeoutMs, error);
}

void MobilityCoreSCKEngine::start(const MobilityCoreCaptureMode& mode, const SCKStartEnvironment& environment,
                                  StartCompletion completion) {
  m_env = environment;
  // The picture-in-picture follows the settings as they stand when the recording starts.
  if (options.allowHeadlessCameraInjection) CameraPiPCompositorService::shared().refreshSettings();
  onControl([mode, completion](MobilityCoreSCKEngine& engine) { engine.runStart(mode, completion); });
}

void MobilityCoreSCKEngine::runStart(MobilityCoreCaptureMode mode, StartCompletion completion) {
  const auto finish = [this, completion](std::optional<EngineFailure> failure) {
    onMain([completion, failure](MobilityCoreSCKEngine&) { completion(failure); });
  };
  if (auto failure = preflight(mode)) return finish(failure);
  {
    QMutexLocker locker(&m_fieldsLock);
    m_mode = mode;
  }
  m_interrupted = false;
  m_stopHostNs = 0;
  m_pauseTimeline.reset(int(options.fps));
  targetWindowID.reset();
  targetSCWindow.reset();
  targetWindowBounds.reset();
  targetRegion.reset();
  targetRegionDisplayID.reset();
  targetSCWindows.clear();
  targetRegionFallbacks.clear();
  targetRegions.clear();
  if (std::holds_alternative<MobilityCoreCaptureMode::ActiveDisplay>(mode.value)) return finish(startSeamlessActiveDisplay());
  QString error;
  const std::optional<ShareableContent> content = fetchContent(&error);
  if (!content)
    return finish(EngineFailure(MobilityCoreError::streamStartFailed(
        MobilityCoreError::engineError(QStringLiteral("Could not read the shareable content: ") + error))));
  const std::optional<EngineFailure> failure = startWithContent(*content);
  if (failure) abandonStart();
  finish(failure);
}

std::optional<EngineFailure> MobilityCoreSCKEngine::startWithContent(const ShareableContent& content) {
  {
    QMutexLocker locker(&m_fieldsLock);
    m_cachedShareableContent = content;
  }
  auto displays = resolveCaptureTargets(mode(), content);
  if (!displays) return displays.failure();
  using Mode = MobilityCoreCaptureMode;
  const MobilityCoreCaptureMode current = mode();
  std::vector<std::pair<PipelineTarget, quint32>> targets;  // with the display id the delegate hears
  const auto regionOf = [&](quint32 displayID, const QRectF& rect, std::optional<QString> segment,
                            std::optional<QUuid> regionID, std::optional<quint32> windowID) {
    PipelineTarget t;
    if (const ShareableDisplay* display = content.display(displayID)) t.display = *display;
    t.region = rect;
    t.regionSegment = segment;
    t.microphone = pipelineCarriesMicrophone(windowID, regionID, displayID);
    targets.push_back({t, displayID});
  };
  if (std::holds_alternative<Mode::Window>(current.value) && targetSCWindow) {
    qlog(QStringLiteral("🎬 MobilityCoreSCK: Starting window-only capture for window ID %1").arg(targetSCWindow->windowID));
    PipelineTarget t;
    t.window = targetSCWindow;
    t.microphone = pipelineCarriesMicrophone(targetSCWindow->windowID, std::nullopt, std::nullopt);
    targets.push_back({t, 0});
  } else if ((std::holds_alternative<Mode::Window>(current.value) || std::holds_alternative<Mode::Region>(current.value)) &&
             targetRegion && targetRegionDisplayID) {
    qlog(QStringLiteral("🎬 MobilityCoreSCK: Starting single-region capture on display %1").arg(*targetRegionDisplayID));
    if (!content.display(*targetRegionDisplayID)) return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::displayNotFound));
    regionOf(*targetRegionDisplayID, *targetRegion, std::nullopt, std::nullopt, std::nullopt);
  } else if (std::holds_alternative<Mode::Windows>(current.value) &&
             (!targetSCWindows.empty() || !targetRegionFallbacks.empty())) {
    QStringList ids;
    for (const ShareableWindow& w : targetSCWindows) ids << QString::number(w.windowID);
    for (const RegionFallback& f : targetRegionFallbacks) ids << QString::number(f.windowID);
    qlog(QStringLiteral("🎬 MobilityCoreSCK: Starting multi-window capture for window IDs [%1]").arg(ids.join(QStringLiteral(", "))));
    for (const ShareableWindow& w : targetSCWindows) {
      PipelineTarget t;
      t.window = w;
      t.windowSegment = QString::number(w.windowID);
      t.microphone = pipelineCarriesMicrophone(w.windowID, std::nullopt, std::nullopt);
      targets.push_back({t, 0});
    }
    for (const RegionFallback& f : targetRegionFallbacks)
      regionOf(f.display.displayID, f.region, std::nullopt, std::nullopt, f.windowID);
  } else if (std::holds_alternative<Mode::Regions>(current.value) && !targetRegions.empty()) {
    QStringList ids;
    for (const RegionTarget& r : targetRegions) ids << r.id.toString(QUuid::WithoutBraces).toUpper();
    qlog(QStringLiteral("🎬 MobilityCoreSCK: Starting multi-region capture for region IDs [%1]").arg(ids.join(QStringLiteral(", "))));
    const bool several = targetRegions.size() >= 2;
    for (const RegionTarget& r : targetRegions) {
      if (!content.display(r.displayID)) return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::displayNotFound));
      const std::optional<QString> segment =
          several ? std::optional<QString>(r.id.toString(QUuid::WithoutBraces).toUpper().left(8)) : std::nullopt;
      regionOf(r.displayID, r.rect, segment, r.id, std::nullopt);
    }
  } else {
    for (const ShareableDisplay& display : displays.value()) {
      PipelineTarget t;
      t.display = display;
      t.microphone = pipelineCarriesMicrophone(std::nullopt, std::nullopt, display.displayID);
      targets.push_back({t, display.displayID});
    }
  }

  // The desktop's leave for the displays (a region: its display), asked once for all of them.
  QList<ShareableDisplay> wanted;
  for (const auto& [target, announcedID] : targets)
    if (target.display && !target.window) wanted.append(*target.display);
  if (!wanted.isEmpty()) {
    auto shared = RecordingDesktopShare::shareDisplays(wanted, m_env.showCursor, int(options.fps));
    if (!shared) return shared.failure();
    std::vector<std::pair<PipelineTarget, quint32>> kept;
    for (auto& entry : targets) {
      if (entry.first.display && !entry.first.window) {
        const ShareableDisplay* granted = nullptr;
        for (const ShareableDisplay& display : shared.value())
          if (display.displayID == entry.first.display->displayID) granted = &display;
        // One display asked for and another picked in the desktop's chooser: the user's choice.
        if (!granted && wanted.size() == 1 && shared.value().size() == 1) {
          // A region belongs to the display it was drawn on: cut out of another's stream it
          // would show whatever lies there.
          if (entry.first.region)
            return EngineFailure(MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(
                QStringLiteral("the desktop's chooser shared display %1, not %2, where the region was drawn")
                    .arg(shared.value().first().name, entry.first.display->name))));
          granted = &shared.value().first();
          qlog(QStringLiteral("🖥️ MobilityCoreSCK: The desktop's chooser gave display %1 in place of %2 - recording it")
                   .arg(granted->name, entry.first.display->name));
          const QString name = granted->name;
          onMain([name](MobilityCoreSCKEngine& engine) {
            if (engine.delegate)
              engine.delegate->captureEngineRecordsAnotherDisplay(&MobilityCoreCaptureEngine::shared(), name);
          });
        }
        if (!granted) {
          qlog(QStringLiteral("⚠️ MobilityCoreSCK: The desktop did not share display %1 - not recorded")
                   .arg(entry.first.display->displayID));
          continue;
        }
        entry.first.display = *granted;
      }
      kept.push_back(entry);
    }
    targets = std::move(kept);
  }
  // The movie starts now: the desktop's answer (it may have asked the user) is not in it.
  const MediaTime t0 = MediaTime::hostNow();
  m_startPause.takeTimeZero(m_pauseTimeline, t0);
  if (options.captureMicrophone) {
    if (auto failure = setupMicrophone(t0)) {
      const MobilityCoreError* error = failure->coreError();
      if (!error || error->kind() != MobilityCoreError::Kind::micDeviceUnavailable) return failure;
      // No sound input at all (no sound server, no source): the screen is recorded without
      // sound, and the user is told, rather than losing the recording they went through the
      // desktop's chooser for.
      qlog(QStringLiteral("⚠️ MobilityCoreSCK: No microphone was found - recording without sound"));
      options.captureMicrophone = false;
      for (auto& entry : targets) entry.first.microphone = false;
      onMain([](MobilityCoreSCKEngine& engine) {
        if (engine.delegate)
          engine.delegate->captureEngineRecordsWithoutMicrophone(&MobilityCoreCaptureEngine::shared(),
                                                                QStringLiteral("the microphone was not found"));
      });
    }
  }

  std::vector<std::shared_ptr<Pipeline>> built;
  for (const auto& [target, announcedID] : targets) {
    auto pipeline = bringUp(target, content, t0, announcedID);
    if (!pipeline) return pipeline.failure();
    built.push_back(pipeline.value());
  }
  // Every display in a file of its own: the camera is in the file of the display the bubble is on.
  if (std::holds_alternative<Mode::AllDisplays>(current.value) && built.size() > 1)
    for (const auto& pipeline : built) pipeline->sink->keepInsetToItsDisplay();
  {
    QMutexLocker locker(&m_fieldsLock);
    m_pipelines = built;
  }
  m_exclusionMonitor.startMonitoring();
  if (options.captureMicrophone) flushPendingAudioToAllPipelines();
  if (auto failure = startAllStreams()) return failure;
  setState(openingState());
  return std::nullopt;
}

MobilityCoreState MobilityCoreSCKEngine::openingState() {
  if (!m_startPause.settle()) return MobilityCoreState::recording;
  qlog(QStringLiteral("⏸️ MobilityCoreSCKEngine: Recording opens paused (paused before it began)"));
  return MobilityCoreState::paused;
}

EngineResult<std::shared_ptr<MobilityCoreSCKEngine::Pipeline>> MobilityCoreSCKEngine::bringUp(
    const PipelineTarget& target, const ShareableContent& content, MediaTime t0, quint32 announcedDisplayID) {
  SCKPipelineRequest request;
  request.display = target.display;
  request.window = target.window;
  request.region = target.region;
  request.videoQ = m_videoQ.get();
  request.audioQ = m_audioQ.get();
  request.options = options;
  request.exclusionMonitor = &m_exclusionMonitor;
  request.t0Host = t0;
  request.content = content;
  request.windowSegment = target.windowSegment;
  request.regionSegment = target.regionSegment;
  request.microphone = target.microphone;
  request.pauseTimeline = &m_pauseTimeline;
  request.stopHostNs = &m_stopHostNs;
  request.environment = &m_env;
  std::weak_ptr<MobilityCoreSCKEngine> weak = weak_from_this();
  request.onInterrupted = [weak](const QString& reason) {
    if (auto self = weak.lock()) self->reportInterruption(reason);
  };
  auto pipeline = Pipeline::make(request);
  if (!pipeline) return pipeline;
  std::shared_ptr<Pipeline> p = pipeline.value();
  // A pause held for the start holds for this file too.
  m_startPause.alsoHoldOn(p->pauses);
  {
    QMutexLocker locker(&m_fieldsLock);
    m_builtPipelines.push_back(p);
  }
  const QUrl url = p->outputURL;
  onMain([url, announcedDisplayID](MobilityCoreSCKEngine& engine) {
    if (engine.delegate)
      engine.delegate->captureEngineDidStartFile(&MobilityCoreCaptureEngine::shared(), url, announcedDisplayID);
  });
  p->sink->start();
  if (p->audioFeeder) p->audioFeeder->start();
  if (PipCameraFeed* camera = PipCameraFeed::installed()) camera->setUp(options, QStringLiteral("MobilityCore"));
  return p;
}

std::optional<EngineFailure> MobilityCoreSCKEngine::startAllStreams() {
  std::optional<EngineFailure> first;
  const auto running = pipelines();
  for (size_t i = 0; i < running.size(); ++i) {
    QString error;
    if (m_hooks.failStreamStart) error = m_hooks.failStreamStart(int(i)).value_or(QString());
    if (error.isEmpty()) error = running[i]->startStream();
    if (!error.isEmpty() && !first)
      first = EngineFailure(MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(error)));
  }
  return first;
}

// A start that failed leaves nothing running and no file behind: the streams, the microphone and
// the writers it started are stopped, the files they created removed, and every file already
// announced is reported as not saved, all before the error reaches the facade.
void MobilityCoreSCKEngine::abandonStart() {
  // The start is over: a pause pressed from now on no longer reaches the files it built.
  (void)m_startPause.settle();
  // The picture-in-picture camera the start switched on goes off with it.
  if (PipCameraFeed* camera = PipCameraFeed::installed()) camera->stop();
  if (m_micCap) {
    m_micCap->stop();
    m_micCap.reset();
  }
  std::vector<std::shared_ptr<Pipeline>> built;
  {
    QMutexLocker locker(&m_fieldsLock);
    built = std::move(m_builtPipelines);
    m_builtPipelines.clear();
    m_pipelines.clear();
    m_cachedShareableContent.reset();
  }
  m_audioQ->sync([this] { m_pendingAudioBuffers.clear(); });
  m_exclusionMonitor.stopMonitoring();
  forgetSharedTargets();
  for (const auto& pipeline : built) {
    pipeline->abandon();
    const QUrl url = pipeline->outputURL;
    onMain([url](MobilityCoreSCKEngine& engine) {
      if (engine.delegate)
        engine.delegate->captureEngineDidFinalizeFile(
            &MobilityCoreCaptureEngine::shared(), url, false,
            MobilityCoreError::verificationFailed(QStringLiteral("Recording did not start")));
    });
  }
  m_state.store(MobilityCoreState::idle);
}

void MobilityCoreSCKEngine::stop(std::function<void()> completion) {
  onControl([completion](MobilityCoreSCKEngine& engine) { engine.runStop(completion); });
}

void MobilityCoreSCKEngine::runStop(std::function<void()> completion) {
  const auto done = [this, completion] {
    onMain([completion](MobilityCoreSCKEngine&) {
      if (completion) completion();
    });
  };
  const MobilityCoreState current = state();
  if (current != MobilityCoreState::recording && current != MobilityCoreState::paused) return done();
  if (multiStreamEngine()) {
    stopSeamlessActiveDisplay();
    return done();
  }
  m_exclusionMonitor.stopMonitoring();
  const bool hadRegions = targetRegion.has_value() || !targetRegions.empty();
  onMain([hadRegions](MobilityCoreSCKEngine&) {
    if (RecordingTargetWindows* targets = RecordingTargetWindows::installed()) targets->dismissOpenWindowPicker();
    if (!hadRegions) return;
    if (auto* selector = MobilityCoreRegionSelectorHook::installed()) selector->cancelMultiRegionSelection();
    qlog(QStringLiteral("🧹 MobilityCoreSCKEngine: Auto-cleaned up region selector on stop"));
  });
  setState(MobilityCoreState::stopping);
  // The recording ends now, by when things were captured: the streams go on delivering until the
  // stop reaches them, and the sound of the same moment is still on its way from the source (a
  // latency late) and is waited for; whatever was captured after the moment is cut off.
  // The moment is the end of the tick the stop came in: that tick's picture lasts to there, and
  // the sound does too, rather than ending up to a tick (33 ms at 30 fps) before the picture.
  // Each file keeps to its own stream's ticks; the sound is waited for up to the latest of them.
  const int64_t nowNs = MediaTime::hostNow().convertScale(MediaTime::kHostTimescale).value();
  int64_t stopNs = nowNs;
  for (const auto& pipeline : pipelines()) {
    const int64_t own = pipeline->stream ? pipeline->stream->tickBoundaryFromNs(nowNs) : nowNs;
    pipeline->stopHostNs.store(own);
    stopNs = std::max(stopNs, own);
  }
  const MediaTime stopHost(stopNs, MediaTime::kHostTimescale);
  m_stopHostNs.store(stopNs);
  endEveryFilesSoundAtItsStop();
  if (m_hooks.stopInstantTaken) m_hooks.stopInstantTaken();
  // Every wait of the stop is bounded and one that drags is named in the log (each pipeline's own
  // waits by the pipeline), so that a stop on a busy machine never sits silent.
  StopWaits waits(QStringLiteral("MobilityCoreSCKEngine"));
  waits.step(QStringLiteral("the capture streams to stop"), [this] {
    std::vector<std::future<void>> stops;
    for (const auto& pipeline : pipelines())
      stops.push_back(std::async(std::launch::async, [pipeline] { pipeline->stop(); }));
    for (auto& f : stops) f.wait();
  });
  if (m_micCap) {
    waits.step(QStringLiteral("the microphone's sound up to the stop"), [this, stopHost] {
      m_micCap->drainUntil(stopHost);
      m_micCap->stop();
      m_micCap.reset();
    });
  }
  // Queued behind every sound buffer already on its way, and before anything a next recording
  // queues: the stop need not wait for it to run.
  m_audioQ->async([this] { m_pendingAudioBuffers.clear(); });
  waits.forQueue(*m_audioQ, QStringLiteral("the sound queue to hand over what it holds"), kStopSoundQueueMs);
  if (PipCameraFeed* camera = PipCameraFeed::installed())
    waits.step(QStringLiteral("the picture-in-picture camera to stop"), [camera] { camera->stop(); });
  waits.tellWhereTheTimeWent(QStringLiteral("finalizing"));

  std::vector<std::shared_ptr<Pipeline>> stopping;
  {
    QMutexLocker locker(&m_fieldsLock);
    stopping = std::move(m_pipelines);
    m_pipelines.clear();
    m_builtPipelines.clear();
  }
  setState(MobilityCoreState::finalizing);
  {
    QMutexLocker locker(&m_fieldsLock);
    m_finalizingPipelines.insert(m_finalizingPipelines.end(), stopping.begin(), stopping.end());
  }
  {
    std::vector<std::future<void>> finishes;
    for (const auto& pipeline : stopping)
      finishes.push_back(std::async(std::launch::async, [this, pipeline] { finishAndVerify(pipeline); }));
    for (auto& f : finishes) f.wait();
  }
  {
    QMutexLocker locker(&m_fieldsLock);
    m_cachedShareableContent.reset();
  }
  forgetSharedTargets();
  setState(MobilityCoreState::idle);
  done();
}

// What the desktop shared for this recording is let go with it: its "sharing" indicator goes.
void MobilityCoreSCKEngine::forgetSharedTargets() {
  RecordingDesktopShare::forgetStream(targetSCWindow);
  for (ShareableWindow& window : targetSCWindows) window.sharedStream.reset();
}

void MobilityCoreSCKEngine::reportInterruption(const QString& reason) {
  const MobilityCoreState current = state();
  if (current != MobilityCoreState::recording && current != MobilityCoreState::paused) return;
  if (m_interrupted.exchange(true)) return;
  qlog(QStringLiteral("⚠️ MobilityCoreSCKEngine: Recording interrupted - ") + reason);
  onMain([reason](MobilityCoreSCKEngine& engine) {
    if (engine.delegate)
      engine.delegate->captureEngineRecordingInterrupted(&MobilityCoreCaptureEngine::shared(), reason);
  });
}

void MobilityCoreSCKEngine::finishAndVerify(const std::shared_ptr<Pipeline>& pipeline) {
  const Pipeline::FinishOutcome outcome = pipeline->finish();
  // Where the writer finished it: its folder may have been moved while it recorded.
  const QString finished = pipeline->writer && pipeline->writer->writer ? pipeline->writer->writer->path() : QString();
  const QUrl url = finished.isEmpty() ? pipeline->outputURL : QUrl::fromLocalFile(finished);
  const QString name = QFileInfo(url.toLocalFile()).fileName();
  const RecordingFrameCounts counts = pipeline->frameCounts();
  onMain([url, counts](MobilityCoreSCKEngine& engine) {
    if (engine.delegate) engine.delegate->captureEngineDidCountFrames(&MobilityCoreCaptureEngine::shared(), url, counts);
  });
  if (outcome == Pipeline::FinishOutcome::cutShort) {
    // What was kept of a file removed with its folder is in another folder now.
    const QUrl kept = QUrl::fromLocalFile(pipeline->writer->writer->path());
    const QString reason = pipeline->cutShortReason();
    onMain([kept, reason](MobilityCoreSCKEngine& engine) { notifyFileCutShort(engine.delegate, kept, reason); });
    return;
  }
  if (outcome != Pipeline::FinishOutcome::saved) {
    qlog(QStringLiteral("❌ MobilityCoreSCKEngine: Pipeline finish() returned false for ") + name);
    onMain([url](MobilityCoreSCKEngine& engine) { notifyWriterFinishFailed(engine.delegate, url); });
    return;
  }
  const bool expectAudio = pipeline->pipelineExpectsMicrophoneAudioInFile;
  const auto result = MobilityCoreVerifier::verifyWithRetries(url, kVerifyAttempts, kVerifyDelayNs);
  const bool verified = result && result->isValid(expectAudio);
  if (pipeline->isRegionCapture) {
    if (verified) {
      RegionRecordingFinderThumbnail::applyIcon(url, double(options.fps));
    } else {
      QString duration = result ? QString::number(result->duration.seconds(), 'g', 15) : QStringLiteral("0.0");
      if (!duration.contains(QLatin1Char('.'))) duration += QStringLiteral(".0");
      qlog(QStringLiteral("⚠️ MobilityCoreSCKEngine: Region save verification failed for %1 — mic=%2, hasVideo=%3, hasAudio=%4, duration=%5")
               .arg(name, sckBool(expectAudio), sckBool(result && result->hasVideo), sckBool(result && result->hasAudio),
                    duration));
    }
  }
  onMain([url, verified](MobilityCoreSCKEngine& engine) { notifyFileVerified(engine.delegate, url, verified); });
}

bool MobilityCoreSCKEngine::pause() {
  if (state() != MobilityCoreState::recording) return false;
  if (auto seamless = multiStreamEngine()) {
    // The seamless engine keeps its own timeline; ours stays untouched.
    if (!seamless->isRecording()) return false;
    bool began = false;
    seamless->videoQueue().sync([&] { began = seamless->pause(); });
    if (!began) return false;
    qlog(QStringLiteral("⏸️ ActiveDisplayMultiStreamEngine: Recording paused"));
    setState(MobilityCoreState::paused);
    qlog(QStringLiteral("⏸️ MobilityCoreSCKEngine: Recording paused"));
    return true;
  }
  bool paused = false;
  // The sound still queued for the writers (held for a pipeline, or waiting in a feeder for a
  // writer that is behind) was captured before this moment and is already placed on the
  // movie's time: it stays. Emptying those queues would cut a hole into the sound just before
  // the pause whenever the writer or the sound server runs late, and put the sound after it
  // ahead of its picture.
  // The pause begins where the tick it came in ends, as a stop does: that tick's picture is in the
  // movie already and lasts to there, and the sound does too (silent from the press on), so that
  // a recording stopped while paused ends its picture with its sound. Each file keeps to its own
  // stream's ticks.
  const int64_t nowNs = MediaTime::hostNow().convertScale(MediaTime::kHostTimescale).value();
  const auto running = pipelines();
  const auto boundary = [nowNs](const std::shared_ptr<Pipeline>& pipeline) {
    return MediaTime(pipeline->stream ? pipeline->stream->tickBoundaryFromNs(nowNs) : nowNs, MediaTime::kHostTimescale);
  };
  const MediaTime pressed(nowNs, MediaTime::kHostTimescale);
  const MediaTime start = running.empty() ? pressed : boundary(running.front());
  m_videoQ->sync([&] {
    paused = m_pauseTimeline.pause(start, pressed);
    if (paused)
      for (const auto& pipeline : running) pipeline->pauses.pause(boundary(pipeline), pressed);
  });
  if (!paused) return false;
  setState(MobilityCoreState::paused);
  qlog(QStringLiteral("⏸️ MobilityCoreSCKEngine: Recording paused"));
  return true;
}

bool MobilityCoreSCKEngine::resume() {
  if (state() != MobilityCoreState::paused) return false;
  bool resumed = false;
  if (auto seamless = multiStreamEngine()) {
    if (!seamless->isRecording()) return false;
    seamless->videoQueue().sync([&] { resumed = seamless->resume(); });
    if (!resumed) return false;
    qlog(QStringLiteral("▶️ ActiveDisplayMultiStreamEngine: Recording resumed"));
  } else {
    const MediaTime now = MediaTime::hostNow();
    const auto running = pipelines();
    m_videoQ->sync([&] {
      resumed = m_pauseTimeline.resume(now);
      if (resumed)
        for (const auto& pipeline : running) pipeline->pauses.resume(now);
    });
    if (!resumed) return false;
  }
  setState(MobilityCoreState::recording);
  qlog(QStringLiteral("▶️ MobilityCoreSCKEngine: Recording resumed"));
  return true;
}
