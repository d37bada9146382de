#include "platform/capture/capture_exclusion_registry.h"

CaptureExclusionRegistry& CaptureExclusionRegistry::shared() {
  static CaptureExclusionRegistry registry;
  return registry;
}

void CaptureExclusionRegistry::registerWindow(quint32 windowId, CaptureExclusionKind kind) {
  {
    QMutexLocker lock(&m_lock);
    if (windowId == 0) return;
    for (CaptureExclusionEntry& entry : m_entries)
      if (entry.windowId == windowId) {
        entry.kind = kind;  // the same window, perhaps told apart better now: no change to the set
        return;
      }
    m_entries.append({windowId, kind});
  }
  notify();
}

void CaptureExclusionRegistry::unregisterWindow(quint32 windowId) {
  {
    QMutexLocker lock(&m_lock);
    if (m_entries.removeIf([windowId](const CaptureExclusionEntry& entry) { return entry.windowId == windowId; }) == 0)
      return;
  }
  notify();
}

QList<quint32> CaptureExclusionRegistry::windows() const {
  QMutexLocker lock(&m_lock);
  QList<quint32> ids;
  ids.reserve(m_entries.size());
  for (const CaptureExclusionEntry& entry : m_entries) ids << entry.windowId;
  return ids;
}

QList<CaptureExclusionEntry> CaptureExclusionRegistry::entries() const {
  QMutexLocker lock(&m_lock);
  return m_entries;
}

bool CaptureExclusionRegistry::isEmpty() const {
  QMutexLocker lock(&m_lock);
  return m_entries.isEmpty();
}

int CaptureExclusionRegistry::addObserver(std::function<void()> observer) {
  QMutexLocker lock(&m_lock);
  const int token = m_nextToken++;
  m_observers.append({token, std::move(observer)});
  return token;
}

void CaptureExclusionRegistry::removeObserver(int token) {
  QMutexLocker lock(&m_lock);
  m_observers.removeIf([token](const auto& entry) { return entry.first == token; });
}

void CaptureExclusionRegistry::notify() {
  QList<std::function<void()>> observers;
  {
    QMutexLocker lock(&m_lock);
    for (const auto& entry : m_observers) observers << entry.second;
  }
  for (const auto& observer : observers) observer();
}
