#include "recording/engine/core/mobility_core_capture_engine.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"

#include <QUuid>
#include <algorithm>

namespace {

MobilityCoreCaptureEngine* s_sharedFacade = nullptr;

// The probe waits this many milliseconds at most; a negative time means no wait.
constexpr qint64 kLongestProbeMs = 10 * 60 * 1000;

void callAll(std::vector<MobilityCoreCaptureEngine::Completion> completions) {
  for (auto& completion : completions)
    if (completion) completion();
}

}  // namespace

MobilityCoreCaptureEngine::MobilityCoreCaptureEngine(Scheduler& scheduler, EngineMaker makeEngine)
    : m_scheduler(scheduler), m_makeEngine(std::move(makeEngine)) {
  if (!m_makeEngine) m_makeEngine = [](Kind kind) { return CaptureEngineFactories::make(kind); };
}

MobilityCoreCaptureEngine::MobilityCoreCaptureEngine() : MobilityCoreCaptureEngine(Scheduler::main()) {}

MobilityCoreCaptureEngine::~MobilityCoreCaptureEngine() {
  if (s_sharedFacade == this) s_sharedFacade = nullptr;
}

MobilityCoreCaptureEngine& MobilityCoreCaptureEngine::shared() {
  if (s_sharedFacade) return *s_sharedFacade;
  static MobilityCoreCaptureEngine* fallback = new MobilityCoreCaptureEngine();
  return *fallback;
}

void MobilityCoreCaptureEngine::setState(MobilityCoreState state) {
  m_state = state;
  if (m_delegate) m_delegate->captureEngineStateDidChange(this, state);
}

std::optional<MobilityCoreCaptureEngine::Kind> MobilityCoreCaptureEngine::currentKind() const {
  if (!m_current) return std::nullopt;
  return m_current->kind;
}

MobilityCoreCaptureEngine::Kind MobilityCoreCaptureEngine::kindFor(const MobilityCoreCaptureMode& mode,
                                                                   const MobilityCoreOptions& options) {
  if (std::holds_alternative<MobilityCoreCaptureMode::WebRecording>(mode.value)) return Kind::webRecording;
  return options.useAppCoreEngine ? Kind::appCore : Kind::sck;
}

void MobilityCoreCaptureEngine::report(const MobilityCoreError& error) {
  if (m_delegate) m_delegate->captureEngineDidFail(this, error);
}

void MobilityCoreCaptureEngine::start(const MobilityCoreCaptureMode& mode, Completion done) {
  // A lock of its own: while any recording holds the lock (this facade's included) the start is
  // refused, and nothing of the running recording is touched.
  auto lock = std::make_unique<MobilityCoreExclusiveLock>(m_options.exclusiveLockName);
  if (m_current || m_starting || m_stopping || !lock->tryLock()) {
    report(MobilityCoreError::make(MobilityCoreError::Kind::exclusiveLockUnavailable));
    if (done) done();
    return;
  }
  m_lock = std::move(lock);
  ++m_run;

  const Kind kind = kindFor(mode, m_options);
  std::unique_ptr<CaptureEngineBackend> engine = m_makeEngine(kind);
  if (!engine) {
    report(MobilityCoreError::unknown(
        MobilityCoreError::engineError(captureEngineKindName(kind) + QStringLiteral(" is not part of this build"))));
    runStopSequence(std::move(done));
    return;
  }
  engine->setOptions(m_options);
  engine->setDelegate(m_delegate);
  if (m_pauseForStart) engine->holdPauseAtStart(true);
  if (kind == Kind::appCore) engine->setSessionRecordingAudioState(m_appCoreSessionAudioState);
  s_sharedFacade = this;

  m_starting = std::move(engine);
  std::weak_ptr<bool> alive = m_alive;
  m_starting->start(mode, [this, alive, kind, mode, done = std::move(done)](const std::optional<EngineFailure>& failure) {
    if (alive.expired()) return;
    engineStartSettled(kind, mode, failure, done);
  });
}

void MobilityCoreCaptureEngine::engineStartSettled(Kind kind, const MobilityCoreCaptureMode& mode,
                                                   const std::optional<EngineFailure>& failure, Completion done) {
  std::unique_ptr<CaptureEngineBackend> engine = std::move(m_starting);
  // Taken by this start (or gone with it): the next one begins unpaused unless asked again.
  if (engine) m_pauseForStart = false;
  std::vector<Completion> stopsAfterStart = std::move(m_stopsAfterStart);
  m_stopsAfterStart.clear();
  if (!engine) return;  // answered twice: the first answer counted

  if (failure) {
    // The engine may be answering from inside its own start(): let it return before it goes.
    std::shared_ptr<CaptureEngineBackend> dropped(std::move(engine));
    m_scheduler.async([dropped] {});
    report(failure->asCoreError());
    runStopSequence([done, stopsAfterStart] {
      if (done) done();
      callAll(stopsAfterStart);
    });
    return;
  }

  if (kind == Kind::appCore) m_appCoreSessionAudioState.reset();
  m_current = Current{kind, std::move(engine)};
  syncStateFromActiveEngine();
  if (kind == Kind::appCore) qlog(QStringLiteral("✅ MobilityCore Router: AppCore engine started"));
  if (kind == Kind::webRecording) {
    const auto& tab = std::get<MobilityCoreCaptureMode::WebRecording>(mode.value);
    qlog(QStringLiteral("✅ MobilityCore Router: Web Recording engine started (tab %1)")
             .arg(tab.tabID.toString(QUuid::WithoutBraces).toUpper()));
  }

  if (!stopsAfterStart.empty()) {
    // Stopped while starting: no probe, the stop follows at once.
    stop([done, stopsAfterStart] {
      if (done) done();
      callAll(stopsAfterStart);
    });
    return;
  }
  probe(m_run, std::move(done));
}

void MobilityCoreCaptureEngine::probe(quint64 run, Completion done) {
  const int waitMs = int(std::clamp<qint64>(m_options.probeTimeoutMs, 0, kLongestProbeMs));
  std::weak_ptr<bool> alive = m_alive;
  m_scheduler.after(
      waitMs,
      [this, alive, run, done] {
        if (alive.expired()) return;
        // A stop (or a newer start) since: the recording this probe was for is over.
        if (run == m_run && m_current && !m_stopping && m_current->engine->framesReceived() <= 0)
          report(MobilityCoreError::make(MobilityCoreError::Kind::engineProbeFailed));
        if (done) done();
      },
      &m_context);
}

void MobilityCoreCaptureEngine::stop(Completion done) {
  if (m_starting) {
    m_stopsAfterStart.push_back(std::move(done));
    return;
  }
  if (m_stopping) {
    m_stopWaiters.push_back(std::move(done));
    return;
  }
  runStopSequence(std::move(done));
}

void MobilityCoreCaptureEngine::runStopSequence(Completion done) {
  ++m_run;
  if (!m_current) {
    m_current.reset();
    syncStateFromActiveEngine();
    releaseLock();
    if (done) done();
    return;
  }
  m_stopping = true;
  m_stopWaiters.push_back(std::move(done));
  setState(MobilityCoreState::stopping);
  std::weak_ptr<bool> alive = m_alive;
  m_current->engine->stop([this, alive] {
    if (alive.expired()) return;
    finishStop();
  });
}

void MobilityCoreCaptureEngine::finishStop() {
  if (!m_stopping) return;  // answered twice
  syncStateFromActiveEngine();
  // The engine may be answering from inside its own stop(): let it return before it goes.
  if (m_current) {
    std::shared_ptr<CaptureEngineBackend> stopped(std::move(m_current->engine));
    m_scheduler.async([stopped] {});
  }
  m_current.reset();
  syncStateFromActiveEngine();
  releaseLock();
  m_stopping = false;
  std::vector<Completion> waiters = std::move(m_stopWaiters);
  m_stopWaiters.clear();
  callAll(std::move(waiters));
}

void MobilityCoreCaptureEngine::releaseLock() {
  if (!m_lock) return;
  m_lock->unlock();
  m_lock.reset();
}

void MobilityCoreCaptureEngine::pauseOrResume(Kind kind, bool pause, Answer answer) {
  if (!m_current || m_current->kind != kind || m_stopping) {
    if (answer) answer(false);
    return;
  }
  std::weak_ptr<bool> alive = m_alive;
  auto settled = [this, alive, answer](bool done) {
    if (!alive.expired()) syncStateFromActiveEngine();
    if (answer) answer(done);
  };
  if (pause)
    m_current->engine->pause(settled);
  else
    m_current->engine->resume(settled);
}

void MobilityCoreCaptureEngine::holdPauseForStart(bool held) {
  if (m_pauseForStart == held) return;
  m_pauseForStart = held;
  if (m_starting) m_starting->holdPauseAtStart(held);
}

void MobilityCoreCaptureEngine::pauseSCK(Answer answer) { pauseOrResume(Kind::sck, true, std::move(answer)); }
void MobilityCoreCaptureEngine::resumeSCK(Answer answer) { pauseOrResume(Kind::sck, false, std::move(answer)); }
void MobilityCoreCaptureEngine::pauseAppCore(Answer answer) { pauseOrResume(Kind::appCore, true, std::move(answer)); }
void MobilityCoreCaptureEngine::resumeAppCore(Answer answer) { pauseOrResume(Kind::appCore, false, std::move(answer)); }
void MobilityCoreCaptureEngine::pauseWebRecording(Answer answer) {
  pauseOrResume(Kind::webRecording, true, std::move(answer));
}
void MobilityCoreCaptureEngine::resumeWebRecording(Answer answer) {
  pauseOrResume(Kind::webRecording, false, std::move(answer));
}

void MobilityCoreCaptureEngine::syncStateFromActiveEngine() {
  const MobilityCoreState next = m_current && m_current->engine ? m_current->engine->state() : MobilityCoreState::idle;
  if (next == m_state) return;
  setState(next);
}

bool MobilityCoreCaptureEngine::hasFinalizingWork() const {
  return m_current && m_current->engine && m_current->engine->hasFinalizingWork();
}

std::vector<MicrophoneSourceWatcher::Source> MobilityCoreCaptureEngine::availableMicrophones() {
  return MicrophoneSourceWatcher::shared().sources();
}
