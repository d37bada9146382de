#include "platform/foundation/pending_saves.h"

#include <QList>
#include <QMutex>
#include <QPair>

#include <atomic>

namespace {
std::atomic<int> pending{0};
QMutex awaitingLock;
quint64 lastAwaiting = 0;
QList<QPair<quint64, std::function<void()>>> awaiting;
}  // namespace

namespace PendingSaves {

Token begin() {
  pending.fetch_add(1);
  return Token(static_cast<const void*>(&pending), [](const void*) { pending.fetch_sub(1); });
}

int count() { return pending.load(); }

Token awaitingAnswer(std::function<void()> settle) {
  quint64 id = 0;
  {
    QMutexLocker locker(&awaitingLock);
    id = ++lastAwaiting;
    awaiting.append({id, std::move(settle)});
  }
  pending.fetch_add(1);
  return Token(static_cast<const void*>(&pending), [id](const void*) {
    {
      QMutexLocker locker(&awaitingLock);
      awaiting.removeIf([id](const auto& entry) { return entry.first == id; });
    }
    pending.fetch_sub(1);
  });
}

void settleForQuit() {
  QList<QPair<quint64, std::function<void()>>> now;
  {
    QMutexLocker locker(&awaitingLock);
    now = awaiting;
  }
  // Outside the lock: a settle lets its own token go.
  for (const auto& entry : now)
    if (entry.second) entry.second();
}

}  // namespace PendingSaves
