#include "platform/testing/colour_window_process.h"

#include <QTest>

ColourWindowProcess::ColourWindowProcess(const QString& helperPath, QColor colour, const QRect& geometry,
                                         const QString& windowClass) {
  m_process.setProgram(helperPath);
  m_process.setArguments({QStringLiteral("%1").arg(colour.rgb() & 0xffffff, 6, 16, QLatin1Char('0')),
                          QString::number(geometry.x()), QString::number(geometry.y()),
                          QString::number(geometry.width()), QString::number(geometry.height()), windowClass});
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.start();
}

ColourWindowProcess::~ColourWindowProcess() {
  if (m_process.state() != QProcess::NotRunning) {
    // The helper gives its window back to the window manager before it ends (its id goes to the
    // next client), which may take a moment on a loaded machine.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(2000);
    }
  }
}

bool ColourWindowProcess::waitUntilShown(int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (m_windowID == 0 && clock.elapsed() < timeoutMs) {
    if (m_process.canReadLine()) {
      const QByteArray line = m_process.readLine().trimmed();
      if (line.startsWith("ready ")) m_windowID = line.mid(6).toUInt();
      continue;
    }
    if (m_process.state() == QProcess::NotRunning) return false;
    m_process.waitForReadyRead(50);
  }
  if (m_windowID == 0) return false;
  QTest::qWait(400);  // the window manager places it and the server paints it
  return true;
}
