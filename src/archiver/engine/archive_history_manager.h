#pragma once

#include "archiver/engine/archive_format.h"
#include "platform/foundation/save_failure_log.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One finished archiver operation: an archive created, or an archive extracted.
struct ArchiveHistoryEntry {
  QString id;                        // upper-case UUID, made when the record is built
  QString archiveName;               // the archive's file name
  ArchiveOperation operation = ArchiveOperation::create;
  QDateTime date;                    // UTC, whole seconds
  QString destinationPath;           // create: the archive's folder; extract: the folder extracted into
  std::optional<QString> archivePath;
  std::optional<qint64> byteCount;   // create: the new archive's size
  std::optional<QStringList> sourceItemPaths;  // create: the archived items, in the job's order

  // A record of an archive just written (its size measured now) from the given items.
  static ArchiveHistoryEntry created(const QString& archivePath, const QStringList& sourceItemPaths);
  // A record of an archive just extracted into `destinationFolder`.
  static ArchiveHistoryEntry extracted(const QString& archivePath, const QString& destinationFolder);

  bool operator==(const ArchiveHistoryEntry&) const = default;
};

// The archive history: at most 50 records, newest first, kept in "archiver-history.json" in the
// data folder's "Quillora" folder. The file is read once, at the first record of a run; from then
// on the records in memory are the history and every record rewrites the file whole and
// atomically. A file that cannot be read as a history is set aside under
// "archiver-history.json.corrupt-<date>" (and logged) before anything replaces it. Interface
// thread only; recording never fails the operation that asks for it.
class ArchiveHistoryManager {
 public:
  static constexpr int kMaximumEntries = 50;

  static ArchiveHistoryManager& shared();
  // `filePath` empty: the history cannot be located, records stay in memory.
  explicit ArchiveHistoryManager(QString filePath);

  // Kept in memory at once; false when the file could not be written (it is then as it was, the
  // record goes with the next save that works, and lastSaveError() says why; logged once a run).
  bool record(const ArchiveHistoryEntry& entry);
  const QList<ArchiveHistoryEntry>& entries() const { return m_entries; }
  QString lastSaveError() const { return m_saveFailures.lastFailure(); }

  // $XDG_DATA_HOME/Quillora/archiver-history.json, its folder made; empty without a data folder.
  static QString historyFileURL();

  // The file's form; reading gives none when any record is unusable.
  static QByteArray encode(const QList<ArchiveHistoryEntry>& entries);
  static std::optional<QList<ArchiveHistoryEntry>> decode(const QByteArray& bytes);

 private:
  void load();
  bool save();

  QString m_filePath;
  SaveFailureLog m_saveFailures{QStringLiteral("⚠️ ArchiveHistory: could not save the history: ")};
  QList<ArchiveHistoryEntry> m_entries;
  bool m_loaded = false;
};
