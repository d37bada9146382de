#include "diagnostics/capture_run.h"

#include "platform/foundation/iso8601.h"
#include "platform/foundation/uuid.h"

#include <QMutexLocker>

QString captureRunKindName(CaptureRunKind kind) {
  switch (kind) {
    case CaptureRunKind::recording: return QStringLiteral("recording");
    case CaptureRunKind::webRecording: return QStringLiteral("webRecording");
    case CaptureRunKind::screenshot: return QStringLiteral("screenshot");
  }
  return QStringLiteral("recording");
}

std::optional<CaptureRunKind> captureRunKindFromName(const QString& name) {
  for (auto kind : {CaptureRunKind::recording, CaptureRunKind::webRecording, CaptureRunKind::screenshot})
    if (captureRunKindName(kind) == name) return kind;
  return std::nullopt;
}

QString captureRunPhaseName(CaptureRunPhase phase) {
  switch (phase) {
    case CaptureRunPhase::started: return QStringLiteral("started");
    case CaptureRunPhase::configuration: return QStringLiteral("configuration");
    case CaptureRunPhase::paused: return QStringLiteral("paused");
    case CaptureRunPhase::resumed: return QStringLiteral("resumed");
    case CaptureRunPhase::stopping: return QStringLiteral("stopping");
    case CaptureRunPhase::verify: return QStringLiteral("verify");
    case CaptureRunPhase::completed: return QStringLiteral("completed");
    case CaptureRunPhase::failed: return QStringLiteral("failed");
    case CaptureRunPhase::ended: return QStringLiteral("ended");
  }
  return QStringLiteral("started");
}

QString CaptureRunEvent::transcriptLine() const {
  QString flat = message;
  flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
  flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
  flat = flat.trimmed();
  if (flat.isEmpty()) flat = QStringLiteral("(empty)");
  return QStringLiteral("[%1] [%2] [%3] ")
             .arg(Iso8601::formatWithMilliseconds(timestamp), captureRunKindName(kind), captureRunPhaseName(phase)) +
         flat;
}

CaptureRunRingBuffer::CaptureRunRingBuffer(int capacity, Clock clock)
    : m_capacity(qMax(capacity, 100)), m_clock(std::move(clock)) {
  if (!m_clock) m_clock = [] { return QDateTime::currentDateTimeUtc(); };
}

QStringList CaptureRunRingBuffer::lines() const {
  QMutexLocker locker(&m_lock);
  return m_lines;
}

void CaptureRunRingBuffer::addLineLocked(const QString& line) {
  m_lines.append(line);
  const qsizetype excess = m_lines.size() - m_capacity;
  if (excess > 0) m_lines.remove(0, excess);
}

CaptureRunSnapshot CaptureRunRingBuffer::snapshotLocked() const {
  return {m_sessionActive, m_lines.join(QLatin1Char('\n')), m_environment};
}

CaptureRunSnapshot CaptureRunRingBuffer::begin(CaptureRunKind kind, const CaptureRunEvent& firstEvent,
                                               const QString& environment) {
  QMutexLocker locker(&m_lock);
  m_lines.clear();
  m_sessionActive = true;
  m_currentKind = kind;
  m_startedAt = firstEvent.timestamp;
  m_environment = environment;
  m_frames.reset();
  addLineLocked(firstEvent.transcriptLine());
  return snapshotLocked();
}

std::optional<CaptureRunSnapshot> CaptureRunRingBuffer::append(const CaptureRunEvent& event) {
  QMutexLocker locker(&m_lock);
  if (!m_sessionActive) return std::nullopt;
  addLineLocked(event.transcriptLine());
  return snapshotLocked();
}

std::optional<FinishedCaptureRun> CaptureRunRingBuffer::endSession(const std::optional<QString>& message) {
  QMutexLocker locker(&m_lock);
  if (!m_sessionActive) return std::nullopt;
  const CaptureRunKind kind = m_currentKind.value_or(CaptureRunKind::recording);
  const QDateTime end = m_clock();
  const QDateTime start = m_startedAt.value_or(end);
  addLineLocked(CaptureRunEvent{end, kind, CaptureRunPhase::ended, message.value_or(QStringLiteral("Run ended"))}
                    .transcriptLine());
  m_sessionActive = false;
  m_currentKind.reset();

  FinishedCaptureRun finished;
  finished.snapshot = snapshotLocked();
  finished.record = {Uuid::make(), kind, start, end, m_environment, finished.snapshot.transcript, m_frames};
  m_frames.reset();
  return finished;
}

CaptureRunSnapshot CaptureRunRingBuffer::reset() {
  QMutexLocker locker(&m_lock);
  m_lines.clear();
  m_sessionActive = false;
  m_currentKind.reset();
  m_startedAt.reset();
  m_environment.clear();
  return snapshotLocked();
}

void CaptureRunRingBuffer::setFrames(const CaptureRunFrames& frames) {
  QMutexLocker locker(&m_lock);
  if (m_sessionActive) m_frames = frames;
}

void CaptureRunRingBuffer::setEnvironment(const QString& environment) {
  QMutexLocker locker(&m_lock);
  m_environment = environment;
}

CaptureRunSnapshot CaptureRunRingBuffer::snapshot() const {
  QMutexLocker locker(&m_lock);
  return snapshotLocked();
}
