#pragma once

#include <QMutex>
#include <QString>

#include <utility>

// How a writer of one of our own files tells its failures: once, with the reason. The first
// failure of a run of them is logged (the writer's prefix, then why); the ones after it are told
// again only once a save has worked in between. The newest reason is kept for the writer's
// callers. Safe from any thread.
class SaveFailureLog {
 public:
  explicit SaveFailureLog(QString prefix) : m_prefix(std::move(prefix)) {}

  // The outcome of one save: an empty `reason` when it worked. True when this failure is the
  // first of its run (the one that was logged).
  bool record(const QString& reason);
  // Why the newest save failed; empty when it worked.
  QString lastFailure() const;

 private:
  const QString m_prefix;
  mutable QMutex m_mutex;
  QString m_last;
  bool m_failing = false;
};
