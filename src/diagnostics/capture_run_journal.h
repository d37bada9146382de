#pragma once

#include "diagnostics/capture_run.h"
#include "platform/foundation/save_failure_log.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class CaptureRunSettings;

// Finished capture runs kept on disk for a month, one JSON file each, within a count and size
// limit, loaded newest first for the diagnostics window. Used from the interface thread only.
class CaptureRunJournal : public QObject {
  Q_OBJECT
 public:
  static constexpr int retentionDays = 30;
  static constexpr int maxRunCount = 200;
  static constexpr qint64 maxTotalBytes = 20971520;

  using Clock = std::function<QDateTime()>;

  // Without a fixed base folder: "QuilloraDiagnostics" in the data folder, or, under a test host
  // (QUILLORA_TEST_HOST set), "QuilloraDiagnostics-TestHost" in the temporary folder.
  // Construction loads the stored runs (reload).
  explicit CaptureRunJournal(const QString& fixedBaseDirectory = {}, Clock clock = {}, QObject* parent = nullptr);
  static CaptureRunJournal& shared();

  const QList<CaptureRunJournalRecord>& records() const { return m_records; }
  QString baseDirectory() const;
  QString runsDirectory() const;
  // Where unreadable run files are moved, so that nothing we cannot read is destroyed.
  QString setAsideDirectory() const;

  // False when the run's file could not be written (a file already there is then as it was);
  // lastSaveError() says why, and a run of failures is logged once.
  bool save(const CaptureRunJournalRecord& record, const QDateTime& now);
  QString lastSaveError() const { return m_saveFailures.lastFailure(); }
  void reload();
  void prune(const QDateTime& now);
  void ensureDirectory();
  QStringList runFileURLs() const;
  QString fileURL(const CaptureRunJournalRecord& record) const;
  static void sortNewestFirst(QList<CaptureRunJournalRecord>& records);
  void deleteAll();

  // Every loaded record, newest first: header line, environment and transcript, blank parts
  // left out, parts and records separated by an empty line.
  QString text() const;
  static QString headerLine(const CaptureRunJournalRecord& record);

  // The run file format: two-space indentation, " : " separators, sorted keys, escaped
  // slashes, whole-second UTC dates, no trailing line feed.
  static QByteArray encode(const CaptureRunJournalRecord& record);
  static std::optional<CaptureRunJournalRecord> decode(const QByteArray& data);

  static QString environmentSnapshot(const CaptureRunSettings& settings, const QDateTime& now);

 signals:
  void recordsChanged();

 private:
  void loadRecords();
  void setAside(const QString& path);

  QString m_fixedBaseDirectory;
  Clock m_clock;
  QList<CaptureRunJournalRecord> m_unsaved;  // runs whose files could not be written yet
  SaveFailureLog m_saveFailures{QStringLiteral("⚠️ CaptureRunJournal: could not save a run: ")};
  QList<CaptureRunJournalRecord> m_records;
};
