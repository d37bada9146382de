#pragma once

#include "platform/testing/test_build_paths.h"

// One running `quillora` process whose log lines are read as they arrive, for the tests that
// drive the application's real doors (hot keys, menus) in the test session.
#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

class QuilloraAppProcess {
 public:
  QuilloraAppProcess() : QuilloraAppProcess(testBuildPath(QUILLORA_EXECUTABLE), {}) {}
  // Another way in that becomes the application (quillora-action with no copy running).
  QuilloraAppProcess(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProcessEnvironment(environment);
    m_clock.start();
    m_process.start(program, arguments);
  }
  ~QuilloraAppProcess() { stop(); }
  QuilloraAppProcess(const QuilloraAppProcess&) = delete;
  QuilloraAppProcess& operator=(const QuilloraAppProcess&) = delete;

  void stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(8000)) {
      m_process.kill();
      m_process.waitForFinished(3000);
    }
  }
  bool waitForLine(const QString& fragment, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!contains(fragment)) {
      if (timer.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning) return false;
      m_process.waitForReadyRead(100);
      read();
    }
    return true;
  }
  void pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
      m_process.waitForReadyRead(50);
      read();
    }
  }
  // Reads what is left and waits (at most `timeoutMs`) for the process to end by itself.
  bool waitForExit(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (m_process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs) {
      m_process.waitForFinished(50);
      read();
    }
    read();
    return m_process.state() == QProcess::NotRunning;
  }
  bool contains(const QString& fragment) const { return count(fragment) > 0; }
  int count(const QString& fragment) const {
    int n = 0;
    for (const QString& line : m_lines)
      if (line.contains(fragment)) ++n;
    return n;
  }
  QString log() const { return m_lines.join(QLatin1Char('\n')); }
  // The last `count` lines, each a line of the test's output: what the application said last
  // before a failure, which a failure's own message would cut short.
  void printTail(int count = 40) const {
    for (const QString& line : m_lines.mid(qMax(0, m_lines.size() - count))) qInfo().noquote() << line;
  }
  // When (ms since this was made, to the read's 50 ms) each line holding `fragment` arrived, in order.
  QList<qint64> seenAt(const QString& fragment) const {
    QList<qint64> times;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
      if (m_lines.at(i).contains(fragment)) times << m_lineTimes.at(i);
    return times;
  }
  qint64 processId() const { return m_process.processId(); }
  // Ended by itself with status 0 (not by a crash or a signal).
  bool exitedCleanly() const {
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
  }
  // Whether the process has a file whose name holds `fragment` mapped (a shared library it loaded).
  // Waits until `done`, while the application runs and this process's own event loop turns (a
  // loopback server of the test answers on it); false when `timeoutMs` passed first.
  template <typename Predicate>
  bool waitServing(Predicate done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > timeoutMs) return false;
      pump(50);
      QCoreApplication::processEvents();
    }
    return true;
  }
  bool maps(const QString& fragment) const {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(processId()));
    return maps.open(QIODevice::ReadOnly) && QString::fromUtf8(maps.readAll()).contains(fragment);
  }

 private:
  void read() {
    m_buffer += m_process.readAll();
    qsizetype newline;
    while ((newline = m_buffer.indexOf('\n')) >= 0) {
      m_lines.append(QString::fromUtf8(m_buffer.left(newline)));
      m_lineTimes.append(m_clock.elapsed());
      m_buffer.remove(0, newline + 1);
    }
  }
  QProcess m_process;
  QByteArray m_buffer;
  QStringList m_lines;
  QList<qint64> m_lineTimes;
  QElapsedTimer m_clock;
};
