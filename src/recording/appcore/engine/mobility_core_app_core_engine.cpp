#include "recording/appcore/engine/mobility_core_app_core_engine.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/foundation/log.h"
#include "platform/media/pulse_audio_connection.h"
#include "recording/engine/core/recording_desktop_share.h"
#include "platform/foundation/scheduler.h"
#include "recording/appcore/app_core_audio_only_pipeline.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/app_core_av_capture_audio_input_capture.h"
#include "recording/appcore/engine/app_core_pipeline.h"
#include "recording/appcore/engine/app_core_sink.h"
#include "recording/appcore/engine/mobility_core_app_core_engine_backend.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/sck/pip/camera_pip_compositor_service.h"

#include <QFile>
#include <QMutexLocker>
#include <QSemaphore>
#include <future>

namespace {
constexpr int kAppCoreMainHopMs = 5000;
}  // namespace

void MobilityCoreAppCoreEngine::installFactory() {
  CaptureEngineFactories::install(CaptureEngineBackend::Kind::appCore,
                                  [] { return std::make_unique<MobilityCoreAppCoreEngineBackend>(); });
}

std::shared_ptr<MobilityCoreAppCoreEngine> MobilityCoreAppCoreEngine::make(Hooks hooks) {
  return std::shared_ptr<MobilityCoreAppCoreEngine>(new MobilityCoreAppCoreEngine(std::move(hooks)));
}

MobilityCoreAppCoreEngine::MobilityCoreAppCoreEngine(Hooks hooks)
    : m_hooks(std::move(hooks)),
      m_controlQ(std::make_unique<SerialQueue>(QStringLiteral("mc.appcore.control"))),
      m_videoQ(std::make_unique<SerialQueue>(QStringLiteral("mc.appcore.video"))),
      m_audioQ(std::make_unique<SerialQueue>(QStringLiteral("mc.appcore.audio"))) {}

MobilityCoreAppCoreEngine::~MobilityCoreAppCoreEngine() {
  if (m_micCap) m_micCap->stop();
  if (m_perAppVirtualInputAudioCapture) m_perAppVirtualInputAudioCapture->stop();
  // Pipelines deliver onto the engine's queues and read its pause timeline: they go first.
  for (const auto& pipeline : m_pipelines) pipeline->stopStream();
  m_pipelines.clear();
  m_builtPipelines.clear();
  m_finalizingPipelines.clear();
}

MobilityCoreCaptureMode MobilityCoreAppCoreEngine::mode() const {
  QMutexLocker locker(&m_fieldsLock);
  return m_mode;
}

std::vector<std::shared_ptr<MobilityCoreAppCoreEngine::Pipeline>> MobilityCoreAppCoreEngine::pipelines() const {
  QMutexLocker locker(&m_fieldsLock);
  return m_pipelines;
}

std::shared_ptr<AppCoreAudioOnlyPipeline> MobilityCoreAppCoreEngine::audioOnlyPipeline() const {
  QMutexLocker locker(&m_fieldsLock);
  return m_audioOnlyPipeline;
}

bool MobilityCoreAppCoreEngine::hasFinalizingWork() const {
  QMutexLocker locker(&m_fieldsLock);
  return !m_finalizingPipelines.empty();
}

qint64 MobilityCoreAppCoreEngine::framesReceived() const {
  if (auto audioOnly = audioOnlyPipeline()) return audioOnly->buffersHeard();
  qint64 total = 0;
  // Paused from its start, a recording's frames still arrive: its streams are alive.
  for (const auto& pipeline : pipelines()) total += pipeline->sink->frameCount.load() + pipeline->sink->pausedFrames.load();
  return total;
}

void MobilityCoreAppCoreEngine::onControl(std::function<void(MobilityCoreAppCoreEngine&)> work) {
  auto self = shared_from_this();
  m_controlQ->async([self, work]() mutable {
    work(*self);
    // The engine must never be destroyed on its own queue (which would wait for itself).
    Scheduler::main().async([self = std::move(self)] {});
  });
}

void MobilityCoreAppCoreEngine::onMain(std::function<void(MobilityCoreAppCoreEngine&)> work) {
  auto self = shared_from_this();
  Scheduler::main().async([self, work] { work(*self); });
}

void MobilityCoreAppCoreEngine::setState(MobilityCoreState state) {
  m_state.store(state);
  notifyStateChange(state);
}

void MobilityCoreAppCoreEngine::notifyStateChange(MobilityCoreState state) {
  // The state as it changed, not as it stands when the interface thread gets to it: a stop that
  // finished meanwhile would have its "stopping" heard as "idle", ahead of the saved file's report,
  // and the stop answered with no file.
  onMain([state](MobilityCoreAppCoreEngine& engine) {
    if (engine.delegate) engine.delegate->captureEngineStateDidChange(&MobilityCoreCaptureEngine::shared(), state);
  });
}

void MobilityCoreAppCoreEngine::appendDiagnostics(const QString& event, const QString& message, const QString& detail) {
  SubsystemDiagnosticsBuffer::appCore().append(SubsystemDiagnosticsBuffer::Level::info, event, message, detail);
}

std::optional<ShareableContent> MobilityCoreAppCoreEngine::fetchContent(QString* error) {
  if (m_hooks.fetchContent) return m_hooks.fetchContent(error);
  return ShareableContent::fetchBlocking(ShareableContent::kDefaultTimeoutMs, error);
}

void MobilityCoreAppCoreEngine::start(const MobilityCoreCaptureMode& mode, const SCKStartEnvironment& environment,
                                      StartCompletion completion) {
  m_env = environment;
  // The picture-in-picture follows the settings as they stand when the recording starts.
  if (options.allowHeadlessCameraInjection) CameraPiPCompositorService::shared().refreshSettings();
  onControl([mode, completion](MobilityCoreAppCoreEngine& engine) { engine.runStart(mode, completion); });
}

void MobilityCoreAppCoreEngine::runStart(MobilityCoreCaptureMode mode, StartCompletion completion) {
  const auto finish = [this, completion](std::optional<EngineFailure> failure) {
    onMain([completion, failure](MobilityCoreAppCoreEngine&) { completion(failure); });
  };
  if (auto failure = preflight()) return finish(failure);
  m_pauseTimeline.reset(int(options.fps));
  m_interrupted = false;
  m_soundEndNs = 0;
  m_anchored = false;
  {
    QMutexLocker locker(&m_fieldsLock);
    m_mode = mode;
  }
  const std::optional<EngineFailure> failure = options.audioOnly ? startAudioOnly() : startScreen(mode);
  if (failure) abandonStart();
  finish(failure);
}

namespace {

// Whether a sound server answers at all: without one there is neither a microphone nor the
// screen's sound to record.
bool soundServerAnswers() {
  pa_threaded_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  bool ready = PulseAudioConnection::open("Quillora sound check", &mainloop, &context, nullptr);
  if (ready) {
    PulseAudioConnection::MainloopLock lock(mainloop);
    ready = PulseAudioConnection::waitUntilReady(mainloop, context, 3000, nullptr);
  }
  PulseAudioConnection::close(mainloop, context);
  return ready;
}

}  // namespace

std::optional<EngineFailure> MobilityCoreAppCoreEngine::startScreen(const MobilityCoreCaptureMode& mode) {
  m_exclusionMonitor.startMonitoring();
  targetSCWindow.reset();
  targetWindowID.reset();
  targetOwnAppRegionFallback.reset();
  QString error;
  const std::optional<ShareableContent> content = fetchContent(&error);
  if (!content)
    return EngineFailure(MobilityCoreError::streamStartFailed(
        MobilityCoreError::engineError(QStringLiteral("Could not read the shareable content: ") + error)));
  {
    QMutexLocker locker(&m_contentCacheLock);
    m_cachedShareableContent = content;
  }
  auto displays = resolveCaptureTargets(mode, *content);
  if (!displays) return displays.failure();

  // One anchor for every pipeline and the microphone: time zero of every file (moved to the
  // start of the streams once the pipelines are ready).
  const MediaTime anchor = MediaTime::hostNow();
  m_anchorNs.store(anchor.convertScale(MediaTime::kHostTimescale).value());
  bool microphoneNotFound = false;
  if (options.captureMicrophone) {
    if (auto failure = setupMicrophone(anchor)) {
      qlog(QStringLiteral("⚠️ AppCore: Failed to setup microphone (%1). Continuing without mic.").arg(failure->description()));
      options.captureMicrophone = false;
      const MobilityCoreError* error = failure->coreError();
      microphoneNotFound = error && error->kind() == MobilityCoreError::Kind::micDeviceUnavailable;
    }
  }
  // No sound server (none running, or none reachable): the screen is recorded without sound, and
  // the user is told, rather than losing the recording they went through the desktop's chooser for.
  bool withoutSoundServer = false;
  if ((microphoneNotFound || options.enableSystemAudioCapture) && !soundServerAnswers()) {
    qlog(QStringLiteral("⚠️ AppCore: No sound server answers - recording without sound"));
    options.enableSystemAudioCapture = false;
    withoutSoundServer = true;
  }
  if (microphoneNotFound || withoutSoundServer) {
    const QString reason = microphoneNotFound ? QStringLiteral("the microphone was not found")
                                              : QStringLiteral("no sound server was found");
    onMain([reason](MobilityCoreAppCoreEngine& engine) {
      if (engine.delegate)
        engine.delegate->captureEngineRecordsWithoutMicrophone(&MobilityCoreCaptureEngine::shared(), reason);
    });
  }
  const bool window = std::holds_alternative<MobilityCoreCaptureMode::Window>(mode.value);
  if (window && (targetSCWindow || targetOwnAppRegionFallback)) return startWindowPipeline(*content, anchor);
  return startDisplayPipelines(displays.value(), *content, anchor);
}

std::optional<EngineFailure> MobilityCoreAppCoreEngine::setupMicrophone(MediaTime anchor) {
  // Its buffers are placed from this anchor (moved once the streams start).
  m_anchorNs.store(anchor.convertScale(MediaTime::kHostTimescale).value());
  qlog(QStringLiteral("🎤 AppCore: Microphone capture ") +
       (options.captureMicrophone ? QStringLiteral("enabled") : QStringLiteral("disabled")));
  std::optional<QString> device;
  if (options.preferredMicUniqueID) {
    for (const auto& source : m_env.microphones)
      if (source.name == *options.preferredMicUniqueID) {
        device = source.name;
        qlog(QStringLiteral("🎤 AppCore: Using microphone device: %1 (%2)").arg(source.description, source.name));
        break;
      }
  }
  if (!device) qlog(QStringLiteral("🎤 AppCore: Using default microphone device"));
  std::weak_ptr<MobilityCoreAppCoreEngine> weak = weak_from_this();
  auto capture = MCMicCapture::make(
      m_audioQ.get(), device,
      [weak](const AudioSampleBuffer& buffer) {
        if (auto self = weak.lock()) self->handleMicrophoneSample(buffer, self->anchorHostTime());
      },
      options.audioSampleRate);
  if (!capture) {
    qlog(QStringLiteral("❌ AppCore: Failed to setup microphone: ") + capture.failure().description());
    return capture.failure();
  }
  m_micCap = capture.value();
  m_micCap->start();  // re-arms the warm-up and the 2,400-sample fade-in
  qlog(QStringLiteral("🎤 AppCore: Microphone capture started"));
  return std::nullopt;
}

std::optional<EngineFailure> MobilityCoreAppCoreEngine::startWindowPipeline(const ShareableContent& content,
                                                                           MediaTime anchor) {
  if (!sessionRecordingAudioState || !sessionRecordingAudioState->isPerAppAudio()) {
    qlog(QStringLiteral("❌ AppCore: Window recording requires Per-App Audio mode"));
    return EngineFailure(PlatformError{QStringLiteral("AppCore"), -1,
                                       QStringLiteral("Window recording is only available with Per-App Audio")});
  }
  AppCorePipelineRequest request;
  request.videoQ = m_videoQ.get();
  request.audioQ = m_audioQ.get();
  request.options = options;
  request.anchorHostTime = anchor;
  request.content = content;
  request.sessionAudio = sessionRecordingAudioState;
  request.pauseTimeline = &m_pauseTimeline;
  request.environment = &m_env;
  request.onInterrupted = interruptionReporter();
  const bool ownRegion = !targetSCWindow;
  quint32 announcedID = 0;
  if (!ownRegion) {
    qlog(QStringLiteral("🎬 AppCore: Starting window-only capture for window ID %1").arg(targetSCWindow->windowID));
    request.kind = AppCorePipelineRequest::Kind::window;
    request.window = targetSCWindow;
  } else {
    const RegionFallback& fallback = *targetOwnAppRegionFallback;
    qlog(QStringLiteral("🎬 AppCore: Starting own-app region-equivalent capture for window ID %1").arg(fallback.windowID));
    const ShareableDisplay* display = content.display(fallback.display.displayID);
    if (!display) return EngineFailure(MobilityCoreError::streamStartFailed());
    auto shared = RecordingDesktopShare::shareDisplays({*display}, true, int(options.fps));
    if (!shared) return shared.failure();
    // The region is of this display: another one's stream does not hold it.
    if (shared.value().first().displayID != display->displayID)
      return EngineFailure(MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(
          QStringLiteral("the desktop's chooser shared display %1, not %2, where the region is")
              .arg(shared.value().first().name, display->name))));
    request.kind = AppCorePipelineRequest::Kind::ownRegion;
    request.display = shared.value().first();
    request.windowID = fallback.windowID;
    request.rect = fallback.region;
    request.exclusionMonitor = &m_exclusionMonitor;
  }
  auto made = Pipeline::make(request);
  if (!made) return made.failure();
  std::shared_ptr<Pipeline> pipeline = made.value();
  announcedID = pipeline->captureDisplayID;
  {
    QMutexLocker locker(&m_fieldsLock);
    m_builtPipelines.push_back(pipeline);
    m_pipelines = {pipeline};
  }
  prepare(pipeline, announcedID);
  if (auto failure = startApplicationSound()) return failure;
  rebaseAnchor();
  if (options.captureMicrophone) flushPendingMicBuffers(pipeline);
  if (auto failure = startPipelines()) return failure;
  setState(openingState());
  appendDiagnostics(QStringLiteral("appcore.start"), ownRegion ? QStringLiteral("AppCore own-app region pipeline started; state=.recording")
                                                               : QStringLiteral("AppCore window pipeline started; state=.recording"));
  return std::nullopt;
}

std::optional<EngineFailure> MobilityCoreAppCoreEngine::startDisplayPipelines(const QList<ShareableDisplay>& displays,
                                                                             const ShareableContent& content,
                                                                             MediaTime anchor) {
  // The desktop's leave for every display, asked once.
  auto shared = RecordingDesktopShare::shareDisplays(displays, true, int(options.fps));
  if (!shared) return shared.failure();
  // One display asked for and another picked in the desktop's chooser: the user's choice, told.
  if (displays.size() == 1 && shared.value().size() == 1 && shared.value().first().displayID != displays.first().displayID) {
    const QString name = shared.value().first().name;
    qlog(QStringLiteral("🖥️ AppCore: The desktop's chooser gave display %1 in place of %2 - recording it")
             .arg(name, displays.first().name));
    onMain([name](MobilityCoreAppCoreEngine& engine) {
      if (engine.delegate)
        engine.delegate->captureEngineRecordsAnotherDisplay(&MobilityCoreCaptureEngine::shared(), name);
    });
  }
  auto built = makePipelines(shared.value(), content, anchor);
  if (!built) return built.failure();
  // Every display in a file of its own: the camera is in the file of the display the bubble is on.
  if (std::holds_alternative<MobilityCoreCaptureMode::AllDisplays>(mode().value) && built.value().size() > 1)
    for (const auto& pipeline : built.value()) pipeline->sink->keepInsetToItsDisplay();
  {
    QMutexLocker locker(&m_fieldsLock);
    m_pipelines = built.value();
  }
  if (auto failure = startApplicationSound()) return failure;
  rebaseAnchor();
  if (options.captureMicrophone) flushPendingMicBuffers(nullptr);
  if (auto failure = startPipelines()) return failure;
  setState(openingState());
  appendDiagnostics(QStringLiteral("appcore.start"), QStringLiteral("AppCore pipelines started; state=.recording"));
  return std::nullopt;
}

std::function<void(const QString&)> MobilityCoreAppCoreEngine::interruptionReporter() {
  std::weak_ptr<MobilityCoreAppCoreEngine> weak = weak_from_this();
  return [weak](const QString& reason) {
    if (auto self = weak.lock()) self->reportInterruption(reason);
  };
}

void MobilityCoreAppCoreEngine::reportInterruption(const QString& reason) {
  const MobilityCoreState current = state();
  if (current != MobilityCoreState::recording && current != MobilityCoreState::paused) return;
  if (m_interrupted.exchange(true)) return;
  qlog(QStringLiteral("⚠️ MobilityCoreAppCoreEngine: Recording interrupted - ") + reason);
  onMain([reason](MobilityCoreAppCoreEngine& engine) {
    if (engine.delegate)
      engine.delegate->captureEngineRecordingInterrupted(&MobilityCoreCaptureEngine::shared(), reason);
  });
}

// The applications' sound (the screen's, or the input one application is routed into) starts
// before time zero is set, as the microphone does: a source takes a moment to deliver, and the
// first frame of the picture must not come before the first of the sound.
std::optional<EngineFailure> MobilityCoreAppCoreEngine::startApplicationSound() {
  for (const auto& pipeline : pipelines()) {
    const QString error = pipeline->startScreenSound();
    if (!error.isEmpty())
      return EngineFailure(MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(error)));
  }
  return startPerAppExternalInputCapture();
}

void MobilityCoreAppCoreEngine::rebaseAnchor() {
  const MediaTime now = MediaTime::hostNow();
  m_anchorNs.store(now.convertScale(MediaTime::kHostTimescale).value());
  for (const auto& pipeline : pipelines()) pipeline->rebase(now);
  m_startPause.takeTimeZero(m_pauseTimeline, now);
  m_anchored = true;
}

MobilityCoreState MobilityCoreAppCoreEngine::openingState() {
  if (!m_startPause.settle()) return MobilityCoreState::recording;
  qlog(options.audioOnly ? QStringLiteral("⏸️ AppCore: Audio-only recording opens paused (paused before it began)")
                         : QStringLiteral("⏸️ AppCore: Screen recording opens paused (paused before it began)"));
  return MobilityCoreState::paused;
}

bool MobilityCoreAppCoreEngine::displayCarriesAudio(quint32 displayID) const {
  if (!options.enableSystemAudioCapture && !options.captureMicrophone) return false;
  if (!std::holds_alternative<MobilityCoreCaptureMode::AllDisplays>(mode().value)) return true;
  return !options.allDisplaysPrimaryDisplayID || *options.allDisplaysPrimaryDisplayID == displayID;
}

EngineResult<std::vector<std::shared_ptr<MobilityCoreAppCoreEngine::Pipeline>>> MobilityCoreAppCoreEngine::makePipelines(
    const QList<ShareableDisplay>& displays, const ShareableContent& content, MediaTime anchor) {
  // One worker per display; the set follows the order in which they finish, and the first error
  // (in that order) ends the start once every worker has returned.
  QMutex resultLock;
  std::vector<std::shared_ptr<Pipeline>> ready;
  std::optional<EngineFailure> firstFailure;
  std::vector<std::future<void>> workers;
  for (const ShareableDisplay& display : displays) {
    workers.push_back(std::async(std::launch::async, [&, display] {
      auto made = makePipeline(display, content, anchor);
      QMutexLocker locker(&resultLock);
      if (made) ready.push_back(made.value());
      else if (!firstFailure) firstFailure = made.failure();
    }));
  }
  for (auto& worker : workers) worker.wait();
  if (firstFailure) return *firstFailure;
  return ready;
}

EngineResult<std::shared_ptr<MobilityCoreAppCoreEngine::Pipeline>> MobilityCoreAppCoreEngine::makePipeline(
    const ShareableDisplay& display, const ShareableContent& content, MediaTime anchor) {
  AppCorePipelineRequest request;
  request.kind = AppCorePipelineRequest::Kind::display;
  request.display = display;
  request.videoQ = m_videoQ.get();
  request.audioQ = m_audioQ.get();
  request.options = options;
  request.anchorHostTime = anchor;
  request.content = content;
  request.carriesAudio = displayCarriesAudio(display.displayID);
  request.sessionAudio = sessionRecordingAudioState;
  request.exclusionMonitor = &m_exclusionMonitor;
  request.pauseTimeline = &m_pauseTimeline;
  request.environment = &m_env;
  request.onInterrupted = interruptionReporter();
  auto made = Pipeline::make(request);
  if (!made) return made;
  {
    QMutexLocker locker(&m_fieldsLock);
    m_builtPipelines.push_back(made.value());
  }
  prepare(made.value(), display.displayID);
  return made;
}

void MobilityCoreAppCoreEngine::prepare(const std::shared_ptr<Pipeline>& pipeline, quint32 announcedDisplayID) {
  const QUrl url = pipeline->outputURL;
  onMain([url, announcedDisplayID](MobilityCoreAppCoreEngine& engine) {
    if (engine.delegate)
      engine.delegate->captureEngineDidStartFile(&MobilityCoreCaptureEngine::shared(), url, announcedDisplayID);
  });
  pipeline->sink->start();
  if (pipeline->appAudioFeeder) pipeline->appAudioFeeder->start();
  if (pipeline->micAudioFeeder) pipeline->micAudioFeeder->start();
  if (PipCameraFeed* camera = PipCameraFeed::installed()) camera->setUp(pipeline->options, QStringLiteral("AppCore Pipeline"));
}

std::optional<EngineFailure> MobilityCoreAppCoreEngine::startPipelines() {
  const auto running = pipelines();
  QMutex resultLock;
  std::optional<EngineFailure> firstFailure;
  std::vector<std::future<void>> workers;
  for (size_t i = 0; i < running.size(); ++i) {
    workers.push_back(std::async(std::launch::async, [&, i] {
      QString error;
      if (m_hooks.failStreamStart) error = m_hooks.failStreamStart(int(i)).value_or(QString());
      if (error.isEmpty()) error = running[i]->start();
      if (error.isEmpty()) return;
      QMutexLocker locker(&resultLock);
      if (!firstFailure) firstFailure = EngineFailure(MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(error)));
    }));
  }
  for (auto& worker : workers) worker.wait();
  return firstFailure;
}

std::optional<EngineFailure> MobilityCoreAppCoreEngine::startAudioOnly() {
  const MediaTime anchor = MediaTime::hostNow();
  m_anchorNs.store(anchor.convertScale(MediaTime::kHostTimescale).value());
  AppCoreAudioWaveformModel* model = nullptr;
  {
    auto done = std::make_shared<QSemaphore>();
    auto found = std::make_shared<AppCoreAudioWaveformModel*>(nullptr);
    Scheduler::main().async([done, found] {
      *found = &AppCoreAudioWaveformModel::shared();
      done->release();
    });
    if (done->tryAcquire(1, kAppCoreMainHopMs)) model = *found;
  }
  auto made = AppCoreAudioOnlyPipeline::make(options, anchor, model);
  if (!made) return made.failure();
  std::shared_ptr<AppCoreAudioOnlyPipeline> pipeline = made.value();
  {
    QMutexLocker locker(&m_fieldsLock);
    m_audioOnlyPipeline = pipeline;
  }
  if (model) Scheduler::main().async([model] { model->beginRecording(QStringLiteral("Microphone")); });
  pipeline->start();
  // A pause held for the start covers the sound from its first buffer, as it covers a screen
  // recording's first picture: the microphone opens below, after time zero is paused.
  m_startPause.takeTimeZero(pipeline->pauseTimeline(), anchor);
  const QUrl url = pipeline->outputURL();
  onMain([url](MobilityCoreAppCoreEngine& engine) {
    if (engine.delegate) engine.delegate->captureEngineDidStartFile(&MobilityCoreCaptureEngine::shared(), url, 0);
  });
  if (auto failure = setupMicrophone(anchor)) return failure;
  const MobilityCoreState opening = openingState();
  if (opening == MobilityCoreState::paused && model) Scheduler::main().async([model] { model->setPaused(true); });
  setState(opening);
  appendDiagnostics(QStringLiteral("appcore.start"), opening == MobilityCoreState::paused
                                                         ? QStringLiteral("AppCore audio-only pipeline started; state=.paused")
                                                         : QStringLiteral("AppCore audio-only pipeline started; state=.recording"));
  return std::nullopt;
}

void MobilityCoreAppCoreEngine::releaseAudioSources() {
  if (m_perAppVirtualInputAudioCapture) {
    m_perAppVirtualInputAudioCapture->stop();
    m_perAppVirtualInputAudioCapture.reset();
  }
  if (m_micCap) {
    m_micCap->stop();  // waits for what is already queued on the audio queue
    m_micCap.reset();
  }
  appCoreRunBounded(*m_audioQ, [this] { m_pendingMicBuffers.clear(); });
}

// A start that failed leaves nothing running and no file behind: the audio sources, the streams,
// the writers and the exclusion monitor it started are stopped, the files they created removed,
// and every file already announced is reported as not saved, before the error reaches the facade.
void MobilityCoreAppCoreEngine::abandonStart() {
  // The picture-in-picture camera the start switched on goes off with it.
  if (PipCameraFeed* camera = PipCameraFeed::installed()) camera->stop();
  releaseAudioSources();
  std::vector<std::shared_ptr<Pipeline>> built;
  std::shared_ptr<AppCoreAudioOnlyPipeline> audioOnly;
  {
    QMutexLocker locker(&m_fieldsLock);
    built = std::move(m_builtPipelines);
    m_builtPipelines.clear();
    m_pipelines.clear();
    audioOnly = std::move(m_audioOnlyPipeline);
    m_audioOnlyPipeline.reset();
  }
  {
    QMutexLocker locker(&m_contentCacheLock);
    m_cachedShareableContent.reset();
  }
  targetSCWindow.reset();  // with the desktop's stream of it
  m_exclusionMonitor.stopMonitoring();
  std::vector<QUrl> announced;
  for (const auto& pipeline : built) {
    pipeline->abandon();
    announced.push_back(pipeline->outputURL);
  }
  if (audioOnly) {
    auto done = std::make_shared<QSemaphore>();
    audioOnly->finish([done](bool) { done->release(); });
    done->tryAcquire(1, 60000);
    QFile::remove(audioOnly->outputURL().toLocalFile());
    announced.push_back(audioOnly->outputURL());
    // The window was told the recording began (before the microphone opened): it ends with
    // nothing kept, and the window can record again.
    onMain([](MobilityCoreAppCoreEngine&) { AppCoreAudioWaveformModel::shared().markFinished(std::nullopt); });
  }
  for (const QUrl& url : announced)
    onMain([url](MobilityCoreAppCoreEngine& engine) {
      if (engine.delegate)
        engine.delegate->captureEngineDidFinalizeFile(&MobilityCoreCaptureEngine::shared(), url, false,
                                                      MobilityCoreError::verificationFailed(QStringLiteral("Recording did not start")));
    });
  m_state.store(MobilityCoreState::idle);
}
