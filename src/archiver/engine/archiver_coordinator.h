#pragma once

#include "archiver/engine/archiver_jobs.h"
#include "archiver/engine/archiver_list_probe_token.h"
#include "archiver/engine/archiver_operation_error.h"
#include "archiver/engine/archiver_progress.h"
#include "archiver/engine/archiver_progress_pipeline.h"
#include "archiver/engine/archiver_split_file_support.h"
#include "archiver/engine/archiver_supported_archive.h"
#include "archiver/engine/archiver_tool_table.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QThreadPool;
class Scheduler;
class SevenZipLocator;

// The archiver engine's front object: every archive operation of the archiver window goes
// through it. Each operation runs on the coordinator's worker threads, chooses the tool for the
// job, turns the tool's output into progress and completes exactly once, on the interface thread
// (through the scheduler), after its last progress report. One operation at a time is registered
// for cancel(): a newer one replaces the registration.
class ArchiverCoordinator {
 public:
  using ProgressHandler = std::function<void(const ArchiverProgress&)>;
  template <class T>
  using Completion = std::function<void(const ArchiverOutcome<T>&)>;
  // A finished extraction: everything the listing named is in place, perhaps with a warning the
  // user should read (a tool that renamed entries to keep them inside the destination).
  struct Done {
    QString warningMessage;  // empty: none
    bool operator==(const Done&) const = default;
  };

  struct Collaborators {
    SevenZipLocator* locator = nullptr;  // null: SevenZipLocator::shared()
    Scheduler* scheduler = nullptr;      // null: Scheduler::main()
    ArchiverToolTable tools = ArchiverToolTable::system();
    // Moves one item to the Trash; null: the desktop Trash.
    std::function<bool(const QString& path, QString* error)> moveToTrash;
  };

  static ArchiverCoordinator& shared();
  ArchiverCoordinator();
  explicit ArchiverCoordinator(Collaborators collaborators);
  ~ArchiverCoordinator();  // cancels what runs and waits for it
  ArchiverCoordinator(const ArchiverCoordinator&) = delete;
  ArchiverCoordinator& operator=(const ArchiverCoordinator&) = delete;

  // Completes with where the archive is: its path (a free name when the chosen one was taken
  // meanwhile), or for a split archive the folder holding its volumes.
  void createArchive(ArchiverCreateJob job, ProgressHandler onProgress, Completion<QString> completion);
  void extractArchive(ArchiverExtractJob job, ProgressHandler onProgress, Completion<Done> completion);
  // Not registered: cancel() does not reach it, and it reports no progress.
  void inspectArchive(QString archivePath, std::optional<QString> password, Completion<ArchiverArchiveInfo> completion);
  // Completes with the joined file's path (a free name beside the chosen one when that is taken).
  void combineSplitFiles(ArchiverSplitFileSupport::SplitFileSet set, QString outputPath, ProgressHandler onProgress,
                         Completion<QString> completion);
  // Stops the registered operation: raises its flag and ends its tool. Any thread, returns at once.
  void cancel();
  // At quit: cancels and waits (at most `timeoutMs`) for the running work to end and clean up, so
  // no tool outlives the application and no partial archive is left behind.
  bool shutDown(int timeoutMs);

  // An operation's registration made when it is asked for, before its worker starts, so that a
  // cancel() in between still reaches it: the operation then ends as cancelled before it begins.
  struct Claim {
    std::shared_ptr<ArchiverListProbeToken> token;
    std::shared_ptr<ArchiverUserCancelFlag> flag;
  };
  Claim claimOperation();

  // The same operations on the calling thread (a worker thread, or the command-line tool's).
  // Progress still reaches its handler through the scheduler. The asynchronous calls pass the
  // claim they made; without one the operation registers itself when it begins.
  ArchiverOutcome<QString> runCreateArchive(const ArchiverCreateJob& job, const ProgressHandler& onProgress,
                                            const Claim& claim = {});
  ArchiverOutcome<Done> runExtractArchive(const ArchiverExtractJob& job, const ProgressHandler& onProgress,
                                          const Claim& claim = {});
  ArchiverOutcome<ArchiverArchiveInfo> runInspectArchive(const QString& archivePath, const std::optional<QString>& password);
  ArchiverOutcome<QString> runCombineSplitFiles(const ArchiverSplitFileSupport::SplitFileSet& set,
                                                const QString& outputPath, const ProgressHandler& onProgress,
                                                const Claim& claim = {});

  void registerActiveOperation(std::shared_ptr<ArchiverListProbeToken> token,
                               std::shared_ptr<ArchiverUserCancelFlag> flag,
                               std::shared_ptr<ArchiverProgressPipeline> pipeline);
  // Empties the registration when it still belongs to `token` (a newer operation keeps its own).
  void clearActiveOperation(const std::shared_ptr<ArchiverListProbeToken>& token);
  // The PID of the registered operation's running tool, 0 when none (tests and diagnostics).
  qint64 activeToolPid() const;

 private:
  // The last complete tar listing the inspection made, for the extraction that follows it to
  // size the archive without reading it again.
  struct ReusableListing {
    QString path;
    qint64 bytes = -1;
    qint64 modifiedMs = 0;
    QList<ArchiveMemberPreview> members;
  };
  void keepListing(const QString& path, const QList<ArchiveMemberPreview>& members);
  std::optional<QList<ArchiveMemberPreview>> keptListing(const QString& path) const;

  // A running operation's registration: every way out of its scope clears it, unless a newer
  // operation holds the registration by then.
  class Registration {
   public:
    Registration(ArchiverCoordinator* coordinator, const Claim& claim);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    const std::shared_ptr<ArchiverListProbeToken> token;
    const std::shared_ptr<ArchiverUserCancelFlag> flag;

   private:
    ArchiverCoordinator* m_coordinator;
  };
  Registration beginOperation(const Claim& claim) { return Registration(this, claim); }
  std::optional<ArchiverOperationError> testArchive(const QString& archivePath, const QString& namedAs,
                                                    ArchiveFormat format, const std::optional<QString>& password);
  std::optional<ArchiverOperationError> moveItemsToTrash(const QStringList& items);
  std::shared_ptr<ArchiverProgressPipeline> makePipeline(ArchiveOperation operation, qint64 total,
                                                         const ProgressHandler& onProgress);
  template <class T>
  void runOnWorker(std::function<ArchiverOutcome<T>()> work, Completion<T> completion);

  SevenZipLocator& m_locator;
  Scheduler& m_scheduler;
  const ArchiverToolTable m_tools;
  std::function<bool(const QString&, QString*)> m_moveToTrash;
  std::unique_ptr<QThreadPool> m_pool;

  mutable QMutex m_stateLock;
  std::shared_ptr<ArchiverListProbeToken> m_activeToken;
  std::shared_ptr<ArchiverUserCancelFlag> m_cancelFlag;
  std::shared_ptr<ArchiverProgressPipeline> m_progressPipeline;
  std::optional<ReusableListing> m_keptListing;
};

// Whether a tar archive goes to the system tar rather than 7-Zip: plain and gzip tars always, the
// other compressed tars when 7-Zip is installed (without it they are left to 7-Zip's absence).
bool archiverUsesTarTool(std::optional<ArchiverSupportedArchive::Kind> kind, bool sevenZipFound);

// Joins the parts in order into a new file beside `outputPath` (never over an existing file: the
// joined file takes the first free name), copying 4 MiB at a time and asking the cancellation
// query between pieces; `onFraction` gets written / total × 0.95 after each piece. A failed or
// cancelled join leaves nothing behind. Gives the joined file's path.
ArchiverOutcome<QString> archiverCombineParts(const QStringList& partPaths, const QString& outputPath, qint64 totalBytes,
                                              const std::function<bool()>& isCancelled,
                                              const std::function<void(double)>& onFraction);
