#include "archiver/interface/archiver_extract_workflow.h"

#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/archive_history_manager.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/archiver_split_file_support.h"
#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_options.h"
#include "archiver/interface/archiver_shared_helpers.h"
#include "archiver/interface/extract_session.h"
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

ArchiverExtractWorkflow::ArchiverExtractWorkflow(ExtractSession& session, const Collaborators& collaborators,
                                                 QObject* parent)
    : ArchiverWorkflowBase(collaborators, parent), m_session(session), m_moveToTrash(collaborators.moveToTrash) {
  if (!m_moveToTrash) m_moveToTrash = [](const QString& path) { return Trash::moveToTrash(path); };
}

ArchiverExtractWorkflow::~ArchiverExtractWorkflow() = default;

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
  const auto* composing = viewState().composingValue();
  if (!composing) return false;
  if (composing->step == ArchiverComposeStep::options)
    return !m_session.isInspecting() && m_session.archiveInfo() && !m_session.archiveInfo()->needsPassword;
  return m_session.archiveURL() && m_session.archiveInfo();
}

void ArchiverExtractWorkflow::advance() {
  if (!viewState().isComposing() || !canAdvance()) return;
  if (viewState().composingValue()->step == ArchiverComposeStep::options)
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::extract, ArchiverComposeStep::review));
  else
    startExtraction();
}

void ArchiverExtractWorkflow::goBack() {
  const auto* composing = viewState().composingValue();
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

QString ArchiverExtractWorkflow::destinationFolder() const {
  return resolvedDestination(m_destinationStore.selectedExtractDestinationID());
}

ArchiverExtractJob ArchiverExtractWorkflow::makeJob(const QString& archive, const QString& destination) const {
  ArchiverExtractJob job;
  job.archiveURL = archive;
  job.destinationDirectory = destination;
  job.replaceExistingFiles = storedReplaceExistingFiles(m_defaults);
  return job;
}

void ArchiverExtractWorkflow::startExtraction() {
  if (!viewState().isComposing() || !m_session.archiveURL() || m_session.isInspecting() || !m_session.archiveInfo() ||
      m_session.needsPassword())
    return;
  if (!m_session.extractAllMembers() && m_session.selectedMemberPaths().isEmpty()) return;
  beginOperation(firstProgress(ArchiveOperation::extract, QStringLiteral("Extracting…")), [this](quint64 generation) { runExtraction(generation); });
}

void ArchiverExtractWorkflow::runExtraction(quint64 generation) {
  const std::optional<QString> archive = m_session.archiveURL();
  if (!archive) return;
  const QString destination = destinationFolder();
  ArchiverExtractJob job = makeJob(*archive, destination);
  if (!m_session.password().isEmpty()) job.password = m_session.password();
  job.memberPaths = m_session.requestedMemberPaths();
  describeStopForQuit(kExtractionStopped, QStringLiteral("The extraction of “%1” was stopped because Quillora quit. "
                                                         "Nothing was written to %2.")
                                              .arg(extractFileName(*archive), destination));
  QPointer<ArchiverExtractWorkflow> guard(this);
  m_coordinator.extractArchive(
      job,
      [guard, generation](const ArchiverProgress& progress) {
        if (guard) guard->relayProgress(progress, generation);
      },
      [guard, generation, archive = *archive, destination](const ArchiverOutcome<ArchiverCoordinator::Done>& outcome) {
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

void ArchiverExtractWorkflow::finishExtraction(const ArchiverOutcome<ArchiverCoordinator::Done>& outcome, quint64 generation,
                                               const QString& archive, const QString& destination) {
  if (!isCurrent(generation)) return;
  endActiveOperation(generation);
  if (!outcome.ok()) {
    failOperation(outcome.errorDescription(), outcome.error() && isArchiverCancellation(*outcome.error()));
    return;
  }
  trashIfAsked(archive);
  if (m_playCompletionSound) m_playCompletionSound();
  if (m_reveal) m_reveal({QUrl::fromLocalFile(destination)});
  recordExtraction(archive, destination);
  startSuccess(kExtractionComplete);
  m_session.reset();
  const QString& warning = outcome.value().warningMessage;
  if (noticeIfUnseen(QStringLiteral("Extraction Complete"),
                     QStringLiteral("“%1” was extracted into %2.").arg(extractFileName(archive), destination) +
                         (warning.isEmpty() ? QString() : QLatin1Char(' ') + warning)))
    return;
  if (!warning.isEmpty()) presentWarning(warning);
}

// ---- Several archives ----

void ArchiverExtractWorkflow::extractArchives(const QStringList& archiveURLs) {
  if (archiveURLs.isEmpty()) return;
  m_batchNotes = {};
  beginOperation(firstProgress(ArchiveOperation::extract, QStringLiteral("Extracting…")), [this, archiveURLs](quint64 generation) {
    runBatchStep(archiveURLs, 0, BatchNotes{}, destinationFolder(), generation);
  });
}

void ArchiverExtractWorkflow::runBatchStep(QStringList archives, int index, BatchNotes notes, QString destination,
                                           quint64 generation) {
  if (!isCurrent(generation)) return;
  // Kept for a cancel, which ends the batch without its summary.
  m_batchNotes = notes;
  m_batchStep = index;
  const int count = int(archives.size());
  if (index >= count) {
    finishBatch(count, notes, destination, generation);
    return;
  }
  const QString archive = archives.at(index);
  ArchiverProgress starting = firstProgress(ArchiveOperation::extract, QStringLiteral("Extracting archive %1 of %2…").arg(index + 1).arg(count));
  starting.fraction = double(index) / count;
  starting.currentItemName = extractFileName(archive);
  starting.bytesProcessed = index;
  starting.totalBytes = count;
  applyProgress(starting, generation);
  const int extracted = index - int(notes.failures.size());
  describeStopForQuit(kExtractionStopped,
                      QStringLiteral("The extraction of “%1” (archive %2 of %3) was stopped because Quillora quit. "
                                     "Nothing of it was written to %4.")
                              .arg(extractFileName(archive))
                              .arg(index + 1)
                              .arg(count)
                              .arg(destination) +
                          (extracted == 1   ? QStringLiteral(" The archive before it was extracted there.")
                           : extracted > 1 ? QStringLiteral(" The %1 archives before it were extracted there.").arg(extracted)
                                           : QString()));
  // The archive before ended just as a quit stopped the batch: the next one is not begun.
  if (isStoppingForQuit()) {
    endActiveOperation(generation);
    endCancelled();
    return;
  }

  QPointer<ArchiverExtractWorkflow> guard(this);
  m_coordinator.extractArchive(
      makeJob(archive, destination),
      [guard, index, count, archive, generation](const ArchiverProgress& progress) {
        if (guard) guard->relayBatchProgress(progress, index, count, archive, generation);
      },
      [guard, archives, index, notes, destination, generation](const ArchiverOutcome<ArchiverCoordinator::Done>& outcome) mutable {
        if (!guard || !guard->isCurrent(generation)) return;
        if (outcome.ok()) {
          guard->trashIfAsked(archives.at(index));
          guard->recordExtraction(archives.at(index), destination);
          if (!outcome.value().warningMessage.isEmpty())
            notes.warnings.append(extractFileName(archives.at(index)) + QStringLiteral(": ") + outcome.value().warningMessage);
        } else if (outcome.error() && isArchiverCancellation(*outcome.error())) {
          guard->endActiveOperation(generation);
          guard->endCancelled();
          return;
        } else {
          notes.failures.append(extractFileName(archives.at(index)) + QStringLiteral(": ") + outcome.errorDescription());
        }
        guard->runBatchStep(archives, index + 1, notes, destination, generation);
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
  // Progress comes queued: the last report of an archive already done can arrive after the next
  // one has started, and would show "Extraction complete" with Cancel refused while it runs.
  QMetaObject::invokeMethod(
      this,
      [this, scaled, index, generation] {
        if (index == m_batchStep) applyProgress(scaled, generation);
      },
      Qt::QueuedConnection);
}

void ArchiverExtractWorkflow::finishBatch(int count, const BatchNotes& notes, const QString& destination,
                                          quint64 generation) {
  if (!isCurrent(generation)) return;
  m_batchNotes = {};
  endActiveOperation(generation);
  const QStringList& failures = notes.failures;
  // What the extracted archives left out or kept is told as each would tell it alone.
  const QString warnings = notes.warnings.join(QLatin1Char('\n'));
  if (failures.isEmpty()) {
    if (m_playCompletionSound) m_playCompletionSound();
    if (m_reveal) m_reveal({QUrl::fromLocalFile(destination)});
    startSuccess(QStringLiteral("Extracted %1 archives.").arg(count));
    const bool noticed = noticeIfUnseen(QStringLiteral("Extraction Complete"),
                                        QStringLiteral("%1 archives were extracted into %2.").arg(count).arg(destination) +
                                            (warnings.isEmpty() ? QString() : QLatin1Char('\n') + warnings));
    if (!noticed && !warnings.isEmpty()) presentWarning(warnings);
  } else if (failures.size() == count) {
    if (!noticeIfUnseen(QStringLiteral("Archive Operation Failed"), failures.join(QLatin1Char('\n')), true))
      presentError(failures.join(QLatin1Char('\n')));
    setViewState(ArchiverDropViewState::idle());
  } else {
    const QString told = QStringLiteral("Some archives failed:\n") + failures.join(QLatin1Char('\n')) +
                         (warnings.isEmpty() ? QString() : QStringLiteral("\n\n") + warnings);
    if (!noticeIfUnseen(QStringLiteral("Archive Operation Failed"), told, true)) presentError(told);
    setViewState(ArchiverDropViewState::idle());
    if (m_reveal) m_reveal({QUrl::fromLocalFile(destination)});
  }
  m_session.reset();
}

// ---- Split sets ----

void ArchiverExtractWorkflow::combineSplitFiles(const QStringList& partURLs, const QString& outputBaseName,
                                                const QString& outputURL) {
  beginOperation(firstProgress(ArchiveOperation::extract, QStringLiteral("Combining split files…")),
                 [this, partURLs, outputBaseName, outputURL](quint64 generation) {
                   runCombine(partURLs, outputBaseName, outputURL, generation);
                 });
}

void ArchiverExtractWorkflow::runCombine(const QStringList& partURLs, const QString& outputBaseName,
                                         const QString& outputURL, quint64 generation) {
  describeStopForQuit(QStringLiteral("Combining Stopped"),
                      QStringLiteral("Joining the parts into “%1” was stopped because Quillora quit. Nothing was written to %2.")
                          .arg(extractFileName(outputURL), QFileInfo(outputURL).absolutePath()));
  QPointer<ArchiverExtractWorkflow> guard(this);
  m_coordinator.combineSplitFiles(
      ArchiverSplitFileSupport::SplitFileSet{partURLs, outputBaseName}, outputURL,
      [guard, generation](const ArchiverProgress& progress) {
        if (guard) guard->relayProgress(progress, generation);
      },
      [guard, generation](const ArchiverOutcome<QString>& outcome) {
        if (!guard || !guard->isCurrent(generation)) return;
        guard->endActiveOperation(generation);
        if (!outcome.ok()) {
          guard->failOperation(outcome.errorDescription(),
                               outcome.error() && isArchiverCancellation(*outcome.error()));
          return;
        }
        if (guard->m_playCompletionSound) guard->m_playCompletionSound();
        if (guard->m_reveal) guard->m_reveal({QUrl::fromLocalFile(outcome.value())});
        guard->startSuccess(kCombinedMessage);
        guard->noticeIfUnseen(QStringLiteral("Split Files Combined"),
                              QStringLiteral("The parts were joined into %1.").arg(outcome.value()));
      });
}

// ---- Cancelling ----

void ArchiverExtractWorkflow::restoreAfterCancel() {
  if (m_session.archiveURL())
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::extract, ArchiverComposeStep::review));
  else
    setViewState(ArchiverDropViewState::idle());
  const QStringList told = takeCancelNotes();
  if (!told.isEmpty()) presentWarning(told.join(QLatin1Char('\n')));
}

QStringList ArchiverExtractWorkflow::takeCancelNotes() {
  // The archives of a cancelled batch that were done before it stay extracted: what they failed
  // at, left out or kept is still told.
  const QStringList told = m_batchNotes.failures + m_batchNotes.warnings;
  m_batchNotes = {};
  return told;
}
