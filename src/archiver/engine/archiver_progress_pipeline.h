#pragma once

#include "archiver/engine/archiver_progress.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// Turns what a running archive tool prints into smoothed, throttled progress reports for the
// archiver window. One per running operation; every call may come from any thread (the tools'
// two output streams feed it at once). Reports reach `onProgress` on the interface thread
// through the scheduler, never inside the caller.
class ArchiverProgressPipeline : public std::enable_shared_from_this<ArchiverProgressPipeline> {
 public:
  using Handler = std::function<void(const ArchiverProgress&)>;
  using Stage = ArchiverProgress::Stage;

  static constexpr int kThrottleMs = 50;         // at most one throttled report per 50 ms
  static constexpr double kMaximumStep = 0.15;   // a throttled report moves at most this far
  static constexpr double kToolShare = 0.95;     // the rest belongs to the closing steps

  // A total below 1 counts as 1. `scheduler` delivers reports and times the deferred one.
  static std::shared_ptr<ArchiverProgressPipeline> create(ArchiveOperation operation, qint64 totalBytes,
                                                          Handler onProgress, Scheduler& scheduler);
  static std::shared_ptr<ArchiverProgressPipeline> create(ArchiveOperation operation, qint64 totalBytes,
                                                          Handler onProgress);

  // Delivers at once, unthrottled and unsmoothed (the fraction may go down): the coordinator's
  // own stage texts.
  void reportImmediately(Stage stage, const QString& statusMessage, double fraction);
  // Never goes backwards, moves at most 0.15 at a time, and delivers at most once per 50 ms;
  // reports in between fold into one deferred report carrying the newest fraction.
  void report(Stage stage, const std::optional<QString>& statusMessage, double fraction);
  // Moves the byte count (negative counts as 0, never past the total) and reports it as up to
  // 0.95 of the work; an absent name keeps the previous one.
  void addProcessedBytes(qint64 byteCount, const std::optional<QString>& itemName);
  // Takes a piece of 7-Zip output and reports the last percentage (0–100) it has shown so far.
  void consumeSevenZipOutput(const QString& text);
  // The waiting deferred report, if any, is never delivered (cancelling an operation).
  void cancelPendingReport();

  qint64 totalBytes() const;
  ArchiveOperation operation() const { return m_operation; }

 private:
  ArchiverProgressPipeline(ArchiveOperation operation, qint64 totalBytes, Handler onProgress, Scheduler& scheduler);

  // Under m_lock.
  ArchiverProgress buildReport(double fraction, const std::optional<QString>& statusMessage, qint64 nowMs) const;
  void deliver(const ArchiverProgress& report) const;
  void fireDeferred(quint64 generation, Stage stage, const std::optional<QString>& statusMessage);

  Scheduler& m_scheduler;
  mutable QMutex m_lock;
  double m_lastFraction = 0;
  std::optional<qint64> m_lastEmitMs;  // none yet: the first report goes out at once
  bool m_pendingWork = false;
  quint64 m_pendingGeneration = 0;     // a deferred report fires only while it is still current
  QDateTime m_startedAt;
  qint64 m_startedMs = 0;
  const ArchiveOperation m_operation;
  const qint64 m_totalBytes;
  qint64 m_bytesProcessed = 0;
  std::optional<QString> m_currentItemName;
  Stage m_stage = Stage::processing;
  const Handler m_onProgress;
  QString m_sevenZipBuffer;
};
