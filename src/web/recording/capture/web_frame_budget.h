#pragma once

#include <QMutex>
#include <deque>
#include <utility>

// The interface thread's time for web-view grabs, shared by every tab recording of the process:
// all grabs together take at most 30 % of each second, and one grab that took more than half a
// frame interval counts as failed (the page is too heavy to grab at this rate). Times are
// milliseconds on one monotonic clock.
class WebFrameBudget {
 public:
  static WebFrameBudget& shared();

  static constexpr double kShareOfSecond = 0.30;

  // Whether a grab may start now.
  bool mayGrab(double nowMs);
  // Records a grab that started at `startMs` and took `durationMs`; false when it took longer
  // than half of `frameIntervalMs`.
  bool record(double startMs, double durationMs, double frameIntervalMs);
  // Grab time within the second before `nowMs`.
  double spentInLastSecond(double nowMs);
  // Everything recorded since the process started (bench).
  double totalSpentMs() const;
  void reset();

 private:
  void prune(double nowMs);
  mutable QMutex m_mutex;
  std::deque<std::pair<double, double>> m_grabs;  // start, duration
  double m_windowSpent = 0;
  double m_total = 0;
};
