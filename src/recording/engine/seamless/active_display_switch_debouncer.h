#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// What the Active Display engine posts on the default centre (no object).
namespace ActiveDisplayNotifications {
// userInfo "displayID": the new active display (uint).
inline const QString kDidSwitch = QStringLiteral("QuilloraActiveDisplayDidSwitch");
// userInfo "memoryPressureLevel": "Critical" or "Emergency".
inline const QString kMemoryPressure = QStringLiteral("QuilloraActiveDisplayMemoryPressure");
}  // namespace ActiveDisplayNotifications

// One switch of the recorded display after the start.
struct ActiveDisplaySwitchEvent {
  quint32 displayID = 0;
  QDateTime date;
};

// The summary of the last Active Display session of this process (memory only).
struct ActiveDisplayLastSessionReport {
  qint64 switchCount = 0;  // the first activation included
  QMap<QString, qint64> perDisplayFrameCounts;
  QMap<QString, qint64> dimensionMismatchCounts;
  qint64 letterboxInputSizeCount = 0;
  QList<ActiveDisplaySwitchEvent> switchTimeline;
  QDateTime endedAt;

  // Guarded by one process-wide lock.
  static std::optional<ActiveDisplayLastSessionReport> lastSession();
  static void setLastSession(const ActiveDisplayLastSessionReport& report);
};

// Turns "the pointer is on display X" reports into switches: a switch fires `delayMs` after the
// pointer first reached another display, and not at all when it comes back in time. Reports of
// the display already pending keep its deadline, so a pointer that keeps moving (or is polled)
// does not postpone the switch. Used on the scheduler's thread only.
class ActiveDisplaySwitchDebouncer {
 public:
  explicit ActiveDisplaySwitchDebouncer(Scheduler& queue, int delayMs = 200);
  ~ActiveDisplaySwitchDebouncer();
  ActiveDisplaySwitchDebouncer(const ActiveDisplaySwitchDebouncer&) = delete;
  ActiveDisplaySwitchDebouncer& operator=(const ActiveDisplaySwitchDebouncer&) = delete;

  void request(quint32 candidate, quint32 current, std::function<void(quint32)> action);
  // Drops an armed switch (the engine's stop).
  void cancel();

  std::optional<quint32> pendingDisplayID() const { return m_pendingDisplayID; }
  bool isArmed() const;
  int delayMs() const { return m_delayMs; }

 private:
  struct WorkItem {
    bool cancelled = false;
    bool fired = false;
  };
  Scheduler& m_queue;
  int m_delayMs;
  std::optional<quint32> m_pendingDisplayID;
  std::shared_ptr<WorkItem> m_debounceWorkItem;
};
