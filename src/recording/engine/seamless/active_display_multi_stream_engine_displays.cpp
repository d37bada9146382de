// What an Active Display recording does when displays come and go, and under memory pressure.
#include "recording/engine/seamless/active_display_multi_stream_engine.h"

#include "hardware/system_memory_pressure.h"
#include "hardware/memory_pressure_monitor.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/primitives/multi_display_coordinator.h"
#include "recording/engine/seamless/active_display_frame_router.h"

#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <algorithm>

void ActiveDisplayMultiStreamEngine::scheduleReconciliation() {
  if (!m_isRecording.load() || m_stopping.load()) return;
  // The screen list the pointer is matched against follows the desktop.
  m_screens = ScreenDescriptions::current();
  std::weak_ptr<ActiveDisplayMultiStreamEngine> weak = weak_from_this();
  m_taskQ->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->reconcileDisplayLayout();
    // Never destroyed on its own queue, which would wait for itself.
    Scheduler::main().async([self = std::move(self)] {});
  });
}

void ActiveDisplayMultiStreamEngine::reconcileDisplayLayout() {
  if (!m_isRecording.load() || m_stopping.load()) return;
  QString error;
  const std::optional<ShareableContent> content = fetchContent(&error);
  if (!content) {
    qlog(QStringLiteral("⚠️ ActiveDisplayMultiStreamEngine: Failed to reconcile display layout: ") + error);
    return;
  }
  reconcileDisplayLayout(*content);
}

bool ActiveDisplayMultiStreamEngine::recordedDisplayGone(const ShareableContent& content) const {
  QSet<quint32> current;
  for (const ShareableDisplay& display : content.displays) current.insert(display.displayID);
  QSet<quint32> recorded;
  QMutexLocker locker(&m_tables);
  for (const auto& [id, pipeline] : m_pipelines) recorded.insert(id);
  for (quint32 id : recorded)
    if (!current.contains(id)) return true;
  return false;
}

void ActiveDisplayMultiStreamEngine::reconcileDisplayLayout(const ShareableContent& fetched) {
  if (!m_isRecording.load() || m_stopping.load()) return;
  const std::optional<ShareableContent> content = fetched;
  QSet<quint32> current;
  for (const ShareableDisplay& display : content->displays) current.insert(display.displayID);
  QList<quint32> recorded;
  {
    QMutexLocker locker(&m_tables);
    for (const auto& [id, pipeline] : m_pipelines) recorded.append(id);
  }
  const quint32 active = m_router->activeDisplayID();
  bool activeRemoved = false;
  for (quint32 id : recorded) {
    if (current.contains(id)) continue;
    qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Display %1 disconnected — stopping pipeline").arg(id));
    removePipeline(id);
    if (id == active) activeRemoved = true;
  }
  QList<quint32> added;
  for (const ShareableDisplay& display : content->displays)
    if (!recorded.contains(display.displayID)) added.append(display.displayID);
  if (!added.isEmpty()) {
    std::sort(added.begin(), added.end());
    QStringList ids;
    for (quint32 id : added) ids << QString::number(id);
    qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Display(s) added mid-session — not captured until next recording: [%1]")
             .arg(ids.join(QStringLiteral(", "))));
  }
  QList<ShareableDisplay> remaining;
  {
    QMutexLocker locker(&m_tables);
    for (const ShareableDisplay& display : content->displays)
      if (m_pipelines.count(display.displayID)) remaining.append(display);
    m_captureDisplays = remaining;
  }
  std::optional<quint32> fallback;
  if (activeRemoved && !remaining.isEmpty()) {
    fallback = remaining.first().displayID;
    for (const ShareableDisplay& display : remaining)
      if (display.primary) fallback = display.displayID;
    qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Active display removed — falling back to %1").arg(*fallback));
  }
  onMain([fallback](ActiveDisplayMultiStreamEngine& engine) {
    if (fallback) engine.switchToDisplay(*fallback);
    engine.evaluatePointerDisplay();
  });
}

void ActiveDisplayMultiStreamEngine::removePipeline(quint32 displayID) {
  std::shared_ptr<SeamlessDisplayPipeline> pipeline;
  {
    QMutexLocker locker(&m_tables);
    auto found = m_pipelines.find(displayID);
    if (found == m_pipelines.end()) return;
    pipeline = found->second;
    m_pipelines.erase(found);
    m_sinks.remove(displayID);
    m_coordinatorRegisteredDisplayIDs.removeAll(displayID);
  }
  m_router->unregisterSink(displayID);
  coordinator().unregisterDisplay(QString::number(displayID));
  const QString error = pipeline->stop();
  if (!error.isEmpty())
    qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Error stopping removed pipeline %1: %2").arg(displayID).arg(error));
}

void ActiveDisplayMultiStreamEngine::handleMemoryPressure(const Notification& notification) {
  if (!m_isRecording.load()) return;
  const SystemMemoryPressure level =
      systemMemoryPressureFromVariant(notification.userInfo.value(QStringLiteral("pressure")))
          .value_or(MemoryPressureMonitor::shared().currentPressure());
  using Level = SubsystemDiagnosticsBuffer::Level;
  switch (level) {
    case SystemMemoryPressure::normal:
      return;
    case SystemMemoryPressure::warning:
      SubsystemDiagnosticsBuffer::mobilityCore().append(Level::warning, QStringLiteral("activeDisplay.memory"),
                                                        QStringLiteral("Memory pressure warning during Active Display capture"));
      return;
    case SystemMemoryPressure::critical:
    case SystemMemoryPressure::emergency: {
      const QString word = level == SystemMemoryPressure::critical ? QStringLiteral("Critical") : QStringLiteral("Emergency");
      SubsystemDiagnosticsBuffer::mobilityCore().append(Level::error, QStringLiteral("activeDisplay.memory"),
                                                        QStringLiteral("Memory pressure %1 during Active Display capture").arg(word));
      NotificationCenter::defaultCenter().post(ActiveDisplayNotifications::kMemoryPressure, {},
                                               QVariantMap{{QStringLiteral("memoryPressureLevel"), word}});
      return;
    }
  }
}
