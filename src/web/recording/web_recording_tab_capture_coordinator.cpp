#include "web/recording/web_recording_tab_capture_coordinator.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_error.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"
#include "web/recording/capture/web_recording_capture_session_providing.h"
#include "web/recording/capture/web_recording_mic_coordinator.h"
#include "recording/manager/web_recording_browser_host.h"
#include "web/recording/web_recording_capture_engine.h"

#include <algorithm>
#include <cmath>

namespace webrecordingcoordinator {

QString tabText(const QUuid& tab) { return tab.toString(QUuid::WithoutBraces); }

WebRecordingError errorOf(const EngineFailure& failure) {
  WebRecordingError error;
  if (const PlatformError* platform = failure.platformError()) {
    error.domain = platform->domain;
    error.code = platform->code;
  } else {
    error.domain = QStringLiteral("MobilityCore");
    error.code = int(failure.coreError()->kind());
    if (const auto& inner = failure.coreError()->underlying())
      error.underlying = std::make_shared<WebRecordingError>(
          WebRecordingError{inner->domain, inner->code, inner->localizedDescription, nullptr});
  }
  error.description = failure.description();
  return error;
}

}  // namespace webrecordingcoordinator

using namespace webrecordingcoordinator;

// The pump.

WebRecordingMultiplexedFramePump::WebRecordingMultiplexedFramePump(double frameInterval, std::function<void()> onFrame)
    : m_onFrame(std::move(onFrame)), m_frameInterval(frameInterval) {}

WebRecordingMultiplexedFramePump::~WebRecordingMultiplexedFramePump() { stop(); }

int WebRecordingMultiplexedFramePump::timerIntervalMs() const {
  return std::max(1, int(std::lround(std::max(m_frameInterval, 1.0 / 120.0) * 1000.0)));
}

void WebRecordingMultiplexedFramePump::start() {
  if (m_timer) return;
  m_timer = std::make_unique<QTimer>();
  m_timer->setTimerType(Qt::PreciseTimer);
  m_timer->setInterval(timerIntervalMs());
  QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
    if (m_onFrame) m_onFrame();
  });
  m_timer->start();
}

void WebRecordingMultiplexedFramePump::stop() {
  if (!m_timer) return;
  m_timer->stop();
  m_timer.reset();
}

// The coordinator.

WebRecordingTabCaptureCoordinator::WebRecordingTabCaptureCoordinator()
    : makeEngine([] { return WebRecordingCaptureEngine::make(); }), m_micCoordinator(WebRecordingMicCoordinator::make()) {}

WebRecordingTabCaptureCoordinator::~WebRecordingTabCaptureCoordinator() {
  dropFramePump();
  // The coordinator goes with its window, whose pages go soon after; an engine still finishing
  // its file must not ask them for another frame.
  for (const auto& engine : std::as_const(m_engines)) engine->setSessionProvider(nullptr);
  for (const auto& engine : std::as_const(m_finalizingEngines)) engine->setSessionProvider(nullptr);
}

void WebRecordingTabCaptureCoordinator::setSessionProvider(WebRecordingEngine* engine) {
  m_sessionProvider = dynamic_cast<WebRecordingCaptureSessionProviding*>(engine);
}

QList<QUuid> WebRecordingTabCaptureCoordinator::recordingTabs() const { return m_engines.keys(); }

std::optional<MobilityCoreState> WebRecordingTabCaptureCoordinator::engineState(const QUuid& tab) const {
  auto it = m_engines.constFind(tab);
  if (it == m_engines.constEnd()) return std::nullopt;
  return (*it)->state();
}

bool WebRecordingTabCaptureCoordinator::hasFinalizingWork() const { return !m_finalizingEngines.isEmpty(); }

void WebRecordingTabCaptureCoordinator::setAudioTabID(const std::optional<QUuid>& tab) {
  m_micCoordinator->setAudioTabID(tab);
}

void WebRecordingTabCaptureCoordinator::start(const QUuid& tab, bool includeAudio, const QString& title,
                                              const std::optional<QUuid>& audioTab, const MobilityCoreOptions& options,
                                              std::function<void(const std::optional<WebRecordingError>&)> completion) {
  auto finish = [completion](const std::optional<WebRecordingError>& error) {
    Scheduler::main().async([completion, error] {
      if (completion) completion(error);
    });
  };
  if (m_engines.contains(tab) || m_startingTabs.contains(tab)) {
    const PlatformError inner{QStringLiteral("WebRecording"), -10, QStringLiteral("Tab is already recording.")};
    return finish(errorOf(EngineFailure(MobilityCoreError::unknown(inner))));
  }
  // A start still under way becomes an active engine: it counts, so that two quick starts never
  // make an eleventh.
  if (m_engines.size() + m_startingTabs.size() >= kWebRecordingMaxTabsPerWindow) return finish(webRecordingTabLimitError());
  if (auto failure = acquireExclusiveLock()) return finish(failure);

  m_micCoordinator->setAudioTabID(audioTab);
  std::shared_ptr<WebRecordingCaptureEngine> engine = makeEngine();
  engine->options = options;
  std::weak_ptr<bool> living = m_alive;
  engine->onWriterFailed = [this, living, tab](const QString& reason) {
    if (living.expired()) return;
    if (onTabWriterFailed) onTabWriterFailed(tab, reason);
  };
  engine->setSessionProvider(m_sessionProvider);
  m_startingTabs.insert(tab);
  std::weak_ptr<bool> alive = m_alive;
  const std::optional<QString> tabTitle = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
  engine->start(tab, includeAudio, tabTitle, m_micCoordinator, true,
                [this, alive, engine, tab, includeAudio, completion](const std::optional<EngineFailure>& failure) {
                  if (alive.expired()) return;
                  m_startingTabs.remove(tab);
                  if (failure) {
                    releaseExclusiveLockIfIdle();
                    if (completion) completion(errorOf(*failure));
                    return;
                  }
                  m_engines.insert(tab, engine);
                  updateFramePumpInterval(engine->options.fps);
                  startFramePumpIfNeeded();
                  qlog(QStringLiteral("✅ WebRecordingTabRecordingCoordinator: Started tab ") + tabText(tab) +
                       QStringLiteral(" includeAudio=") + (includeAudio ? QStringLiteral("true") : QStringLiteral("false")) +
                       QStringLiteral(" (%1 active)").arg(m_engines.size()));
                  if (completion) completion(std::nullopt);
                });
}

void WebRecordingTabCaptureCoordinator::stop(const QUuid& tab, std::function<void(const std::optional<QUrl>&)> completion) {
  std::shared_ptr<WebRecordingCaptureEngine> engine = m_engines.take(tab);
  if (!engine) {
    Scheduler::main().async([completion] {
      if (completion) completion(std::nullopt);
    });
    return;
  }
  m_finalizingEngines.insert(tab, engine);
  std::weak_ptr<bool> alive = m_alive;
  std::weak_ptr<WebRecordingCaptureEngine> weakEngine = engine;
  // Called on the engine's queue once its file was verified.
  engine->onFinalizingWorkCompleted = [this, alive, tab, weakEngine] {
    Scheduler::main().async([this, alive, tab, weakEngine] {
      if (alive.expired()) return;
      auto it = m_finalizingEngines.find(tab);
      if (it != m_finalizingEngines.end() && *it == weakEngine.lock()) m_finalizingEngines.erase(it);
    });
  };
  if (m_engines.isEmpty()) dropFramePump();
  engine->stopAndReturnOutputURL([this, alive, engine, tab, completion](const std::optional<QUrl>& url) {
    // A closing window drops its coordinator while the file is still being finished: whoever
    // asked for the stop still hears of the file, or it would wait for it for ever.
    if (alive.expired()) {
      if (completion) completion(url);
      return;
    }
    if (!engine->hasFinalizingWork()) {
      auto it = m_finalizingEngines.find(tab);
      if (it != m_finalizingEngines.end() && *it == engine) m_finalizingEngines.erase(it);
    }
    if (m_engines.isEmpty()) dropFramePump();
    releaseExclusiveLockIfIdle();
    if (url) {
      if (const std::optional<WebRecordingCutShort> cut = engine->cutShort()) m_cutShortFiles.insert(*url, *cut);
    }
    qlog(QStringLiteral("🌐 WebRecordingTabRecordingCoordinator: Stopped tab ") + tabText(tab) +
         QStringLiteral(" (%1 remaining)").arg(m_engines.size()));
    if (completion) completion(url);
  });
}

std::optional<WebRecordingCutShort> WebRecordingTabCaptureCoordinator::cutShort(const QUrl& file) const {
  const auto found = m_cutShortFiles.constFind(file);
  if (found == m_cutShortFiles.constEnd()) return std::nullopt;
  return *found;
}

void WebRecordingTabCaptureCoordinator::stopAll(std::function<void(const QList<QUrl>&)> completion) {
  stopNext(m_engines.keys(), std::make_shared<QList<QUrl>>(), std::move(completion));
}

void WebRecordingTabCaptureCoordinator::stopNext(QList<QUuid> remaining, std::shared_ptr<QList<QUrl>> urls,
                                                 std::function<void(const QList<QUrl>&)> completion) {
  if (remaining.isEmpty()) {
    Scheduler::main().async([urls, completion] {
      if (completion) completion(*urls);
    });
    return;
  }
  const QUuid tab = remaining.takeFirst();
  std::weak_ptr<bool> alive = m_alive;
  stop(tab, [this, alive, remaining, urls, completion](const std::optional<QUrl>& url) {
    if (url) urls->append(*url);
    if (alive.expired()) {
      if (completion) completion(*urls);
      return;
    }
    stopNext(remaining, urls, completion);
  });
}

void WebRecordingTabCaptureCoordinator::pause(const QUuid& tab, std::function<void(bool)> completion) {
  auto it = m_engines.constFind(tab);
  if (it == m_engines.constEnd()) {
    Scheduler::main().async([completion] {
      if (completion) completion(false);
    });
    return;
  }
  (*it)->pauseRecording(std::move(completion));
}

void WebRecordingTabCaptureCoordinator::resume(const QUuid& tab, std::function<void(bool)> completion) {
  auto it = m_engines.constFind(tab);
  if (it == m_engines.constEnd()) {
    Scheduler::main().async([completion] {
      if (completion) completion(false);
    });
    return;
  }
  (*it)->resumeRecording(std::move(completion));
}

// The capture lock: taken once for all the window's tabs, given back when none is active.

std::optional<WebRecordingError> WebRecordingTabCaptureCoordinator::acquireExclusiveLock() {
  if (m_exclusiveLock) return std::nullopt;
  auto lock = std::make_unique<MobilityCoreExclusiveLock>(kCaptureLockName);
  if (!lock->tryLock())
    return errorOf(EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::exclusiveLockUnavailable)));
  m_exclusiveLock = std::move(lock);
  qlog(QStringLiteral("🔒 WebRecordingTabRecordingCoordinator: Acquired exclusive capture lock"));
  return std::nullopt;
}

void WebRecordingTabCaptureCoordinator::releaseExclusiveLockIfIdle() {
  if (!m_engines.isEmpty() || !m_startingTabs.isEmpty()) return;
  if (m_exclusiveLock) m_exclusiveLock->unlock();
  m_exclusiveLock.reset();
  qlog(QStringLiteral("🔓 WebRecordingTabRecordingCoordinator: Released exclusive capture lock"));
}

// The pump: its interval only ever shrinks, to the fastest tab's, never below 1/120 s.

void WebRecordingTabCaptureCoordinator::updateFramePumpInterval(qint64 fps) {
  const double interval = 1.0 / double(std::clamp<qint64>(fps, 1, 120));
  if (!(m_framePumpInterval > interval)) return;
  m_framePumpInterval = interval;
  dropFramePump();
  startFramePumpIfNeeded();
}

void WebRecordingTabCaptureCoordinator::startFramePumpIfNeeded() {
  if (m_framePump || m_engines.isEmpty()) return;
  const double interval = std::max(m_framePumpInterval, 1.0 / 120.0);
  m_framePump = std::make_unique<WebRecordingMultiplexedFramePump>(interval, [this] { tickEngines(); });
  m_framePump->start();
}

void WebRecordingTabCaptureCoordinator::dropFramePump() {
  if (m_framePump) m_framePump->stop();
  m_framePump.reset();
}

void WebRecordingTabCaptureCoordinator::tickEngines() {
  // Each engine takes its tick on its own queue; a slow tab delays no other.
  for (const auto& engine : std::as_const(m_engines)) engine->captureTick();
}
