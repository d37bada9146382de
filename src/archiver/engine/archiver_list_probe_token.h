#pragma once

#include "platform/foundation/process_runner.h"

#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

// The handle through which the coordinator stops whatever tool its current operation runs. Each
// tool run registers its own cancel token here before it starts (replacing the one before);
// terminate() takes the registration out and cancels it. The waiting thread then ends its own
// child: nothing ever signals a process that has already been reaped.
class ArchiverListProbeToken {
 public:
  void registerRun(std::shared_ptr<ProcessCancelToken> run) {
    QMutexLocker locker(&m_lock);
    m_process = std::move(run);
  }

  void terminate() {
    std::shared_ptr<ProcessCancelToken> run;
    {
      QMutexLocker locker(&m_lock);
      run = std::move(m_process);
      m_process.reset();
    }
    if (run) run->cancel();  // a run not started yet never starts; a finished one is unaffected
  }

  // The PID of the registered run's live child; 0 when none runs.
  qint64 runningPid() const {
    QMutexLocker locker(&m_lock);
    return m_process ? m_process->runningPid() : 0;
  }

  // Where each tool run of the operation writes, and what it leaves free there: no file the run
  // writes may grow past the space free in that folder when it starts, less the reserve (a tool
  // run again copies what the last run wrote, which stays until the copy is done). A run that
  // ends with a file there of that size was stopped by the bound.
  struct OutputBound {
    QString folder;
    qint64 reserve = 0;
  };
  void setOutputBound(std::optional<OutputBound> bound) {
    QMutexLocker locker(&m_lock);
    m_bound = std::move(bound);
    m_boundReached = false;
  }
  std::optional<OutputBound> outputBound() const {
    QMutexLocker locker(&m_lock);
    return m_bound;
  }
  void noteBoundReached() {
    QMutexLocker locker(&m_lock);
    m_boundReached = true;
  }
  bool boundReached() const {
    QMutexLocker locker(&m_lock);
    return m_boundReached;
  }

 private:
  mutable QMutex m_lock;
  std::shared_ptr<ProcessCancelToken> m_process;
  std::optional<OutputBound> m_bound;
  bool m_boundReached = false;
};
