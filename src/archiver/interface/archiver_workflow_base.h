#pragma once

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
class Scheduler;
class UserDefaults;

// What the create and the extract workflow share: one half of the pane's view state, the
// operation numbering, the start of an operation (the sibling test, a new generation, the
// operating state), progress relayed from the engine, the success message and its return to the
// empty drop zone after 2 seconds, and the collaborators both sides take.
//
// Operations are numbered: starting or cancelling one raises the generation, and every late
// progress report, result or failure of an older one is dropped. Interface thread only; the
// engine's progress and completions arrive there through its scheduler.
class ArchiverWorkflowBase : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSuccessResetMs = 2000;

  struct Collaborators {
    ArchiverCoordinator* coordinator = nullptr;            // required
    ArchiverDestinationStore* destinationStore = nullptr;  // required
    UserDefaults* defaults = nullptr;          // null: the standard user defaults
    Scheduler* scheduler = nullptr;            // the success reset's timer; null: Scheduler::main()
    ArchiveHistoryManager* history = nullptr;  // null: the shared archive history
    // Shows the result; null: CaptureSaveCompletionFeedback::revealSavedFiles.
    std::function<void(const QList<QUrl>&)> reveal;
    // null: playArchiverCompletionSound with the same user defaults.
    std::function<void()> playCompletionSound;
    // A desktop notice (title, message, whether it tells of a failure); null: NotificationHelper.
    std::function<void(const QString&, const QString&, bool)> postNotice;
  };

  ~ArchiverWorkflowBase() override;

  // Installed by the archiver store: whether the other side is operating (this side then starts
  // nothing), and how failures are shown (default: presentArchiverFailure).
  void setSiblingOperatingQuery(std::function<bool()> query) { m_isSiblingOperating = std::move(query); }
  void setErrorPresenter(std::function<void(const QString&)> presenter) { m_presentError = std::move(presenter); }
  // How a warning that comes with a success is shown (default: presentArchiverWarning).
  void setWarningPresenter(std::function<void(const QString&)> presenter) { m_presentWarning = std::move(presenter); }
  // Installed by the archiver store for the view that shows it: whether a window shows this pane
  // now. None installed (no window ever showed it): it counts as shown.
  void setPresentedQuery(std::function<bool()> query) { m_isPresented = std::move(query); }

  const ArchiverDropViewState& viewState() const { return m_viewState; }
  // The store sets dragOver and idle (drag highlight, ambiguous drop, leaving the compose).
  void setViewState(const ArchiverDropViewState& state);
  quint64 operationGeneration() const { return m_operationGeneration; }
  bool hasActiveOperation() const { return m_activeOperation.has_value(); }
  bool hasPendingSuccessReset() const { return m_successResetPending; }

  // False while nothing runs and in the finalizing stage: the result is written by then, and what
  // follows it (a test, a move to the Trash) finishes what it began.
  bool canCancel() const;
  // Cancels this side's operation (never the other side's: the coordinator is shared).
  void cancel();

  // At a quit, before the event loop ends: an operation under way that no window shows is
  // stopped as a cancel stops it, and once it has ended (its working files taken away) one
  // desktop notice says that it stopped, and why. True when this side stopped one.
  bool stopUnseenForQuit();
  // Stopped by a quit and not ended yet: the quit waits (bounded) for its end and its notice.
  bool isStoppingForQuit() const { return m_stoppingForQuit && m_activeOperation.has_value(); }

 signals:
  void viewStateChanged();
  void operationGenerationChanged();

 protected:
  ArchiverWorkflowBase(const Collaborators& collaborators, QObject* parent);

  // The first progress value an operation shows before the engine reports.
  static ArchiverProgress firstProgress(ArchiveOperation operation, const QString& status);
  // Starts an operation unless the sibling runs: cancels a pending reset, raises the generation,
  // shows `first` and runs `work` with the new generation.
  void beginOperation(const ArchiverProgress& first, const std::function<void(quint64)>& work);
  void endActiveOperation(quint64 generation);
  bool isCurrent(quint64 generation) const { return generation == m_operationGeneration; }
  // Engine progress: one queued task per value, so a report never runs inside the engine's call.
  void relayProgress(const ArchiverProgress& progress, quint64 generation);
  void applyProgress(const ArchiverProgress& progress, quint64 generation);
  // A failed operation: cancellation restores the compose, anything else is shown and the pane
  // goes back to idle.
  void failOperation(const QString& description, bool cancelled);
  // The end of a run the engine reports cancelled: told by its notice when a quit stopped it,
  // then the compose is restored.
  void endCancelled();
  // What the notice says when a quit stops the operation under way: set as each one (or each
  // archive of a batch) starts.
  void describeStopForQuit(const QString& title, const QString& message);
  // What a cancelled run still has to tell (an interrupted batch's earlier archives), taken once:
  // a quit's notice carries it; otherwise the pane shows it.
  virtual QStringList takeCancelNotes() { return {}; }
  void presentError(const QString& message) const;
  void presentWarning(const QString& message) const;
  // An operation that ends while no window shows the pane (closed, minimised, another mode
  // shown) tells where its result went, or why it stopped, in one desktop notice: true when it
  // did, and the pane's own alerts are then left out.
  bool noticeIfUnseen(const QString& title, const QString& message, bool failure = false) const;
  bool isPresented() const { return !m_isPresented || m_isPresented(); }
  void startSuccess(const QString& message);
  void cancelSuccessReset();
  // Where this side's destination selection points, else the desktop folder, else home.
  QString resolvedDestination(const QString& destinationID) const;
  // What the view shows after a cancel.
  virtual void restoreAfterCancel() = 0;

  ArchiverCoordinator& m_coordinator;
  ArchiverDestinationStore& m_destinationStore;
  UserDefaults& m_defaults;
  Scheduler& m_scheduler;
  ArchiveHistoryManager& m_history;
  std::function<void(const QList<QUrl>&)> m_reveal;
  std::function<void()> m_playCompletionSound;

 private:
  void bumpGeneration();

  std::function<bool()> m_isSiblingOperating;
  std::function<void(const QString&)> m_presentError;
  std::function<void(const QString&)> m_presentWarning;
  std::function<bool()> m_isPresented;
  std::function<void(const QString&, const QString&, bool)> m_postNotice;
  QString m_stopTitle;
  QString m_stopMessage;
  bool m_stoppingForQuit = false;
  ArchiverDropViewState m_viewState;
  quint64 m_operationGeneration = 0;
  std::optional<quint64> m_activeOperation;  // the generation of the running operation
  quint64 m_successResetToken = 0;           // raised to call off a pending reset
  bool m_successResetPending = false;
};
