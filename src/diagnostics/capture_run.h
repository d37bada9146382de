#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What a capture run records; stored and exchanged as its name.
enum class CaptureRunKind { recording, webRecording, screenshot };
QString captureRunKindName(CaptureRunKind kind);
std::optional<CaptureRunKind> captureRunKindFromName(const QString& name);

// The step one event of a run reports.
enum class CaptureRunPhase { started, configuration, paused, resumed, stopping, verify, completed, failed, ended };
QString captureRunPhaseName(CaptureRunPhase phase);

struct CaptureRunEvent {
  QDateTime timestamp;
  CaptureRunKind kind = CaptureRunKind::recording;
  CaptureRunPhase phase = CaptureRunPhase::started;
  QString message;

  bool operator==(const CaptureRunEvent&) const = default;
  // "[2026-12-15T11:42:25.123Z] [recording] [configuration] microphone on", message on one line.
  QString transcriptLine() const;
};

struct CaptureRunSnapshot {
  bool isSessionActive = false;
  QString transcript;
  QString environment;
  bool operator==(const CaptureRunSnapshot&) const = default;
};

// The frames a recording's files got against what their streams were asked for.
struct CaptureRunFrames {
  qint64 written = 0;
  qint64 skipped = 0;  // ticks that brought no frame, and frames let go before the writer
  double requestedFps = 0;
  double seconds = 0;
  bool operator==(const CaptureRunFrames&) const = default;
};

struct CaptureRunJournalRecord {
  QString id;  // upper-case hyphenated UUID, also the file name
  CaptureRunKind kind = CaptureRunKind::recording;
  QDateTime startedAt;
  QDateTime endedAt;
  QString environment;
  QString transcript;
  std::optional<CaptureRunFrames> frames;  // recordings whose files were counted
  bool operator==(const CaptureRunJournalRecord&) const = default;
};

struct FinishedCaptureRun {
  CaptureRunSnapshot snapshot;
  CaptureRunJournalRecord record;
};

// The transcript lines of the open (or last) run, bounded, safe to use from any thread.
class CaptureRunRingBuffer {
 public:
  using Clock = std::function<QDateTime()>;
  explicit CaptureRunRingBuffer(int capacity, Clock clock = {});
  CaptureRunRingBuffer(const CaptureRunRingBuffer&) = delete;
  CaptureRunRingBuffer& operator=(const CaptureRunRingBuffer&) = delete;

  int capacity() const { return m_capacity; }
  QStringList lines() const;

  CaptureRunSnapshot begin(CaptureRunKind kind, const CaptureRunEvent& firstEvent, const QString& environment);
  std::optional<CaptureRunSnapshot> append(const CaptureRunEvent& event);
  std::optional<FinishedCaptureRun> endSession(const std::optional<QString>& message = std::nullopt);
  CaptureRunSnapshot reset();

  // The late environment of a run begun off the interface thread.
  void setEnvironment(const QString& environment);
  // The frame counts of the open run, for its journal record.
  void setFrames(const CaptureRunFrames& frames);
  CaptureRunSnapshot snapshot() const;

 private:
  void addLineLocked(const QString& line);
  CaptureRunSnapshot snapshotLocked() const;

  mutable QMutex m_lock;
  QStringList m_lines;
  const int m_capacity;
  bool m_sessionActive = false;
  std::optional<CaptureRunKind> m_currentKind;
  std::optional<QDateTime> m_startedAt;
  QString m_environment;
  std::optional<CaptureRunFrames> m_frames;
  Clock m_clock;
};
