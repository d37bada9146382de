#include "platform/testing/status_notifier_watcher.h"

#include "platform/testing/test_build_paths.h"

#include <QDeadlineTimer>

StatusNotifierWatcher::StatusNotifierWatcher() {
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.start(QStringLiteral("/usr/bin/python3"), {testBuildPath(QUILLORA_STATUS_NOTIFIER_WATCHER_SCRIPT)});
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(2000);
  }
}

void StatusNotifierWatcher::read() {
  m_buffer += m_process.readAllStandardOutput();
  qsizetype end;
  while ((end = m_buffer.indexOf('\n')) >= 0) {
    m_lines << QString::fromUtf8(m_buffer.left(end));
    m_buffer.remove(0, end + 1);
  }
}

bool StatusNotifierWatcher::waitUntilReady(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!m_lines.contains(QStringLiteral("ready"))) {
    if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) return false;
    m_process.waitForReadyRead(100);
    read();
  }
  return true;
}

QStringList StatusNotifierWatcher::items() {
  m_process.waitForReadyRead(10);
  read();
  QStringList names;
  for (const QString& line : std::as_const(m_lines))
    if (line.startsWith(QLatin1String("registered "))) names << line.section(QLatin1Char(' '), 1, 1);
  return names;
}
