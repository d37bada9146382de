#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

class QSemaphore;
class SerialQueue;

// The waits of one recording's stop, timed and bounded, so that a stop that drags on a busy
// machine says what it waits for instead of sitting silent. A step that takes longer than a second
// is logged as it ends, with what it waited for; a wait for a queue or an answer is bounded: after
// a second the log names it while it goes on, and once its bound passed the stop goes on without
// it (and says so). At the end of a part of the stop, one that took longer than a second and a
// half in all lists where its time went. Any thread; steps may run on several at once.
class StopWaits {
 public:
  static constexpr int kSlowStepMs = 1000;
  static constexpr int kSlowStopMs = 1500;

  explicit StopWaits(QString who);

  // Runs `work` as one step of the stop.
  void step(const QString& what, const std::function<void()>& work);
  // Waits, as a step, until every task `queue` holds now has run, at most `boundMs`; true when
  // they ran (a task still queued runs later all the same).
  bool forQueue(SerialQueue& queue, const QString& what, int boundMs);
  // Waits, as a step, until `answer` is released, at most `boundMs`; true when it was.
  bool forAnswer(QSemaphore& answer, const QString& what, int boundMs);
  // When the stop took longer than kSlowStopMs so far: logs its steps with their times, as the
  // part named `part` ends ("finalizing").
  void tellWhereTheTimeWent(const QString& part);

 private:
  bool bounded(QSemaphore& answer, const QString& what, int boundMs);
  void note(const QString& what, qint64 ms);
  QString m_who;
  QElapsedTimer m_clock;
  std::mutex m_mutex;
  QStringList m_steps;
};
