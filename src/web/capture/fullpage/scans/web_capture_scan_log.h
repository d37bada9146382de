#pragma once

#include "web/capture/fullpage/scans/web_capture_scan_records.h"

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class SerialQueue;

// One pair of consecutive scans as the log stores it: the comparison and whether it counts.
struct WebCaptureScanLogComparison : WebCaptureScanComparison {
  bool meaningfulDifference = false;
  bool operator==(const WebCaptureScanLogComparison&) const = default;

  static WebCaptureScanLogComparison from(const WebCaptureScanComparison& comparison);
  QJsonObject toJson() const;
  // Every key is required and must hold its type.
  static std::optional<WebCaptureScanLogComparison> fromJson(const QJsonObject& object);
};

// "record.json" of one session folder.
struct WebCaptureScanLogRecord {
  QString id;  // upper-case UUID; also the session folder's name
  QDateTime endedAt;  // whole seconds, UTC
  int scanCount = 0;
  bool scansMatch = false;
  bool reachedScanCap = false;
  QString summary;
  double stabilizedWidth = 0;
  double stabilizedHeight = 0;
  QStringList renderingProblems;
  QList<WebCaptureScanLogComparison> comparisons;
  QStringList previewFileNames;
  bool operator==(const WebCaptureScanLogRecord&) const = default;

  // Indented UTF-8 JSON, keys sorted.
  QByteArray encoded() const;
  // Nothing when a key is missing or holds the wrong type.
  static std::optional<WebCaptureScanLogRecord> decoded(const QByteArray& data);
};

// The on-disk log of finished scan series: per series a folder "sessions/<id>" with its record
// and, while capture diagnostics are on, PNG previews of the last three scans (pictures of the
// pages the user visited are kept only while asked for). Each write prunes the log to 15 days,
// 40 sessions and 512 MiB. Writes and pruning run one at a time on the "web.capture.scanlog"
// queue, so the caller never waits for three tall PNGs; nothing is reported back and nothing
// read but by the pruning. Deleting the diagnostics (the diagnostics window) empties the log.
class WebCaptureScanLog {
 public:
  static constexpr int kRetentionDays = 15;
  static constexpr int kMaxSessionCount = 40;
  static constexpr qint64 kMaxTotalBytes = 512LL * 1024 * 1024;

  static WebCaptureScanLog& shared();

  // Without a base folder: the data folder's "Quillora/WebCaptureScanLog", or under a test host
  // (QUILLORA_TEST_HOST set) "QuilloraWebCaptureScanLog-TestHost" in the temporary folder.
  explicit WebCaptureScanLog(std::optional<QString> fixedBaseDirectory = std::nullopt,
                             int retentionDays = kRetentionDays, int maxSessionCount = kMaxSessionCount,
                             qint64 maxTotalBytes = kMaxTotalBytes);
  ~WebCaptureScanLog();  // waits for queued writes
  WebCaptureScanLog(const WebCaptureScanLog&) = delete;
  WebCaptureScanLog& operator=(const WebCaptureScanLog&) = delete;

  QString baseDirectory() const;
  QString sessionsDirectory() const;

  // Queues one session. `images` pairs scan numbers with their images; only those of the last
  // three records are written, and none when `keepPageImages` is false: the page images every
  // earlier session kept are then removed as well.
  void recordSession(const QList<QPair<int, QImage>>& images, const QList<WebCapturePageScanRecord>& records,
                     const QStringList& renderingProblems, const QDateTime& endedAt, bool keepPageImages = true);
  // Queues the removal of every session.
  void clear();
  // Empties the shared log whenever the user deletes the diagnostics ("QuilloraDiagnosticsDeleted"
  // on the default notification centre). Installed at start-up.
  static void installDiagnosticsCleanup();
  // Waits for queued sessions, at most timeoutMs (-1: no limit). True when idle.
  bool waitForIdle(int timeoutMs = -1);

  // The same work done on the calling thread; the queue runs these.
  void recordSessionNow(const QList<QPair<int, QImage>>& images, const QList<WebCapturePageScanRecord>& records,
                        const QStringList& renderingProblems, const QDateTime& endedAt, bool keepPageImages = true);
  void pruneSessions(const QDateTime& now);
  void removePageImagesNow();
  void clearNow();

 private:
  std::optional<QString> m_fixedBaseDirectory;
  int m_retentionDays;
  int m_maxSessionCount;
  qint64 m_maxTotalBytes;
  std::unique_ptr<SerialQueue> m_queue;
};
