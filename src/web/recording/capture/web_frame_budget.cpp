#include "web/recording/capture/web_frame_budget.h"

#include <QMutexLocker>

WebFrameBudget& WebFrameBudget::shared() {
  static WebFrameBudget budget;
  return budget;
}

void WebFrameBudget::prune(double nowMs) {
  while (!m_grabs.empty() && m_grabs.front().first < nowMs - 1000.0) {
    m_windowSpent -= m_grabs.front().second;
    m_grabs.pop_front();
  }
  if (m_grabs.empty()) m_windowSpent = 0;
}

bool WebFrameBudget::mayGrab(double nowMs) {
  QMutexLocker lock(&m_mutex);
  prune(nowMs);
  return m_windowSpent < kShareOfSecond * 1000.0;
}

bool WebFrameBudget::record(double startMs, double durationMs, double frameIntervalMs) {
  QMutexLocker lock(&m_mutex);
  m_grabs.emplace_back(startMs, durationMs);
  m_windowSpent += durationMs;
  m_total += durationMs;
  return durationMs <= frameIntervalMs / 2.0;
}

double WebFrameBudget::spentInLastSecond(double nowMs) {
  QMutexLocker lock(&m_mutex);
  prune(nowMs);
  return m_windowSpent;
}

double WebFrameBudget::totalSpentMs() const {
  QMutexLocker lock(&m_mutex);
  return m_total;
}

void WebFrameBudget::reset() {
  QMutexLocker lock(&m_mutex);
  m_grabs.clear();
  m_windowSpent = 0;
  m_total = 0;
}
