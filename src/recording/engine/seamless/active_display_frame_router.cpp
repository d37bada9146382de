#include "recording/engine/seamless/active_display_frame_router.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/seamless/active_display_switch_debouncer.h"

#include <QMutexLocker>
#include <QVariantMap>
#include <utility>

std::shared_ptr<ActiveDisplayFrameRouter> ActiveDisplayFrameRouter::make(NotificationCenter& center, Scheduler& main) {
  return std::shared_ptr<ActiveDisplayFrameRouter>(new ActiveDisplayFrameRouter(center, main));
}

std::shared_ptr<ActiveDisplayFrameRouter> ActiveDisplayFrameRouter::make() {
  return make(NotificationCenter::defaultCenter(), Scheduler::main());
}

void ActiveDisplayFrameRouter::setOnWriteFrame(MultiStreamSink::FrameCallback callback) {
  QMutexLocker locker(&m_writeLock);
  m_onWriteFrame = std::move(callback);
}

void ActiveDisplayFrameRouter::write(const PixelBuffer& frame, MediaTime time) {
  MultiStreamSink::FrameCallback callback;
  {
    QMutexLocker locker(&m_writeLock);
    callback = m_onWriteFrame;
  }
  if (callback) callback(frame, time);
}

void ActiveDisplayFrameRouter::registerSink(const std::shared_ptr<MultiStreamSink>& sink, quint32 displayID,
                                            Flusher flusher) {
  {
    QMutexLocker locker(&m_lock);
    m_sinks.insert(displayID, sink);
    if (flusher)
      m_activationFlushers.insert(displayID, std::move(flusher));
    else
      m_activationFlushers.remove(displayID);
    std::weak_ptr<ActiveDisplayFrameRouter> weak = weak_from_this();
    sink->setOnFrameReady([weak](const PixelBuffer& frame, MediaTime time) {
      if (auto router = weak.lock()) router->write(frame, time);
    });
  }
  qlog(QStringLiteral("ActiveDisplayFrameRouter: Registered sink for display %1").arg(displayID));
}

void ActiveDisplayFrameRouter::unregisterSink(quint32 displayID) {
  {
    QMutexLocker locker(&m_lock);
    if (auto sink = m_sinks.value(displayID)) sink->setOnFrameReady(nullptr);
    m_sinks.remove(displayID);
    m_activationFlushers.remove(displayID);
  }
  qlog(QStringLiteral("ActiveDisplayFrameRouter: Unregistered sink for display %1").arg(displayID));
}

void ActiveDisplayFrameRouter::switchActiveDisplay(quint32 displayID) {
  quint32 old = 0;
  qint64 count = 0;
  Flusher flusher;
  PixelBuffer cached;
  MediaTime cachedTime;
  bool haveCached = false;
  {
    QMutexLocker locker(&m_lock);
    if (displayID == m_activeDisplayID) return;
    old = m_activeDisplayID;
    if (auto sink = m_sinks.value(old)) sink->setActive(false);
    m_activeDisplayID = displayID;
    auto next = m_sinks.value(displayID);
    if (next) next->setActive(true);
    count = ++m_switchCount;
    flusher = m_activationFlushers.value(displayID);
    if (next) haveCached = next->latest(&cached, &cachedTime);
  }
  if (flusher)
    flusher();
  else if (haveCached)
    write(cached, cachedTime);
  qlog(QStringLiteral("ActiveDisplayFrameRouter: Switched from %1 to %2 (switch #%3)").arg(old).arg(displayID).arg(count));
  NotificationCenter* center = &m_center;
  m_main.async([center, displayID] {
    center->post(ActiveDisplayNotifications::kDidSwitch, {}, QVariantMap{{QStringLiteral("displayID"), displayID}});
  });
}

void ActiveDisplayFrameRouter::reset() {
  QList<std::shared_ptr<MultiStreamSink>> deactivated;
  {
    QMutexLocker locker(&m_lock);
    for (const auto& sink : std::as_const(m_sinks))
      if (sink->resetForRouter()) deactivated.append(sink);
    m_sinks.clear();
    m_activationFlushers.clear();
    m_activeDisplayID = 0;
    m_switchCount = 0;
  }
  for (const auto& sink : deactivated) qlog(QStringLiteral("MultiStreamSink[%1]: Deactivated").arg(sink->displayID));
  qlog(QStringLiteral("ActiveDisplayFrameRouter: Reset"));
}

quint32 ActiveDisplayFrameRouter::activeDisplayID() const {
  QMutexLocker locker(&m_lock);
  return m_activeDisplayID;
}

qint64 ActiveDisplayFrameRouter::switchCount() const {
  QMutexLocker locker(&m_lock);
  return m_switchCount;
}
