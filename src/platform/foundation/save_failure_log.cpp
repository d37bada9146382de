#include "platform/foundation/save_failure_log.h"

#include "platform/foundation/log.h"

#include <QMutexLocker>

bool SaveFailureLog::record(const QString& reason) {
  bool first = false;
  {
    QMutexLocker lock(&m_mutex);
    m_last = reason;
    first = !reason.isEmpty() && !m_failing;
    m_failing = !reason.isEmpty();
  }
  if (first) qlog(m_prefix + reason);
  return first;
}

QString SaveFailureLog::lastFailure() const {
  QMutexLocker lock(&m_mutex);
  return m_last;
}
