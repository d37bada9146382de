#pragma once

#include "archiver/engine/archiver_jobs.h"
#include "archiver/engine/archiver_operation_error.h"
#include "archiver/engine/archiver_progress.h"
#include "archiver/interface/archiver_view_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class ArchiveHistoryManager;
class ArchiverCoordinator;
class ArchiverDestinationStore;
class ExtractSession;
class Scheduler;
class UserDefaults;

// Drives the archiver's extract mode: opening one archive and inspecting it, the password retry,
// the options and review steps, extracting it wholly or by members, extracting several archives
// in one operation, joining the parts of a split archive, progress, cancellation, and what follows
// a success (the optional move to the Trash, the sound, the reveal, the history record, the
// success message and its return to the empty drop zone after 2 seconds).
//
// Operations are numbered as on the create side: starting or cancelling one raises the
// generation, and everything an older one delivers later is dropped. Interface thread only.
class ArchiverExtractWorkflow : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSuccessResetMs = 2000;
  static inline const QString kIncorrectPassword = QStringLiteral("Incorrect password.");
  static inline const QString kExtractionComplete = QStringLiteral("Extraction complete.");
  static inline const QString kCombinedMessage = QStringLiteral("Split files combined successfully.");

  struct Collaborators {
    ArchiverCoordinator* coordinator = nullptr;            // required
    ArchiverDestinationStore* destinationStore = nullptr;  // required
    UserDefaults* defaults = nullptr;          // null: the standard user defaults
    Scheduler* scheduler = nullptr;            // the success reset's timer; null: Scheduler::main()
    ArchiveHistoryManager* history = nullptr;  // null: the shared archive history
    // null: CaptureSaveCompletionFeedback::revealSavedFiles.
    std::function<void(const QList<QUrl>&)> reveal;
    // null: playArchiverCompletionSound with the same user defaults.
    std::function<void()> playCompletionSound;
    // Moves an extracted archive to the Trash; null: the desktop Trash.
    std::function<bool(const QString&)> moveToTrash;
  };

  ArchiverExtractWorkflow(ExtractSession& session, Collaborators collaborators, QObject* parent = nullptr);
  ~ArchiverExtractWorkflow() override;

  // Installed by the archiver store: whether the create side is operating, and how failures show.
  void setSiblingOperatingQuery(std::function<bool()> query) { m_isSiblingOperating = std::move(query); }
  void setErrorPresenter(std::function<void(const QString&)> presenter) { m_presentError = std::move(presenter); }

  ExtractSession& session() const { return m_session; }
  const ArchiverDropViewState& viewState() const { return m_viewState; }
  void setViewState(const ArchiverDropViewState& state);
  quint64 operationGeneration() const { return m_operationGeneration; }
  bool hasActiveOperation() const { return m_activeOperation.has_value(); }
  bool hasPendingSuccessReset() const { return m_successResetPending; }

  // Resets the session, loads the archive, shows the options step and inspects it.
  void loadArchive(const QString& archiveURL);
  // Lists the session's archive with the typed password; the result (or the password outcome)
  // lands in the session when the engine answers.
  void inspect();

  bool canAdvance() const;
  void advance();
  void goBack();
  void startExtraction();
  // Several archives, one after the other, into the extract destination. Empty: nothing.
  void extractArchives(const QStringList& archiveURLs);
  // Joins the parts (in part order) into `outputURL`.
  void combineSplitFiles(const QStringList& partURLs, const QString& outputBaseName, const QString& outputURL);
  void cancel();

  // The extract destination, else the desktop folder, else home.
  QString destinationFolder() const;

 signals:
  void viewStateChanged();
  void operationGenerationChanged();
  void inspectionFinished();

 private:
  static ArchiverProgress firstProgress(const QString& status);
  void beginOperation(const ArchiverProgress& first, const std::function<void(quint64)>& work);
  void runExtraction(quint64 generation);
  void finishExtraction(const ArchiverOutcome<std::monostate>& outcome, quint64 generation, const QString& archive,
                        const QString& destination);
  void runBatchStep(QStringList archives, int index, QStringList failures, QString destination, quint64 generation);
  void finishBatch(int count, const QStringList& failures, const QString& destination, quint64 generation);
  void relayBatchProgress(const ArchiverProgress& progress, int index, int count, const QString& archive,
                          quint64 generation);
  void runCombine(const QStringList& partURLs, const QString& outputBaseName, const QString& outputURL,
                  quint64 generation);
  void trashIfAsked(const QString& archive);
  void recordExtraction(const QString& archive, const QString& destination);
  ArchiverExtractJob makeJob(const QString& archive, const QString& destination) const;
  void relayProgress(const ArchiverProgress& progress, quint64 generation);
  void applyProgress(const ArchiverProgress& progress, quint64 generation);
  void endActiveOperation(quint64 generation);
  void restoreAfterCancel();
  void startSuccess(const QString& message);
  void cancelSuccessReset();
  void bumpGeneration();

  ExtractSession& m_session;
  ArchiverCoordinator& m_coordinator;
  ArchiverDestinationStore& m_destinationStore;
  UserDefaults& m_defaults;
  Scheduler& m_scheduler;
  ArchiveHistoryManager& m_history;
  std::function<void(const QList<QUrl>&)> m_reveal;
  std::function<void()> m_playCompletionSound;
  std::function<bool(const QString&)> m_moveToTrash;
  std::function<bool()> m_isSiblingOperating;
  std::function<void(const QString&)> m_presentError;

  ArchiverDropViewState m_viewState;
  quint64 m_operationGeneration = 0;
  quint64 m_inspectionToken = 0;
  std::optional<quint64> m_activeOperation;
  quint64 m_successResetToken = 0;
  bool m_successResetPending = false;
};
