#include "platform/foundation/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

namespace {

class MainScheduler final : public Scheduler {
 public:
  void async(Task task) override {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // no event loop will ever run it
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
  }

  void after(int delayMs, Task task, QObject* context) override {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    auto run = [guard, hasContext, task = std::move(task)] {
      if (hasContext && guard.isNull()) return;
      task();
    };
    // The timer must live on the main thread whichever thread asks.
    QMetaObject::invokeMethod(app, [delayMs, run] { QTimer::singleShot(delayMs, QCoreApplication::instance(), run); },
                              Qt::AutoConnection);
  }

  QDateTime now() const override { return QDateTime::currentDateTime(); }

  qint64 monotonicMs() const override {
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
  }
};

}  // namespace

Scheduler& Scheduler::main() {
  static MainScheduler* instance = new MainScheduler();
  return *instance;
}

SerialQueue::SerialQueue(const QString& label) : m_label(label), m_pool(std::make_unique<QThreadPool>()) {
  m_pool->setMaxThreadCount(1);
  m_pool->setExpiryTimeout(30000);
  m_pool->setObjectName(label);
}

SerialQueue::~SerialQueue() { m_pool->waitForDone(); }

void SerialQueue::async(std::function<void()> task) { m_pool->start(std::move(task)); }

void SerialQueue::sync(std::function<void()> task) {
  QSemaphore done;
  m_pool->start([&] {
    task();
    done.release();
  });
  done.acquire();
}

bool SerialQueue::waitForIdle(int timeoutMs) { return m_pool->waitForDone(timeoutMs); }
