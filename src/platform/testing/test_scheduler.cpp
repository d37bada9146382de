#include "platform/testing/test_scheduler.h"

#include <algorithm>

TestScheduler::TestScheduler(const QDateTime& start) : m_start(start) {}

void TestScheduler::async(Task task) { after(0, std::move(task)); }

void TestScheduler::after(int delayMs, Task task, QObject* context) {
  m_tasks.push_back(Pending{m_nowMs + std::max(0, delayMs), m_order++, std::move(task), context, context != nullptr});
}

QDateTime TestScheduler::now() const { return m_start.addMSecs(m_nowMs); }

void TestScheduler::advance(int ms) {
  const qint64 target = m_nowMs + std::max(0, ms);
  for (;;) {
    auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == m_tasks.end() || next->due > target) break;
    Pending p = std::move(*next);
    m_tasks.erase(next);
    m_nowMs = std::max(m_nowMs, p.due);
    if (p.hasContext && p.context.isNull()) continue;
    p.task();
  }
  m_nowMs = target;
}
