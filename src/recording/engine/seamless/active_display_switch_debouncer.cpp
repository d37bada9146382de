#include "recording/engine/seamless/active_display_switch_debouncer.h"

#include "platform/foundation/scheduler.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex& activeDisplayReportLock() {
  static QMutex lock;
  return lock;
}
std::optional<ActiveDisplayLastSessionReport>& activeDisplayReportSlot() {
  static std::optional<ActiveDisplayLastSessionReport> report;
  return report;
}
}  // namespace

std::optional<ActiveDisplayLastSessionReport> ActiveDisplayLastSessionReport::lastSession() {
  QMutexLocker locker(&activeDisplayReportLock());
  return activeDisplayReportSlot();
}

void ActiveDisplayLastSessionReport::setLastSession(const ActiveDisplayLastSessionReport& report) {
  QMutexLocker locker(&activeDisplayReportLock());
  activeDisplayReportSlot() = report;
}

ActiveDisplaySwitchDebouncer::ActiveDisplaySwitchDebouncer(Scheduler& queue, int delayMs)
    : m_queue(queue), m_delayMs(delayMs) {}

ActiveDisplaySwitchDebouncer::~ActiveDisplaySwitchDebouncer() { cancel(); }

bool ActiveDisplaySwitchDebouncer::isArmed() const {
  return m_debounceWorkItem && !m_debounceWorkItem->cancelled && !m_debounceWorkItem->fired;
}

void ActiveDisplaySwitchDebouncer::cancel() {
  if (m_debounceWorkItem) m_debounceWorkItem->cancelled = true;
  m_debounceWorkItem.reset();
  m_pendingDisplayID.reset();
}

void ActiveDisplaySwitchDebouncer::request(quint32 candidate, quint32 current, std::function<void(quint32)> action) {
  if (candidate == current) {
    cancel();
    return;
  }
  if (m_pendingDisplayID == candidate && isArmed()) return;
  m_pendingDisplayID = candidate;
  if (m_debounceWorkItem) m_debounceWorkItem->cancelled = true;
  auto item = std::make_shared<WorkItem>();
  m_debounceWorkItem = item;
  m_queue.after(m_delayMs, [item, candidate, action = std::move(action)] {
    if (item->cancelled || item->fired) return;
    item->fired = true;
    if (action) action(candidate);
  });
}
