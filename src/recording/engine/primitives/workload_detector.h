#pragma once

#include "hardware/process_memory.h"
#include "platform/foundation/notification_center.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>

class RecordingManager;

// "WorkloadStateChanged" carries the new state (diagnostics' WorkloadState) as its object.
Q_DECLARE_METATYPE(WorkloadState)

// What the application is doing, in one of four states, re-evaluated whenever recording, the
// camera or the application's activation changes, and announced as "WorkloadStateChanged"
// (object: the new state) when it changes. Main thread.
class WorkloadDetector : public QObject {
  Q_OBJECT
 public:
  // Whether the application is the active one; empty: QGuiApplication's application state.
  using ActiveQuery = std::function<bool()>;

  WorkloadDetector(RecordingManager& recording, NotificationCenter& center, ActiveQuery isActive = {},
                   QObject* parent = nullptr);
  ~WorkloadDetector() override;
  // Over the shared recording manager and the default centre; monitoring from creation on.
  static WorkloadDetector& shared();

  WorkloadState currentWorkload() const { return m_currentWorkload; }
  QDateTime lastWorkloadCheck() const { return m_lastWorkloadCheck; }

  void startMonitoring();
  // Re-evaluates, announces a change, and returns the current state.
  WorkloadState updateWorkload();
  WorkloadState detectWorkload() const;

 private:
  RecordingManager& m_recording;
  NotificationCenter& m_center;
  ActiveQuery m_isActive;
  NotificationObserverSet m_observers;
  WorkloadState m_currentWorkload = WorkloadState::idle;
  QDateTime m_lastWorkloadCheck = QDateTime::currentDateTime();
  bool m_monitoring = false;
};
