#pragma once

#include "archiver/engine/archiver_jobs.h"
#include "archiver/engine/archiver_operation_error.h"
#include "archiver/engine/archiver_progress.h"
#include "archiver/interface/archiver_options.h"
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
class CreateSession;
class Scheduler;
class UserDefaults;

// Drives the archiver's create mode: a compose begun with dropped or chosen items, its options
// and review steps, the job built from the session and the remembered options, the run on the
// archive engine with live progress and cancellation, and what follows a success (the options
// remembered, the completion sound, the reveal, the history record, the success message and its
// return to the empty drop zone after 2 seconds).
//
// Operations are numbered: starting or cancelling one raises the generation, and every late
// progress report, result or failure of an older one is dropped. Interface thread only; the
// engine's progress and completions arrive there through its scheduler.
class ArchiverCreateWorkflow : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSuccessResetMs = 2000;
  static inline const QString kSuccessMessage = QStringLiteral("Archive created successfully.");

  struct Collaborators {
    ArchiverCoordinator* coordinator = nullptr;          // required
    ArchiverDestinationStore* destinationStore = nullptr;  // required
    UserDefaults* defaults = nullptr;      // null: the standard user defaults
    Scheduler* scheduler = nullptr;        // the success reset's timer; null: Scheduler::main()
    ArchiveHistoryManager* history = nullptr;  // null: the shared archive history
    // Shows the new archive; null: CaptureSaveCompletionFeedback::revealSavedFiles.
    std::function<void(const QList<QUrl>&)> reveal;
    // null: playArchiverCompletionSound with the same user defaults.
    std::function<void()> playCompletionSound;
  };

  ArchiverCreateWorkflow(CreateSession& session, Collaborators collaborators, QObject* parent = nullptr);
  ~ArchiverCreateWorkflow() override;

  // Installed by the archiver store: whether the extract side is operating (a create then starts
  // nothing), and how failures are shown (default: presentArchiverFailure).
  void setSiblingOperatingQuery(std::function<bool()> query) { m_isSiblingOperating = std::move(query); }
  void setErrorPresenter(std::function<void(const QString&)> presenter) { m_presentError = std::move(presenter); }

  CreateSession& session() const { return m_session; }
  const ArchiverDropViewState& viewState() const { return m_viewState; }
  // The store sets dragOver and idle (drag highlight, ambiguous drop, leaving the compose).
  void setViewState(const ArchiverDropViewState& state);
  quint64 operationGeneration() const { return m_operationGeneration; }
  bool hasActiveOperation() const { return m_activeOperation.has_value(); }
  bool hasPendingSuccessReset() const { return m_successResetPending; }

  // Empties the items and passwords, stages the paths, names the archive by the naming mode and
  // shows the options step. An empty list does nothing.
  void beginCompose(const QStringList& urls, ArchiverNamingMode namingMode);
  // Stages more paths; shows the options step unless a create compose is shown already.
  void addItems(const QStringList& urls);

  bool canAdvance() const;
  void advance();
  void goBack();
  void startCreate();
  // False while nothing runs and in the finalizing stage: the archive is written by then, and
  // the test or the move to the Trash finishes what it began.
  bool canCancel() const;
  void cancel();

  // The archive's extension for a format and level: "zip", "7z", "tar", or "tar.gz".
  static QString archiveExtension(ArchiveFormat format, ArchiveCompressionLevel level);

 signals:
  void viewStateChanged();
  void operationGenerationChanged();

 private:
  bool isComposeReady() const;
  void beginOperation(const ArchiverProgress& firstProgress, const std::function<void(quint64)>& work);
  void runCreate(quint64 generation);
  ArchiverCreateJob buildJob(const QString& archivePath) const;
  QString destinationFolder() const;
  void relayProgress(const ArchiverProgress& progress, quint64 generation);
  void applyProgress(const ArchiverProgress& progress, quint64 generation);
  void finishCreate(const ArchiverOutcome<QString>& outcome, quint64 generation, const ArchiverCreateJob& job);
  void completeSuccess(const QString& resultPath, qint64 byteCount, quint64 generation, const QStringList& sources);
  void restoreAfterCancel();
  void startSuccessReset();
  void cancelSuccessReset();
  void bumpGeneration();

  CreateSession& m_session;
  ArchiverCoordinator& m_coordinator;
  ArchiverDestinationStore& m_destinationStore;
  UserDefaults& m_defaults;
  Scheduler& m_scheduler;
  ArchiveHistoryManager& m_history;
  std::function<void(const QList<QUrl>&)> m_reveal;
  std::function<void()> m_playCompletionSound;
  std::function<bool()> m_isSiblingOperating;
  std::function<void(const QString&)> m_presentError;

  ArchiverDropViewState m_viewState;
  quint64 m_operationGeneration = 0;
  std::optional<quint64> m_activeOperation;  // the generation of the running create
  quint64 m_successResetToken = 0;           // raised to call off a pending reset
  bool m_successResetPending = false;
};
