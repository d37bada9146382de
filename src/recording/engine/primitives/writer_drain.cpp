#include "recording/engine/primitives/writer_drain.h"

#include "platform/foundation/scheduler.h"

#include <QElapsedTimer>
#include <QThread>

int drainIntoWriter(const std::function<int()>& drainOnce, const std::function<bool()>& writerFailed, int boundMs) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const int left = drainOnce();
    if (left == 0 || writerFailed() || clock.elapsed() > boundMs) return left;
    QThread::msleep(3);
  }
}

int drainIntoWriter(SerialQueue& queue, const std::function<int()>& drainOnce, const std::function<bool()>& writerFailed,
                    int boundMs) {
  return drainIntoWriter([&] {
    int left = 0;
    queue.sync([&] { left = drainOnce(); });
    return left;
  }, writerFailed, boundMs);
}
