#include "platform/testing/test_windows.h"
#include "platform/testing/test_build_paths.h"

#include <QDeadlineTimer>
#include <QThread>

TestWindows::~TestWindows() { stop(); }

QString TestWindows::helperPath() { return testBuildPath(QUILLORA_TEST_WINDOWS_PATH); }

bool TestWindows::start(const QStringList& windowSpecs, int depth, const QString& launcher, int timeoutMs) {
  QStringList arguments{QStringLiteral("--depth"), QString::number(depth)};
  if (!launcher.isEmpty()) arguments << QStringLiteral("--launcher") << launcher;
  for (const QString& spec : windowSpecs) arguments << QStringLiteral("--window") << spec;
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.start(helperPath(), arguments);
  if (!m_process.waitForStarted(timeoutMs)) return false;
  const QDeadlineTimer deadline(timeoutMs);
  QByteArray pending;
  while (!deadline.hasExpired()) {
    if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) break;
    while (m_process.canReadLine()) {
      const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
      const QStringList parts = line.split(QLatin1Char(' '));
      if (parts.value(0) == QLatin1String("pid")) pids << parts.value(2).toLongLong();
      else if (parts.value(0) == QLatin1String("window"))
        windows << Window{parts.value(1).toUInt(), parts.value(2).toLongLong(), parts.mid(3).join(QLatin1Char(' '))};
      else if (line == QLatin1String("ready")) {
        QThread::msleep(300);  // let the window manager map and place them
        return true;
      }
    }
  }
  return false;
}

void TestWindows::stop() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();  // every generation below dies with its parent
  if (!m_process.waitForFinished(3000)) {
    m_process.kill();
    m_process.waitForFinished(3000);
  }
}
