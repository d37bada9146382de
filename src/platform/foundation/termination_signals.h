#pragma once

#include <QObject>

#include <vector>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread (through a self-pipe, the only
// async-signal-safe way), so that a terminated application still runs its clean-up.
class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

  // Started as `quillora 2>&1 | cat`, a closed terminal ends the reader: a log line written then
  // must fail (EPIPE), not end the process in the middle of finishing a recording. A handler
  // rather than SIG_IGN, so that the programs we start get the default back at exec.
  static void surviveBrokenPipes();
  // Started under a file size limit (a shell's `ulimit -f`), a write of ours past it must fail
  // (EFBIG), so that the file stays whole and the user hears why, rather than the kernel ending
  // the process at a settings save. Also a handler, for the same reason.
  static void surviveFileSizeLimits();
  // How long ago the first of these signals reached the process; -1 when none has.
  static qint64 msSinceFirstSignal();

 signals:
  void terminationRequested(int signalNumber);

 private:
  QSocketNotifier* m_notifier = nullptr;
  std::vector<int> m_installed;
};
