#include "archiver/interface/archiver_workflow_base.h"

#include "notifications/capture_save_completion_feedback.h"
#include "notifications/notification_helper.h"
#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/archive_history_manager.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_shared_helpers.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QDateTime>
#include <QMetaObject>

ArchiverWorkflowBase::ArchiverWorkflowBase(const Collaborators& collaborators, QObject* parent)
    : QObject(parent),
      m_coordinator(*collaborators.coordinator),
      m_destinationStore(*collaborators.destinationStore),
      m_defaults(collaborators.defaults ? *collaborators.defaults : UserDefaults::standard()),
      m_scheduler(collaborators.scheduler ? *collaborators.scheduler : Scheduler::main()),
      m_history(collaborators.history ? *collaborators.history : ArchiveHistoryManager::shared()),
      m_reveal(collaborators.reveal),
      m_playCompletionSound(collaborators.playCompletionSound),
      m_isSiblingOperating([] { return false; }),
      m_presentError([](const QString& message) { presentArchiverFailure(message); }),
      m_presentWarning([](const QString& message) { presentArchiverWarning(message); }),
      m_postNotice(collaborators.postNotice) {
  if (!m_reveal) m_reveal = [](const QList<QUrl>& urls) { CaptureSaveCompletionFeedback::revealSavedFiles(urls); };
  if (!m_playCompletionSound) m_playCompletionSound = [this] { playArchiverCompletionSound(m_defaults); };
  if (!m_postNotice)
    m_postNotice = [](const QString& title, const QString& message, bool failure) {
      NotificationHelper::shared().showNotification(title, message, failure);
    };
}

ArchiverWorkflowBase::~ArchiverWorkflowBase() = default;

void ArchiverWorkflowBase::setViewState(const ArchiverDropViewState& state) {
  if (state == m_viewState) return;
  m_viewState = state;
  emit viewStateChanged();
}

void ArchiverWorkflowBase::bumpGeneration() {
  ++m_operationGeneration;
  emit operationGenerationChanged();
}

ArchiverProgress ArchiverWorkflowBase::firstProgress(ArchiveOperation operation, const QString& status) {
  ArchiverProgress first;
  first.operation = operation;
  first.stage = ArchiverProgress::Stage::processing;
  first.fraction = 0;
  first.bytesProcessed = 0;
  first.totalBytes = 1;
  first.startedAt = QDateTime::currentDateTime();
  first.statusMessage = status;
  return first;
}

void ArchiverWorkflowBase::beginOperation(const ArchiverProgress& first, const std::function<void(quint64)>& work) {
  // The other side runs: the request is dropped silently and the compose stays.
  if (m_isSiblingOperating && m_isSiblingOperating()) return;
  cancelSuccessReset();
  m_activeOperation.reset();
  m_stoppingForQuit = false;
  m_stopTitle.clear();
  m_stopMessage.clear();
  bumpGeneration();
  const quint64 generation = m_operationGeneration;
  setViewState(ArchiverDropViewState::operating(first));
  m_activeOperation = generation;
  work(generation);
}

void ArchiverWorkflowBase::endActiveOperation(quint64 generation) {
  if (m_activeOperation == generation) m_activeOperation.reset();
}

void ArchiverWorkflowBase::relayProgress(const ArchiverProgress& progress, quint64 generation) {
  QMetaObject::invokeMethod(this, [this, progress, generation] { applyProgress(progress, generation); },
                            Qt::QueuedConnection);
}

void ArchiverWorkflowBase::applyProgress(const ArchiverProgress& progress, quint64 generation) {
  if (generation != m_operationGeneration || !m_viewState.isOperating()) return;
  setViewState(ArchiverDropViewState::operating(progress));
}

void ArchiverWorkflowBase::failOperation(const QString& description, bool cancelled) {
  if (cancelled) {
    endCancelled();
    return;
  }
  if (!noticeIfUnseen(QStringLiteral("Archive Operation Failed"), description, true)) presentError(description);
  setViewState(ArchiverDropViewState::idle());
}

void ArchiverWorkflowBase::endCancelled() {
  if (m_stoppingForQuit) {
    m_stoppingForQuit = false;
    const QStringList told = QStringList{m_stopMessage} + takeCancelNotes();
    m_postNotice(m_stopTitle, told.join(QLatin1Char('\n')), true);
  }
  restoreAfterCancel();
}

void ArchiverWorkflowBase::describeStopForQuit(const QString& title, const QString& message) {
  m_stopTitle = title;
  m_stopMessage = message;
}

bool ArchiverWorkflowBase::stopUnseenForQuit() {
  // Shown, it ends as any quit ends it; in its closing steps it finishes what it began and says
  // so itself.
  if (!m_activeOperation || !m_viewState.isOperating() || isPresented() || !canCancel() || m_stopTitle.isEmpty())
    return false;
  // Unlike a cancel, the run keeps its generation: its end (cancelled, or done after all when
  // the quit came as it placed the last entry) is what the notice tells.
  m_stoppingForQuit = true;
  m_coordinator.cancel();
  return true;
}

bool ArchiverWorkflowBase::noticeIfUnseen(const QString& title, const QString& message, bool failure) const {
  if (isPresented()) return false;
  m_postNotice(title, message, failure);
  return true;
}

void ArchiverWorkflowBase::presentError(const QString& message) const {
  if (m_presentError) m_presentError(message);
}

void ArchiverWorkflowBase::presentWarning(const QString& message) const {
  if (m_presentWarning) m_presentWarning(message);
}

bool ArchiverWorkflowBase::canCancel() const {
  const ArchiverProgress* progress = m_viewState.progress();
  return progress && progress->stage != ArchiverProgress::Stage::finalizing;
}

void ArchiverWorkflowBase::cancel() {
  // The coordinator is shared with the other side: never cancel what this side did not start.
  // Once the result is written the closing steps run to their end: a cancel now would show the
  // compose again with the sources already in the Trash and no history record.
  if (!canCancel()) return;
  m_stoppingForQuit = false;
  bumpGeneration();
  m_coordinator.cancel();
  m_activeOperation.reset();
  restoreAfterCancel();
}

void ArchiverWorkflowBase::startSuccess(const QString& message) {
  setViewState(ArchiverDropViewState::success(message));
  const quint64 token = ++m_successResetToken;
  m_successResetPending = true;
  m_scheduler.after(
      kSuccessResetMs,
      [this, token] {
        if (token != m_successResetToken) return;
        m_successResetPending = false;
        if (m_viewState.isSuccess()) setViewState(ArchiverDropViewState::idle());
      },
      this);
}

void ArchiverWorkflowBase::cancelSuccessReset() {
  ++m_successResetToken;
  m_successResetPending = false;
}

QString ArchiverWorkflowBase::resolvedDestination(const QString& destinationID) const {
  if (auto folder = m_destinationStore.url(destinationID)) return *folder;
  if (auto desktop = userDesktopDirectory()) return *desktop;
  return StandardFolders::home();
}
