#include "recording/engine/primitives/writer_drain.h"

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
