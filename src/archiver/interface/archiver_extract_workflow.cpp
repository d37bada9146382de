#include "archiver/interface/archiver_extract_workflow.h"

#include "app/notifications/capture_save_completion_feedback.h"
#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/archive_history_manager.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/archiver_split_file_support.h"
#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_options.h"
#include "archiver/interface/archiver_shared_helpers.h"
#include "archiver/interface/extract_session.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/trash.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"

#include <QFileInfo>
#include <QPointer>

namespace {

QDateTime extractHistoryNow() {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  return now.addMSecs(-now.time().msec());
}

QString extractFileName(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

ArchiverExtractWorkflow::ArchiverExtractWorkflow(ExtractSession& session, Collaborators collaborators, QObject* parent)
    : QObject(parent),
      m_session(session),
      m_coordinator(*collaborators.coordinator),
      m_destinationStore(*collaborators.destinationStore),
      m_defaults(collaborators.defaults ? *collaborators.defaults : UserDefaults::standard()),
      m_scheduler(collaborators.scheduler ? *collaborators.scheduler : Scheduler::main()),
      m_history(collaborators.history ? *collaborators.history : ArchiveHistoryManager::shared()),
      m_reveal(std::move(collaborators.reveal)),
      m_playCompletionSound(std::move(collaborators.playCompletionSound)),
      m_moveToTrash(std::move(collaborators.moveToTrash)),
      m_isSiblingOperating([] { return false; }),
      m_presentError([](const QString& message) { presentArchiverFailure(message); }) {
  if (!m_reveal) m_reveal = [](const QList<QUrl>& urls) { CaptureSaveCompletionFeedback::revealSavedFiles(urls); };
  if (!m_playCompletionSound) m_playCompletionSound = [this] { playArchiverCompletionSound(m_defaults); };
  if (!m_moveToTrash) m_moveToTrash = [](const QString& path) { return Trash::moveToTrash(path); };
}

ArchiverExtractWorkflow::~ArchiverExtractWorkflow() = default;

void ArchiverExtractWorkflow::setViewState(const ArchiverDropViewState& state) {
  if (state == m_viewState) return;
  m_viewState = state;
  emit viewStateChanged();
}

void ArchiverExtractWorkflow::bumpGeneration() {
  ++m_operationGeneration;
  emit operationGenerationChanged();
}

// ---- Opening and inspecting ----

void ArchiverExtractWorkflow::loadArchive(const QString& archiveURL) {
  cancelSuccessReset();
  m_session.reset();
  m_session.load(archiveURL);
  setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::extract, ArchiverComposeStep::options));
  inspect();
}

void ArchiverExtractWorkflow::inspect() {
  const std::optional<QString> archive = m_session.archiveURL();
  if (!archive) return;
  m_session.setIsInspecting(true);
  const QString typed = m_session.password();
  const std::optional<QString> password = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
  // A newer inspection (another archive, another password) makes this one's answer stale.
  const quint64 token = ++m_inspectionToken;
  QPointer<ArchiverExtractWorkflow> guard(this);
  m_coordinator.inspectArchive(*archive, password, [guard, token, typed](const ArchiverOutcome<ArchiverArchiveInfo>& outcome) {
    if (!guard || token != guard->m_inspectionToken) return;
    ExtractSession& session = guard->m_session;
    if (outcome.ok()) {
      session.apply(outcome.value());
      if (outcome.value().needsPassword && !typed.isEmpty()) session.setPasswordError(kIncorrectPassword);
    } else {
      const std::optional<ArchiverOperationError>& error = outcome.error();
      if (error && (error->isWrongPassword() || error->isPasswordRequired())) {
        if (typed.isEmpty()) session.setNeedsPassword(true);
        else session.setPasswordError(kIncorrectPassword);
      } else {
        // Not a password matter (a missing tool, a damaged archive): asking for a password would
        // only lead to "Incorrect password." forever. The step shows why, and cannot go on.
        session.setArchiveInfo(std::nullopt);
        session.setNeedsPassword(false);
        session.setPasswordError(std::nullopt);
        session.setAssessWarning(outcome.errorDescription());
      }
    }
    session.setIsInspecting(false);
    emit guard->inspectionFinished();
  });
}

// ---- Steps ----

bool ArchiverExtractWorkflow::canAdvance() const {
  const auto* composing = m_viewState.composingValue();
  if (!composing) return false;
  if (composing->step == ArchiverComposeStep::options)
    return !m_session.isInspecting() && m_session.archiveInfo() && !m_session.archiveInfo()->needsPassword;
  return m_session.archiveURL() && m_session.archiveInfo();
}

void ArchiverExtractWorkflow::advance() {
  if (!m_viewState.isComposing() || !canAdvance()) return;
  if (m_viewState.composingValue()->step == ArchiverComposeStep::options)
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::extract, ArchiverComposeStep::review));
  else
    startExtraction();
}

void ArchiverExtractWorkflow::goBack() {
  const auto* composing = m_viewState.composingValue();
  if (!composing) return;
  if (composing->step == ArchiverComposeStep::review) {
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::extract, ArchiverComposeStep::options));
    return;
  }
  ++m_inspectionToken;
  m_session.reset();
  setViewState(ArchiverDropViewState::idle());
}

// ---- Operations ----

ArchiverProgress ArchiverExtractWorkflow::firstProgress(const QString& status) {
  ArchiverProgress first;
  first.operation = ArchiveOperation::extract;
  first.stage = ArchiverProgress::Stage::processing;
  first.fraction = 0;
  first.bytesProcessed = 0;
  first.totalBytes = 1;
  first.startedAt = QDateTime::currentDateTime();
  first.statusMessage = status;
  return first;
}

void ArchiverExtractWorkflow::beginOperation(const ArchiverProgress& first, const std::function<void(quint64)>& work) {
  if (m_isSiblingOperating && m_isSiblingOperating()) return;
  cancelSuccessReset();
  m_activeOperation.reset();
  bumpGeneration();
  const quint64 generation = m_operationGeneration;
  setViewState(ArchiverDropViewState::operating(first));
  m_activeOperation = generation;
  work(generation);
}

void ArchiverExtractWorkflow::endActiveOperation(quint64 generation) {
  if (m_activeOperation == generation) m_activeOperation.reset();
}

QString ArchiverExtractWorkflow::destinationFolder() const {
  if (auto folder = m_destinationStore.url(m_destinationStore.selectedExtractDestinationID())) return *folder;
  if (auto desktop = userDesktopDirectory()) return *desktop;
  return StandardFolders::home();
}

ArchiverExtractJob ArchiverExtractWorkflow::makeJob(const QString& archive, const QString& destination) const {
  ArchiverExtractJob job;
  job.archiveURL = archive;
  job.destinationDirectory = destination;
  job.replaceExistingFiles = storedReplaceExistingFiles(m_defaults);
  return job;
}

void ArchiverExtractWorkflow::startExtraction() {
  if (!m_viewState.isComposing() || !m_session.archiveURL() || m_session.isInspecting() || !m_session.archiveInfo() ||
      m_session.needsPassword())
    return;
  if (!m_session.extractAllMembers() && m_session.selectedMemberPaths().isEmpty()) return;
  beginOperation(firstProgress(QStringLiteral("Extracting…")), [this](quint64 generation) { runExtraction(generation); });
}

void ArchiverExtractWorkflow::runExtraction(quint64 generation) {
  const std::optional<QString> archive = m_session.archiveURL();
  if (!archive) return;
  const QString destination = destinationFolder();
  ArchiverExtractJob job = makeJob(*archive, destination);
  if (!m_session.password().isEmpty()) job.password = m_session.password();
  job.memberPaths = m_session.requestedMemberPaths();
  QPointer<ArchiverExtractWorkflow> guard(this);
  m_coordinator.extractArchive(
      job,
      [guard, generation](const ArchiverProgress& progress) {
        if (guard) guard->relayProgress(progress, generation);
      },
      [guard, generation, archive = *archive, destination](const ArchiverOutcome<std::monostate>& outcome) {
        if (guard) guard->finishExtraction(outcome, generation, archive, destination);
      });
}

void ArchiverExtractWorkflow::trashIfAsked(const QString& archive) {
  // A failed move to the Trash leaves the archive where it was; the extraction still succeeded.
  if (storedArchiverFlag(ArchiverOptionKeys::deleteArchiveAfterExtract, m_defaults)) m_moveToTrash(archive);
}

void ArchiverExtractWorkflow::recordExtraction(const QString& archive, const QString& destination) {
  ArchiveHistoryEntry entry;
  entry.id = Uuid::make();
  entry.archiveName = extractFileName(archive);
  entry.operation = ArchiveOperation::extract;
  entry.date = extractHistoryNow();
  entry.destinationPath = destination;
  entry.archivePath = archive;
  m_history.record(entry);
}

void ArchiverExtractWorkflow::finishExtraction(const ArchiverOutcome<std::monostate>& outcome, quint64 generation,
                                               const QString& archive, const QString& destination) {
  if (generation != m_operationGeneration) return;
  endActiveOperation(generation);
  if (!outcome.ok()) {
    if (outcome.error() && isArchiverCancellation(*outcome.error())) {
      restoreAfterCancel();
      return;
    }
    if (m_presentError) m_presentError(outcome.errorDescription());
    setViewState(ArchiverDropViewState::idle());
    return;
  }
  trashIfAsked(archive);
  if (m_playCompletionSound) m_playCompletionSound();
  if (m_reveal) m_reveal({QUrl::fromLocalFile(destination)});
  recordExtraction(archive, destination);
  startSuccess(kExtractionComplete);
  m_session.reset();
}

// ---- Several archives ----

void ArchiverExtractWorkflow::extractArchives(const QStringList& archiveURLs) {
  if (archiveURLs.isEmpty()) return;
  beginOperation(firstProgress(QStringLiteral("Extracting…")), [this, archiveURLs](quint64 generation) {
    runBatchStep(archiveURLs, 0, {}, destinationFolder(), generation);
  });
}

void ArchiverExtractWorkflow::runBatchStep(QStringList archives, int index, QStringList failures, QString destination,
                                           quint64 generation) {
  if (generation != m_operationGeneration) return;
  const int count = int(archives.size());
  if (index >= count) {
    finishBatch(count, failures, destination, generation);
    return;
  }
  const QString archive = archives.at(index);
  ArchiverProgress starting = firstProgress(QStringLiteral("Extracting archive %1 of %2…").arg(index + 1).arg(count));
  starting.fraction = double(index) / count;
  starting.currentItemName = extractFileName(archive);
  starting.bytesProcessed = index;
  starting.totalBytes = count;
  applyProgress(starting, generation);

  QPointer<ArchiverExtractWorkflow> guard(this);
  m_coordinator.extractArchive(
      makeJob(archive, destination),
      [guard, index, count, archive, generation](const ArchiverProgress& progress) {
        if (guard) guard->relayBatchProgress(progress, index, count, archive, generation);
      },
      [guard, archives, index, failures, destination, generation](const ArchiverOutcome<std::monostate>& outcome) mutable {
        if (!guard || generation != guard->m_operationGeneration) return;
        if (outcome.ok()) {
          guard->trashIfAsked(archives.at(index));
          guard->recordExtraction(archives.at(index), destination);
        } else if (outcome.error() && isArchiverCancellation(*outcome.error())) {
          guard->endActiveOperation(generation);
          guard->restoreAfterCancel();
          return;
        } else {
          failures.append(extractFileName(archives.at(index)) + QStringLiteral(": ") + outcome.errorDescription());
        }
        guard->runBatchStep(archives, index + 1, failures, destination, generation);
      });
}

void ArchiverExtractWorkflow::relayBatchProgress(const ArchiverProgress& progress, int index, int count,
                                                 const QString& archive, quint64 generation) {
  ArchiverProgress scaled = progress;
  scaled.operation = ArchiveOperation::extract;
  scaled.fraction = (progress.fraction + index) / count;
  scaled.currentItemName = extractFileName(archive);
  scaled.bytesProcessed = index + 1;
  scaled.totalBytes = count;
  relayProgress(scaled, generation);
}

void ArchiverExtractWorkflow::finishBatch(int count, const QStringList& failures, const QString& destination,
                                          quint64 generation) {
  if (generation != m_operationGeneration) return;
  endActiveOperation(generation);
  if (failures.isEmpty()) {
    if (m_playCompletionSound) m_playCompletionSound();
    if (m_reveal) m_reveal({QUrl::fromLocalFile(destination)});
    startSuccess(QStringLiteral("Extracted %1 archives.").arg(count));
  } else if (failures.size() == count) {
    if (m_presentError) m_presentError(failures.join(QLatin1Char('\n')));
    setViewState(ArchiverDropViewState::idle());
  } else {
    if (m_presentError) m_presentError(QStringLiteral("Some archives failed:\n") + failures.join(QLatin1Char('\n')));
    setViewState(ArchiverDropViewState::idle());
    if (m_reveal) m_reveal({QUrl::fromLocalFile(destination)});
  }
  m_session.reset();
}

// ---- Split sets ----

void ArchiverExtractWorkflow::combineSplitFiles(const QStringList& partURLs, const QString& outputBaseName,
                                                const QString& outputURL) {
  beginOperation(firstProgress(QStringLiteral("Combining split files…")),
                 [this, partURLs, outputBaseName, outputURL](quint64 generation) {
                   runCombine(partURLs, outputBaseName, outputURL, generation);
                 });
}

void ArchiverExtractWorkflow::runCombine(const QStringList& partURLs, const QString& outputBaseName,
                                         const QString& outputURL, quint64 generation) {
  QPointer<ArchiverExtractWorkflow> guard(this);
  m_coordinator.combineSplitFiles(
      ArchiverSplitFileSupport::SplitFileSet{partURLs, outputBaseName}, outputURL,
      [guard, generation](const ArchiverProgress& progress) {
        if (guard) guard->relayProgress(progress, generation);
      },
      [guard, generation](const ArchiverOutcome<QString>& outcome) {
        if (!guard || generation != guard->m_operationGeneration) return;
        guard->endActiveOperation(generation);
        if (!outcome.ok()) {
          if (outcome.error() && isArchiverCancellation(*outcome.error())) {
            guard->restoreAfterCancel();
            return;
          }
          if (guard->m_presentError) guard->m_presentError(outcome.errorDescription());
          guard->setViewState(ArchiverDropViewState::idle());
          return;
        }
        if (guard->m_playCompletionSound) guard->m_playCompletionSound();
        if (guard->m_reveal) guard->m_reveal({QUrl::fromLocalFile(outcome.value())});
        guard->startSuccess(kCombinedMessage);
      });
}

// ---- Progress, cancelling and the success reset ----

void ArchiverExtractWorkflow::relayProgress(const ArchiverProgress& progress, quint64 generation) {
  QMetaObject::invokeMethod(this, [this, progress, generation] { applyProgress(progress, generation); },
                            Qt::QueuedConnection);
}

void ArchiverExtractWorkflow::applyProgress(const ArchiverProgress& progress, quint64 generation) {
  if (generation != m_operationGeneration || !m_viewState.isOperating()) return;
  setViewState(ArchiverDropViewState::operating(progress));
}

void ArchiverExtractWorkflow::cancel() {
  // The coordinator is shared with the create side: never cancel what this side did not start.
  if (!m_viewState.isOperating()) return;
  bumpGeneration();
  m_coordinator.cancel();
  m_activeOperation.reset();
  restoreAfterCancel();
}

void ArchiverExtractWorkflow::restoreAfterCancel() {
  if (m_session.archiveURL())
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::extract, ArchiverComposeStep::review));
  else
    setViewState(ArchiverDropViewState::idle());
}

void ArchiverExtractWorkflow::startSuccess(const QString& message) {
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

void ArchiverExtractWorkflow::cancelSuccessReset() {
  ++m_successResetToken;
  m_successResetPending = false;
}
