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

 signals:
  void terminationRequested(int signalNumber);

 private:
  QSocketNotifier* m_notifier = nullptr;
  std::vector<int> m_installed;
};
