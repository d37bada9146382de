#include "platform/capture/capture_exclusion_registry.h"

CaptureExclusionRegistry& CaptureExclusionRegistry::shared() {
  static CaptureExclusionRegistry registry;
  return registry;
}

void CaptureExclusionRegistry::registerWindow(quint32 windowId) {
  {
    QMutexLocker lock(&m_lock);
    if (windowId == 0 || m_windows.contains(windowId)) return;
    m_windows << windowId;
  }
  notify();
}

void CaptureExclusionRegistry::unregisterWindow(quint32 windowId) {
  {
    QMutexLocker lock(&m_lock);
    if (!m_windows.removeOne(windowId)) return;
  }
  notify();
}

QList<quint32> CaptureExclusionRegistry::windows() const {
  QMutexLocker lock(&m_lock);
  return m_windows;
}

bool CaptureExclusionRegistry::isEmpty() const {
  QMutexLocker lock(&m_lock);
  return m_windows.isEmpty();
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
