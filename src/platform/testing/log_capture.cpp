#include "platform/testing/log_capture.h"

#include "platform/foundation/log.h"

#include <QMutexLocker>

LogCapture::LogCapture() {
  m_token = Log::addSink([this](const QString& line) {
    QMutexLocker lock(&m_mutex);
    m_lines.append(line);
  });
}

LogCapture::~LogCapture() { Log::removeSink(m_token); }

QStringList LogCapture::lines() const {
  QMutexLocker lock(&m_mutex);
  return m_lines;
}

bool LogCapture::contains(const QString& fragment) const { return count(fragment) > 0; }

bool LogCapture::hasLine(const QString& exactLine) const {
  QMutexLocker lock(&m_mutex);
  return m_lines.contains(exactLine);
}

int LogCapture::count(const QString& fragment) const {
  QMutexLocker lock(&m_mutex);
  int n = 0;
  for (const QString& l : m_lines)
    if (l.contains(fragment)) ++n;
  return n;
}

bool LogCapture::containsInOrder(const QStringList& fragments) const {
  QMutexLocker lock(&m_mutex);
  int from = 0;
  for (const QString& f : fragments) {
    int found = -1;
    for (int i = from; i < m_lines.size(); ++i)
      if (m_lines[i].contains(f)) { found = i; break; }
    if (found < 0) return false;
    from = found + 1;
  }
  return true;
}

void LogCapture::clear() {
  QMutexLocker lock(&m_mutex);
  m_lines.clear();
}
