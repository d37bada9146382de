#include "archiver/engine/archiver_progress_pipeline.h"

#include "platform/foundation/scheduler.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QString defaultStatusMessage(ArchiveOperation operation, ArchiverProgress::Stage stage) {
  const bool processing = stage == ArchiverProgress::Stage::processing;
  if (operation == ArchiveOperation::extract)
    return processing ? QStringLiteral("Extracting…") : QStringLiteral("Finalizing extraction…");
  return processing ? QStringLiteral("Creating archive…") : QStringLiteral("Finalizing archive…");
}

// The last percentage of at most 100 in the text: 7-Zip rewrites its progress line in place, so
// the newest value is the last one printed. Larger numbers are not percentages of the work.
std::optional<int> lastSevenZipPercent(const QString& text) {
  static const QRegularExpression percent(QStringLiteral("([0-9]{1,3})\\s*(?:%|\uFF05)"));
  std::optional<int> found;
  QRegularExpressionMatchIterator it = percent.globalMatch(text);
  while (it.hasNext()) {
    const int value = it.next().capturedView(1).toInt();
    if (value <= 100) found = value;
  }
  return found;
}

}  // namespace

std::shared_ptr<ArchiverProgressPipeline> ArchiverProgressPipeline::create(ArchiveOperation operation,
                                                                           qint64 totalBytes, Handler onProgress,
                                                                           Scheduler& scheduler) {
  return std::shared_ptr<ArchiverProgressPipeline>(
      new ArchiverProgressPipeline(operation, totalBytes, std::move(onProgress), scheduler));
}

std::shared_ptr<ArchiverProgressPipeline> ArchiverProgressPipeline::create(ArchiveOperation operation,
                                                                           qint64 totalBytes, Handler onProgress) {
  return create(operation, totalBytes, std::move(onProgress), Scheduler::main());
}

ArchiverProgressPipeline::ArchiverProgressPipeline(ArchiveOperation operation, qint64 totalBytes, Handler onProgress,
                                                   Scheduler& scheduler)
    : m_scheduler(scheduler),
      m_startedAt(scheduler.now()),
      m_startedMs(scheduler.monotonicMs()),
      m_operation(operation),
      m_totalBytes(std::max<qint64>(totalBytes, 1)),
      m_onProgress(std::move(onProgress)) {}

qint64 ArchiverProgressPipeline::totalBytes() const { return m_totalBytes; }

ArchiverProgress ArchiverProgressPipeline::buildReport(double fraction, const std::optional<QString>& statusMessage,
                                                       qint64 nowMs) const {
  ArchiverProgress report;
  report.operation = m_operation;
  report.stage = m_stage;
  report.fraction = fraction;
  report.currentItemName = m_currentItemName;
  report.bytesProcessed = m_bytesProcessed;
  report.totalBytes = m_totalBytes;
  report.startedAt = m_startedAt;
  report.statusMessage = statusMessage.value_or(defaultStatusMessage(m_operation, m_stage));
  const double elapsed = double(nowMs - m_startedMs) / 1000.0;
  if (fraction > 0.02 && elapsed > 0.1) {
    report.bytesPerSecond = double(qint64(double(m_totalBytes) * fraction)) / elapsed;
    report.estimatedTimeRemaining = (1.0 / std::max(fraction, 0.02) - 1.0) * elapsed;
  }
  return report;
}

void ArchiverProgressPipeline::deliver(const ArchiverProgress& report) const {
  if (!m_onProgress) return;
  m_scheduler.async([handler = m_onProgress, report] { handler(report); });
}

void ArchiverProgressPipeline::reportImmediately(Stage stage, const QString& statusMessage, double fraction) {
  ArchiverProgress report;
  {
    QMutexLocker locker(&m_lock);
    const qint64 now = m_scheduler.monotonicMs();
    m_lastFraction = fraction;
    m_lastEmitMs = now;
    m_pendingWork = false;
    ++m_pendingGeneration;
    m_stage = stage;
    report = buildReport(fraction, statusMessage, now);
  }
  deliver(report);
}

void ArchiverProgressPipeline::report(Stage stage, const std::optional<QString>& statusMessage, double fraction) {
  QMutexLocker locker(&m_lock);
  double next = fraction;
  if (fraction < m_lastFraction) next = m_lastFraction;
  else if (fraction - m_lastFraction > kMaximumStep) next = m_lastFraction + kMaximumStep;
  m_lastFraction = next;
  const qint64 now = m_scheduler.monotonicMs();
  m_stage = stage;

  if (!m_lastEmitMs || now - *m_lastEmitMs >= kThrottleMs) {
    m_pendingWork = false;
    ++m_pendingGeneration;
    m_lastEmitMs = now;
    const ArchiverProgress report = buildReport(next, statusMessage, now);
    locker.unlock();
    deliver(report);
    return;
  }
  if (m_pendingWork) return;  // the waiting report will carry the newest fraction

  m_pendingWork = true;
  const quint64 generation = ++m_pendingGeneration;
  const int delayMs = int(std::max<qint64>(kThrottleMs - (now - *m_lastEmitMs), 1));
  locker.unlock();
  std::weak_ptr<ArchiverProgressPipeline> weak = weak_from_this();
  m_scheduler.after(delayMs, [weak, generation, stage, statusMessage] {
    if (auto pipeline = weak.lock()) pipeline->fireDeferred(generation, stage, statusMessage);
  });
}

void ArchiverProgressPipeline::fireDeferred(quint64 generation, Stage stage,
                                            const std::optional<QString>& statusMessage) {
  ArchiverProgress report;
  {
    QMutexLocker locker(&m_lock);
    if (!m_pendingWork || generation != m_pendingGeneration) return;  // cancelled or overtaken
    m_pendingWork = false;
    const qint64 now = m_scheduler.monotonicMs();
    m_lastEmitMs = now;
    m_stage = stage;
    report = buildReport(m_lastFraction, statusMessage, now);
  }
  deliver(report);
}

void ArchiverProgressPipeline::cancelPendingReport() {
  QMutexLocker locker(&m_lock);
  m_pendingWork = false;
  ++m_pendingGeneration;
}

void ArchiverProgressPipeline::addProcessedBytes(qint64 byteCount, const std::optional<QString>& itemName) {
  double fraction = 0;
  {
    QMutexLocker locker(&m_lock);
    m_bytesProcessed = std::min(m_bytesProcessed + std::max<qint64>(byteCount, 0), m_totalBytes);
    if (itemName) m_currentItemName = itemName;
    fraction = std::clamp(double(m_bytesProcessed) / double(m_totalBytes), 0.0, 1.0) * kToolShare;
  }
  report(Stage::processing, std::nullopt, fraction);
}

void ArchiverProgressPipeline::consumeSevenZipOutput(const QString& text) {
  QString recent;
  {
    QMutexLocker locker(&m_lock);
    m_sevenZipBuffer += text;
    if (m_sevenZipBuffer.size() > 150000) m_sevenZipBuffer = m_sevenZipBuffer.right(80000);
    recent = m_sevenZipBuffer.right(120000);
  }
  if (const std::optional<int> percent = lastSevenZipPercent(recent))
    report(Stage::processing, std::nullopt, std::clamp(*percent / 100.0, 0.0, 1.0) * kToolShare);
}
