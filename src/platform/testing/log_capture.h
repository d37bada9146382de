#pragma once

#include <QMutex>
#include <QStringList>

// Records every operational log line written while it exists.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines() const;
  bool contains(const QString& fragment) const;    // some line contains the fragment
  bool hasLine(const QString& exactLine) const;    // some line equals it
  int count(const QString& fragment) const;
  // Each fragment found in a later line than the one before it.
  bool containsInOrder(const QStringList& fragments) const;
  void clear();

 private:
  mutable QMutex m_mutex;
  QStringList m_lines;
  int m_token = 0;
};
