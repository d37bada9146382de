#include "platform/capture/stream_pointer.h"

#include <QMutex>

#include <ctime>

namespace StreamPointer {

namespace {
QMutex g_lock;
std::optional<Sighting> g_latest;
}  // namespace

std::optional<Sighting> latest() {
  QMutexLocker lock(&g_lock);
  return g_latest;
}

void report(QPoint position) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  QMutexLocker lock(&g_lock);
  g_latest = Sighting{position, qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec};
}

}  // namespace StreamPointer
