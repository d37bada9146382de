#include "recording/engine/primitives/stop_waits.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QSemaphore>
#include <algorithm>
#include <memory>

namespace {
QString seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 1); }
}  // namespace

StopWaits::StopWaits(QString who) : m_who(std::move(who)) { m_clock.start(); }

void StopWaits::step(const QString& what, const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  work();
  note(what, clock.elapsed());
}

bool StopWaits::forQueue(SerialQueue& queue, const QString& what, int boundMs) {
  // A task of our own behind those queued now: it runs once they all have.
  auto done = std::make_shared<QSemaphore>();
  queue.async([done] { done->release(); });
  return forAnswer(*done, what, boundMs);
}

bool StopWaits::forAnswer(QSemaphore& answer, const QString& what, int boundMs) {
  bool came = false;
  step(what, [&] { came = bounded(answer, what, boundMs); });
  return came;
}

bool StopWaits::bounded(QSemaphore& answer, const QString& what, int boundMs) {
  if (answer.tryAcquire(1, std::min(boundMs, kSlowStepMs))) return true;
  if (boundMs <= kSlowStepMs) {
    qlog(QStringLiteral("⚠️ %1: The stop goes on without %2, which did not come within %3 s").arg(m_who, what, seconds(boundMs)));
    return false;
  }
  qlog(QStringLiteral("⏳ %1: The stop is waiting for %2 (%3 s so far, at most %4 s)")
           .arg(m_who, what, seconds(kSlowStepMs), seconds(boundMs)));
  if (answer.tryAcquire(1, boundMs - kSlowStepMs)) return true;
  qlog(QStringLiteral("⚠️ %1: The stop goes on without %2, which did not come within %3 s").arg(m_who, what, seconds(boundMs)));
  return false;
}

void StopWaits::note(const QString& what, qint64 ms) {
  {
    std::lock_guard lock(m_mutex);
    m_steps << QStringLiteral("%1 %2 s").arg(what, seconds(ms));
  }
  if (ms > kSlowStepMs) qlog(QStringLiteral("⏱️ %1: The stop waited %2 s for %3").arg(m_who, seconds(ms), what));
}

void StopWaits::tellWhereTheTimeWent(const QString& part) {
  const qint64 ms = m_clock.elapsed();
  if (ms <= kSlowStopMs) return;
  QStringList steps;
  {
    std::lock_guard lock(m_mutex);
    steps = m_steps;
  }
  qlog(QStringLiteral("⏱️ %1: The stop waited %2 s before %3: %4").arg(m_who, seconds(ms), part, steps.join(QStringLiteral(", "))));
}
