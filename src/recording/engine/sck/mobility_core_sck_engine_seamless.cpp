// The Active Display mode: the screen engine hands the whole recording to the seamless engine,
// which records every display and writes the one under the pointer.
#include "recording/engine/sck/mobility_core_sck_engine.h"

#include "platform/foundation/log.h"
#include "recording/engine/seamless/active_display_multi_stream_engine.h"

#include <QMutexLocker>

std::shared_ptr<ActiveDisplayMultiStreamEngine> MobilityCoreSCKEngine::multiStreamEngine() const {
  QMutexLocker locker(&m_fieldsLock);
  return m_multiStreamEngine;
}

std::optional<EngineFailure> MobilityCoreSCKEngine::startSeamlessActiveDisplay() {
  QString error;
  const std::optional<ShareableContent> content = fetchContent(&error);
  if (!content)
    return EngineFailure(MobilityCoreError::streamStartFailed(
        MobilityCoreError::engineError(QStringLiteral("Could not read the shareable content: ") + error)));
  if (content->displays.isEmpty()) return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::displayNotFound));
  if (content->displays.size() == 1)
    return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::activeDisplayRequiresMultipleDisplays));
  qlog(QStringLiteral("🎬 MobilityCoreSCK: Starting seamless Active Display with %1 displays").arg(content->displays.size()));
  m_exclusionMonitor.startMonitoring();
  // The camera overlay stays off in Active Display recordings; our own options keep what was asked.
  MobilityCoreOptions seamlessOptions = options;
  seamlessOptions.enableCamera = false;
  seamlessOptions.allowHeadlessCameraInjection = false;
  SeamlessDisplayEnvironment environment;
  environment.screens = m_env.screens;
  environment.exclusions = m_env.exclusions;
  environment.exclusionSettings = m_env.exclusionSettings;
  environment.showCursor = m_env.showCursor;
  ActiveDisplayMultiStreamEngine::Hooks hooks;
  hooks.fetchContent = m_hooks.fetchContent;
  hooks.coordinator = m_hooks.activeDisplayCoordinator;
  hooks.allowPointerMonitor = m_hooks.activeDisplayPointerMonitor;
  hooks.startPause = &m_startPause;
  std::weak_ptr<MobilityCoreSCKEngine> weak = weak_from_this();
  hooks.onInterrupted = [weak](const QString& reason) {
    if (auto self = weak.lock()) self->reportInterruption(reason);
  };
  auto engine = ActiveDisplayMultiStreamEngine::make(seamlessOptions, delegate, &m_exclusionMonitor, environment,
                                                     m_env.pointer, hooks);
  {
    QMutexLocker locker(&m_fieldsLock);
    m_multiStreamEngine = engine;
  }
  if (auto failure = engine->start(content->displays)) {
    m_exclusionMonitor.stopMonitoring();
    QMutexLocker locker(&m_fieldsLock);
    m_multiStreamEngine.reset();
    return failure;
  }
  setState(openingState());
  qlog(QStringLiteral("🎬 MobilityCoreSCK: Seamless Active Display recording started"));
  return std::nullopt;
}

void MobilityCoreSCKEngine::stopSeamlessActiveDisplay() {
  setState(MobilityCoreState::stopping);
  if (auto engine = multiStreamEngine()) engine->stop();
  m_exclusionMonitor.stopMonitoring();
  {
    QMutexLocker locker(&m_fieldsLock);
    m_multiStreamEngine.reset();
  }
  setState(MobilityCoreState::idle);
}
