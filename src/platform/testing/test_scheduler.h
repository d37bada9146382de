#pragma once

#include "platform/foundation/scheduler.h"

#include <QPointer>
#include <vector>

// A scheduler whose time moves only when the test says so: "0.5 s later" runs inside
// advance(500), without sleeping. Tasks due at the same time run in the order they were added.
class TestScheduler final : public Scheduler {
 public:
  explicit TestScheduler(const QDateTime& start = QDateTime(QDate(2026, 1, 15), QTime(10, 30), Qt::UTC));

  void async(Task task) override;
  void after(int delayMs, Task task, QObject* context = nullptr) override;
  QDateTime now() const override;
  qint64 monotonicMs() const override { return m_nowMs; }

  // Runs every task due within the next `ms` milliseconds (including tasks those tasks add).
  void advance(int ms);
  // Runs what is due now.
  void runPending() { advance(0); }
  int pendingCount() const { return int(m_tasks.size()); }

 private:
  struct Pending {
    qint64 due;
    quint64 order;
    Task task;
    QPointer<QObject> context;
    bool hasContext;
  };
  QDateTime m_start;
  qint64 m_nowMs = 0;
  quint64 m_order = 0;
  std::vector<Pending> m_tasks;
};
