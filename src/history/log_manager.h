#pragma once

#include "history/capture_history_access.h"
#include "history/capture_history_file_renamer.h"
#include "history/capture_history_file_trasher.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;
class SerialQueue;
namespace FolderBookmark {
class FileResolver;
}

// The capture history: one record per saved screenshot or recording, kept in "activity.json" in
// the "QuilloraLogs" folder of the data folder and rewritten atomically on every change. Records
// are resolved to their files through the recording output folder access, so a private folder is
// never probed without its access; a reconciliation on a background queue keeps the records in
// step with renames, moves and deletions made outside the application. Main thread, except where
// a function says otherwise.
class LogManager : public QObject {
  Q_OBJECT
 public:
  enum class EventType { screenshot, recording };

  struct LogEvent {
    QString id;  // upper-case UUID, kept by every rewrite
    EventType type = EventType::screenshot;
    QString fileName;      // the file's last path component
    QString saveLocation;  // the folder that holds the file
    QDateTime date;        // when the record was added; kept by every rewrite
    qint64 fileSize = 0;
    QByteArray bookmarkData;  // a reference to the file; empty when none could be made

    QString filePath() const;
    bool operator==(const LogEvent& other) const = default;
  };

  // The shared store over the standard file, created on first use.
  static LogManager& shared();
  static QString defaultStorePath();
  // Loads the store at `storePath` with the standard folder access and the main scheduler.
  explicit LogManager(const QString& storePath, QObject* parent = nullptr);
  LogManager(const QString& storePath, CaptureHistoryAccess access, Scheduler& scheduler, QObject* parent = nullptr);
  ~LogManager() override;

  const QList<LogEvent>& events() const { return m_events; }
  bool isReconcilingCaptureHistory() const { return m_isReconciling; }
  QString logFileURL() const { return m_storePath; }
  QString storePath() const { return m_storePath; }

  // Start-up, once the output folder access is prepared: the first (forced) reconciliation.
  void finishInitializationAfterOutputAccess();
  // Records a file just saved: refused (with a skip line) for a path that may not be probed,
  // ignored when the file does not exist. The history file is written at once.
  void addEvent(const QString& filePath, EventType type);
  void clearAll();
  // Asks for a reconciliation; returns at once, from any thread. Unforced requests are dropped
  // before start-up finishes and within 30 s of the last run.
  void requestReconcile(bool force);

  std::optional<QString> resolvedFileURL(const LogEvent& event);
  bool isFileAvailable(const LogEvent& event);
  QList<LogEvent> availableEvents();  // newest first
  QStringList availableRecordings();
  QStringList availableScreenshots();
  void revealInFinder(const LogEvent& event);
  std::optional<CaptureHistoryFileTrasherError> moveToTrash(const LogEvent& event);
  CaptureHistoryFileRenamer::Result rename(const LogEvent& event, const QString& newBaseName);
  std::optional<CaptureHistoryFileRenamerError> updateEntry(const QString& newFilePath, const QString& id,
                                                            EventType type, const QDateTime& date);

  // The one date format of the history's views: medium date, short time, current locale.
  static QString formattedDate(const QDateTime& date);
  static QString typeName(EventType type);

  // Tests: runs on the reconcile queue before each check (to hold a run while the list changes).
  void setBeforeReconcileHookForTesting(std::function<void()> hook) { m_beforeReconcileHook = std::move(hook); }

  // One record's outcome of a reconciliation, applied by id to the list as it stands then.
  struct ReconcileOutcome {
    LogEvent checked;                // the record as the run saw it
    std::optional<LogEvent> result;  // what it becomes; none: dropped
  };
  struct ReconcileResult {
    QList<ReconcileOutcome> outcomes;
    bool changed = false;
  };
  // The check of one run (any thread; reads and writes nothing of a store).
  static ReconcileResult reconcileEvents(const QList<LogEvent>& events, const CaptureHistoryAccess& access,
                                         const QString& outputDirectory);

 signals:
  void eventsChanged();
  void isReconcilingCaptureHistoryChanged(bool reconciling);

 private:
  // The output folder, looked up at most once per pass and only when a file has moved.
  using OutputDirectory = std::function<QString()>;
  OutputDirectory lazyOutputDirectory() const;
  struct ResolvedFile {
    QString path;
    bool stale = false;
  };
  static std::optional<QString> resolveFileURLUncached(const LogEvent& event, const CaptureHistoryAccess& access,
                                                       FolderBookmark::FileResolver& resolver,
                                                       const OutputDirectory& outputDirectory);
  static std::optional<ResolvedFile> resolveBookmark(const QByteArray& bookmark, const QString& saveLocation,
                                                     const CaptureHistoryAccess& access,
                                                     FolderBookmark::FileResolver& resolver,
                                                     const OutputDirectory& outputDirectory);
  // A record that resolves to nothing is dropped only when its folder can be read and listed:
  // records under a missing, unreadable or private folder wait, unavailable, until it is back.
  static bool mayDropUnresolved(const LogEvent& event, const CaptureHistoryAccess& access);
  static void logSkip(const QString& reason, const QString& path);
  static qint64 sizeAttribute(const QString& path, bool* ok);
  static QByteArray makeBookmark(const QString& filePath, const CaptureHistoryAccess& access, bool* ok);

  std::optional<QString> resolvedFileURLIn(const LogEvent& event, FolderBookmark::FileResolver& resolver,
                                           const OutputDirectory& outputDirectory);
  bool isFileAvailableIn(const LogEvent& event, FolderBookmark::FileResolver& resolver, const OutputDirectory& outputDirectory);
  std::unique_ptr<FolderBookmark::FileResolver> makeResolver() const;

  void loadEvents();
  void saveEvents();
  bool setDamagedFileAside(QString* error);
  void removeUnresolvableEntries();
  void clearCaches();
  void setReconciling(bool reconciling);
  void handleReconcileRequest(bool force);
  void startReconcile();
  void applyReconcileResult(const ReconcileResult& result);

  QString m_storePath;
  CaptureHistoryAccess m_access;
  Scheduler& m_scheduler;
  QList<LogEvent> m_events;
  bool m_isReconciling = false;
  std::unique_ptr<SerialQueue> m_reconcileQueue;
  bool m_reconcileInFlight = false;
  bool m_reconcileAgainWhenDone = false;
  std::optional<qint64> m_lastReconcileFinishedMs;  // on the scheduler's monotonic clock
  bool m_pendingInitialReconcile = false;
  QHash<QString, QString> m_resolvedURLCache;
  QSet<QString> m_resolvedURLMissCache;
  // The history file as it was read, when part of it could not be decoded: set aside before
  // the first save replaces it. `m_damagedUnreadable`: it could not be read at all.
  std::optional<QByteArray> m_damagedOriginal;
  bool m_damagedUnreadable = false;
  std::function<void()> m_beforeReconcileHook;
};
