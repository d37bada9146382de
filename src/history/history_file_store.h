#pragma once

#include "history/capture_history_access.h"
#include "history/capture_history_file_renamer.h"
#include "history/capture_history_file_trasher.h"
#include "history/history_file_codec.h"
#include "history/history_file_record.h"
#include "history/history_file_writer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;
class SerialQueue;
namespace FolderBookmark {
class FileResolver;
}

// The words one history store uses in its file and its log lines: the capture history and the
// web-capture library share every rule and differ only in these.
struct HistoryFileStoreStyle {
  HistoryFileCodec::Typing typing = HistoryFileCodec::Typing::typed;
  QString tag;              // starts every access and reconcile line, e.g. "[QuilloraTCC] "
  QString storeName;        // "LogManager"
  QString reconcileName;    // "reconcileEvents"
  QString countName;        // "eventCount"
  QString protectedRecordReason;  // the skip reason of a record in a protected folder
  QString loadFailure;      // "Failed to load log events: "
  QString saveFailure;      // "Failed to save log events: "
  QString damagedAside;     // "⚠️ LogManager: Damaged capture history kept aside as "
  QString queueLabel;       // the reconcile queue's name
  // Encode and write the file on a queue of its own (the interface thread only hands the list
  // over); otherwise each change is on disk when its call returns.
  bool writesInBackground = false;
  QString writeQueueLabel;  // the writer's queue's name
};

// A history of saved files, kept in one JSON file rewritten atomically on every change. Records
// are resolved to their files only through folders the access allows to be probed, so a private
// folder is never touched without its access; a reconciliation on a background queue keeps the
// records in step with renames, moves and deletions made outside the application. A record goes
// only when its file is known to be gone (deleted, or the Trash emptied): one whose folder or
// volume is missing stays, unavailable, and is found again when they are back. A damaged file
// loads the records it still holds whole, is set aside, and says so once (damageNotice). Main
// thread, except where a function says otherwise.
class HistoryFileStore : public QObject {
  Q_OBJECT
 public:
  HistoryFileStore(HistoryFileStoreStyle style, const QString& storePath, CaptureHistoryAccess access,
                   Scheduler& scheduler, QObject* parent = nullptr);
  ~HistoryFileStore() override;

  const QList<HistoryFileRecord>& events() const { return m_events; }
  bool isReconciling() const { return m_isReconciling; }
  QString storePath() const { return m_storePath; }
  const HistoryFileStoreStyle& style() const { return m_style; }

  // The history file could not be read whole at load: how many records it still held, and
  // where the damaged file was set aside (once it has been).
  struct DamageNotice {
    int keptRecords = 0;
    std::optional<QString> asidePath;
  };
  std::optional<DamageNotice> damageNotice() const;
  // The notice once (none after): for telling the user once. Waits for the file to be set aside.
  std::optional<DamageNotice> takeDamageNotice();
  // Waits until every change made so far is on disk.
  void flushWrites();

  // Start-up, once the output folder access is prepared: the first (forced) reconciliation.
  void finishInitializationAfterOutputAccess();
  // Records a file just saved and returns it: refused (with a skip line) for a path that may not
  // be probed, ignored when the file does not exist. The history file is written at once (in
  // the background, when the style says so).
  std::optional<HistoryFileRecord> addEvent(const QString& filePath, HistoryRecordType type, bool incomplete = false);
  void clearAll();
  // Asks for a reconciliation; returns at once, from any thread. Unforced requests are dropped
  // before start-up finishes and within 30 s of the last run.
  void requestReconcile(bool force);

  std::optional<QString> resolvedFileURL(const HistoryFileRecord& event);
  // The folders the records' files are in, each once (the Trash's aside).
  QStringList recordFolders() const;
  // Whether a record's file is at `path`, as recorded or as last resolved.
  bool holdsRecordAt(const QString& path) const;
  // A rename seen as it happened (the folder's own events pair the two names): the records whose
  // file was at `from` now name `to`, whatever wrote the file before; the next reconciliation
  // takes the file there as theirs.
  void followRename(const QString& from, const QString& to);
  // The file of the record with `id` as it is now, looked up afresh (a rename the last look did
  // not see is followed by the file's identity): what a write about to happen must go to.
  // Renames the folder watch has been told of but not yet read are followed first.
  std::optional<QString> freshFileURL(const QString& id);
  // How the folder watch reads the events waiting for it, at once (main thread); none: no watch.
  void setFolderCatchUp(std::function<void()> catchUp) { m_folderCatchUp = std::move(catchUp); }
  bool isFileAvailable(const HistoryFileRecord& event);
  QList<HistoryFileRecord> availableEvents();  // newest first
  void revealInFinder(const HistoryFileRecord& event);
  std::optional<CaptureHistoryFileTrasherError> moveToTrash(const HistoryFileRecord& event);
  // An error with a path: the file was moved there but its record could not be rewritten.
  CaptureHistoryFileRenamer::Result rename(const HistoryFileRecord& event, const QString& newBaseName);
  std::optional<CaptureHistoryFileRenamerError> updateEntry(const QString& newFilePath, const QString& id,
                                                            HistoryRecordType type, const QDateTime& date);

  // The one date format of the histories' views: medium date, short time, current locale.
  static QString formattedDate(const QDateTime& date);

  // Tests: runs on the reconcile queue before each check (to hold a run while the list changes).
  void setBeforeReconcileHookForTesting(std::function<void()> hook) { m_beforeReconcileHook = std::move(hook); }

  // One record's outcome of a reconciliation, applied by id to the list as it stands then.
  struct ReconcileOutcome {
    HistoryFileRecord checked;                // the record as the run saw it
    std::optional<HistoryFileRecord> result;  // what it becomes; none: dropped
    std::optional<QString> resolvedPath;      // where its file was found; none: unavailable
  };
  struct ReconcileResult {
    QList<ReconcileOutcome> outcomes;
    bool changed = false;
  };
  // The check of one run (any thread; reads and writes nothing of a store).
  static ReconcileResult reconcileEvents(const QList<HistoryFileRecord>& events, const CaptureHistoryAccess& access,
                                         const QString& outputDirectory, const HistoryFileStoreStyle& style);

 signals:
  void eventsChanged();
  void isReconcilingChanged(bool reconciling);

 private:
  // Each record's file as last resolved (none: unavailable), and whether it lies in the Trash.
  struct CachedFile {
    std::optional<QString> path;
    bool inTrash = false;
  };
  const CachedFile& remember(const QString& id, const std::optional<QString>& path);
  // Whether the record's file is `name` in `folder` (clean), as recorded or as last resolved.
  bool isRecordAt(const HistoryFileRecord& event, const QString& folder, const QString& name) const;
  // Where a moved file is looked for beyond its own folder: the output folder and the user's
  // folders (Videos, Pictures, Documents, Desktop, Downloads). Looked up at most once per pass
  // and only when a file has moved.
  using SearchedFolders = std::function<QStringList()>;
  SearchedFolders lazySearchedFolders() const;
  static QStringList searchedFoldersWith(const QString& outputDirectory);
  struct ResolvedFile {
    QString path;
    bool stale = false;
  };
  // A record's file: where it is, or whether it is known to be gone.
  struct Resolution {
    std::optional<QString> path;
    bool knownGone = false;
  };
  static Resolution resolveUncached(const HistoryFileRecord& event, const CaptureHistoryAccess& access,
                                    FolderBookmark::FileResolver& resolver, const SearchedFolders& searchedFolders,
                                    const HistoryFileStoreStyle& style);
  static std::optional<QString> resolveFileURLUncached(const HistoryFileRecord& event, const CaptureHistoryAccess& access,
                                                       FolderBookmark::FileResolver& resolver,
                                                       const SearchedFolders& searchedFolders,
                                                       const HistoryFileStoreStyle& style);
  // `knownGone` (when given) says whether a bookmark that found nothing knows its file is gone.
  static std::optional<ResolvedFile> resolveBookmark(const QByteArray& bookmark, const QString& saveLocation,
                                                     const CaptureHistoryAccess& access,
                                                     FolderBookmark::FileResolver& resolver,
                                                     const SearchedFolders& searchedFolders,
                                                     const HistoryFileStoreStyle& style, bool* knownGone = nullptr);
  static void logSkip(const HistoryFileStoreStyle& style, const QString& reason, const QString& path);
  static qint64 sizeAttribute(const QString& path, bool* ok);
  static QByteArray makeBookmark(const QString& filePath, const CaptureHistoryAccess& access, bool* ok);

  const CachedFile& cachedFileIn(const HistoryFileRecord& event, std::unique_ptr<FolderBookmark::FileResolver>& resolver,
                                 const SearchedFolders& searchedFolders);
  std::unique_ptr<FolderBookmark::FileResolver> makeResolver() const;

  void loadEvents();
  void saveEvents();
  void clearCaches();
  void setReconciling(bool reconciling);
  void handleReconcileRequest(bool force);
  void startReconcile();
  void applyReconcileResult(const ReconcileResult& result);

  HistoryFileStoreStyle m_style;
  QString m_storePath;
  CaptureHistoryAccess m_access;
  Scheduler& m_scheduler;
  QList<HistoryFileRecord> m_events;
  bool m_isReconciling = false;
  std::unique_ptr<SerialQueue> m_reconcileQueue;
  bool m_reconcileInFlight = false;
  bool m_reconcileAgainWhenDone = false;
  std::optional<qint64> m_lastReconcileFinishedMs;  // on the scheduler's monotonic clock
  bool m_pendingInitialReconcile = false;
  QHash<QString, CachedFile> m_fileCache;
  std::unique_ptr<HistoryFileWriter> m_writer;
  std::optional<int> m_damagedKeptRecords;  // set when the file was damaged at load
  bool m_damageNoticeTaken = false;
  std::function<void()> m_beforeReconcileHook;
  std::function<void()> m_folderCatchUp;
};
