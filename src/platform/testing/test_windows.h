#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs quillora-test-windows (see windows-helper/): plain X clients with chosen titles, classes,
// sizes, colours and types, owned by a chain of processes. The windows are up when start()
// returns true; the destructor ends the whole chain.
class TestWindows {
 public:
  struct Window {
    quint32 id = 0;
    qint64 pid = 0;
    QString title;
  };

  TestWindows() = default;
  ~TestWindows();
  TestWindows(const TestWindows&) = delete;
  TestWindows& operator=(const TestWindows&) = delete;

  static QString helperPath();
  // "TITLE:CLASS:WxH:RRGGBB[:TYPE]" per window; depth: how many generations below the first
  // process show them; launcher: "CLASS:TITLE" of a window the first process shows itself.
  bool start(const QStringList& windowSpecs, int depth = 0, const QString& launcher = QString(), int timeoutMs = 10000);
  void stop();

  QList<Window> windows;   // in the order asked for, the launcher's first when there is one
  QList<qint64> pids;      // by generation

 private:
  QProcess m_process;
};
