#pragma once

#include "diagnostics/capture_run.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class CaptureRunJournal;
class Scheduler;

// Opens, feeds and closes the capture run of each recording, hands closed runs to the journal
// and publishes the open (or last) run to the interface. Operations may be called from any
// thread; the published state changes on the interface thread only.
class CaptureRunObserver : public QObject {
  Q_OBJECT
 public:
  using EnvironmentProvider = std::function<QString()>;

  // journal may be null (runs are then not saved). The environment provider runs on the
  // interface thread when a run begins.
  CaptureRunObserver(CaptureRunJournal* journal, Scheduler& scheduler, EnvironmentProvider environment,
                     int capacity = 1500, QObject* parent = nullptr);
  static CaptureRunObserver& shared();

  bool isSessionActive() const { return m_isSessionActive; }
  QString transcript() const { return m_transcript; }
  QString activeRunEnvironment() const { return m_activeRunEnvironment; }
  CaptureRunRingBuffer& buffer() { return m_buffer; }
  CaptureRunJournal* journal() const { return m_journal; }

  void beginRun(CaptureRunKind kind, const std::optional<QString>& message = std::nullopt);
  void publishSnapshot(const CaptureRunSnapshot& snapshot);
  void completeRun(const FinishedCaptureRun& finished);
  // Adds a configuration line to the open run (nothing when none is open) and publishes it.
  void noteConfiguration(CaptureRunKind kind, const QString& message);

  // Runs after every applied snapshot; the shared observer starts the live-state listener here.
  void setSnapshotAppliedHook(std::function<void()> hook) { m_snapshotApplied = std::move(hook); }

 signals:
  void stateChanged();

 private:
  void applySnapshot(const CaptureRunSnapshot& snapshot);

  CaptureRunJournal* m_journal;
  Scheduler& m_scheduler;
  EnvironmentProvider m_environment;
  CaptureRunRingBuffer m_buffer;
  bool m_isSessionActive = false;
  QString m_transcript;
  QString m_activeRunEnvironment;
  std::function<void()> m_snapshotApplied;
};
