#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QThreadPool;

// Work for the main (interface) thread: "as soon as possible" and "after a delay". Components
// take a Scheduler& so that tests can drive time with TestScheduler instead of sleeping.
class Scheduler {
 public:
  using Task = std::function<void()>;
  virtual ~Scheduler() = default;

  // The real one: runs tasks on the application's main thread through its event loop.
  static Scheduler& main();

  // Queued behind what the main thread is doing now; never runs inside the caller.
  virtual void async(Task task) = 0;
  // Runs after `delayMs` milliseconds. With a context, the task is dropped when the context
  // object is destroyed first.
  virtual void after(int delayMs, Task task, QObject* context = nullptr) = 0;
  // Wall-clock now, and a monotonic millisecond counter, both as this scheduler sees time.
  virtual QDateTime now() const = 0;
  virtual qint64 monotonicMs() const = 0;
};

// A serial background queue: tasks run one at a time, in order, on a worker thread. Results go
// back to the interface thread through Scheduler::main().async.
class SerialQueue {
 public:
  explicit SerialQueue(const QString& label);
  ~SerialQueue();  // waits for tasks already queued
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  QString label() const { return m_label; }
  void async(std::function<void()> task);
  // Runs the task on the queue and waits for it (never call from a task of the same queue).
  void sync(std::function<void()> task);
  // Waits until every queued task has run, at most timeoutMs (-1: no limit). True when idle.
  bool waitForIdle(int timeoutMs = -1);

 private:
  QString m_label;
  std::unique_ptr<QThreadPool> m_pool;
};
