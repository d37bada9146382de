#include "archiver/interface/archiver_create_workflow.h"

#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/archive_history_manager.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/archiver_split_file_support.h"
#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_shared_helpers.h"
#include "archiver/interface/create_session.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace {

// The size the history records: a single archive's file; for a split archive (the engine gives
// its folder) the volumes of the set, not everything else that folder holds.
qint64 measuredCreateResult(const QString& resultPath, const QString& requestedArchive) {
  if (QFileInfo(resultPath).isDir()) {
    qint64 total = 0;
    for (int index = 1;; ++index) {
      const QString volume = requestedArchive + QStringLiteral(".%1").arg(index, 3, 10, QLatin1Char('0'));
      const QFileInfo info(volume);
      if (!info.isFile()) break;
      total += info.size();
    }
    if (total > 0) return total;
  }
  return itemByteSize(resultPath);
}

QDateTime createHistoryNow() {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  return now.addMSecs(-now.time().msec());
}

}  // namespace

ArchiverCreateWorkflow::ArchiverCreateWorkflow(CreateSession& session, const Collaborators& collaborators,
                                               QObject* parent)
    : ArchiverWorkflowBase(collaborators, parent), m_session(session) {}

ArchiverCreateWorkflow::~ArchiverCreateWorkflow() = default;

QString ArchiverCreateWorkflow::archiveExtension(ArchiveFormat format, ArchiveCompressionLevel level) {
  switch (format) {
    case ArchiveFormat::zip: return QStringLiteral("zip");
    case ArchiveFormat::sevenZip: return QStringLiteral("7z");
    case ArchiveFormat::tar:
      return level == ArchiveCompressionLevel::none ? QStringLiteral("tar") : QStringLiteral("tar.gz");
  }
  return QStringLiteral("zip");
}

// ---- Composing ----

void ArchiverCreateWorkflow::beginCompose(const QStringList& urls, ArchiverNamingMode namingMode) {
  if (urls.isEmpty()) return;
  cancelSuccessReset();
  m_session.clearItemsAndPasswords();
  m_session.stageItems(urls);
  if (namingMode == ArchiverNamingMode::custom) m_session.setArchiveBaseName(storedDefaultBaseName(m_defaults));
  else m_session.setArchiveBaseName(urls.size() == 1 ? archiverItemName(urls.first()) : kArchiverDefaultBaseName);
  setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::options));
}

void ArchiverCreateWorkflow::addItems(const QStringList& urls) {
  m_session.stageItems(urls);
  if (!viewState().isComposing(ArchiverComposeMode::create))
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::options));
}

bool ArchiverCreateWorkflow::canAdvance() const {
  const auto* composing = viewState().composingValue();
  if (!composing) return false;
  if (composing->step == ArchiverComposeStep::review) return !m_session.items().isEmpty();
  if (::archiveBaseName(m_session.archiveBaseName()).isEmpty()) return false;
  return !m_session.encryptionEnabled() || (!m_session.password().isEmpty() && m_session.isPasswordValid());
}

void ArchiverCreateWorkflow::advance() {
  if (!canAdvance()) return;
  if (viewState().composingValue()->step == ArchiverComposeStep::options)
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::review));
  else
    startCreate();
}

void ArchiverCreateWorkflow::goBack() {
  const auto* composing = viewState().composingValue();
  if (!composing) return;
  if (composing->step == ArchiverComposeStep::review) {
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::options));
    return;
  }
  m_session.clearItemsAndPasswords();
  setViewState(ArchiverDropViewState::idle());
}

bool ArchiverCreateWorkflow::isComposeReady() const {
  return viewState().isComposing() && !m_session.items().isEmpty() &&
         !::archiveBaseName(m_session.archiveBaseName()).isEmpty() &&
         (!m_session.encryptionEnabled() || m_session.isPasswordValid());
}

// ---- Running ----

void ArchiverCreateWorkflow::startCreate() {
  if (!isComposeReady()) return;
  beginOperation(firstProgress(ArchiveOperation::create, QStringLiteral("Creating archive…")),
                 [this](quint64 generation) { runCreate(generation); });
}

QString ArchiverCreateWorkflow::destinationFolder() const {
  return resolvedDestination(m_destinationStore.selectedDestinationID());
}

ArchiverCreateJob ArchiverCreateWorkflow::buildJob(const QString& archivePath) const {
  ArchiverCreateJob job;
  job.itemURLs = m_session.itemURLs();
  job.destinationURL = archivePath;
  job.format = m_session.format();
  job.compressionLevel = m_session.compressionLevel();
  if (m_session.encryptionEnabled() && !m_session.password().isEmpty()) job.password = m_session.password();
  job.zipEncryptionMethod = m_session.zipEncryptionMethod();
  job.storeSymlinksAsLinks = storedArchiverFlag(ArchiverOptionKeys::storeSymlinksAsLinks, m_defaults);
  if (job.format != ArchiveFormat::tar)
    job.volumeSpec = volumeSizeArgument(storedVolumeSplitPreset(m_defaults), storedCustomVolumeSplitSize(m_defaults));
  job.deleteAfterArchive = storedArchiverFlag(ArchiverOptionKeys::deleteSourcesAfterCreate, m_defaults);
  job.testAfterCreate = storedArchiverFlag(ArchiverOptionKeys::testArchiveAfterCreate, m_defaults);
  return job;
}

void ArchiverCreateWorkflow::runCreate(quint64 generation) {
  const QString baseName = ::archiveBaseName(m_session.archiveBaseName());
  const QString extension = archiveExtension(m_session.format(), m_session.compressionLevel());
  QString archivePath = QDir(destinationFolder()).filePath(baseName + QLatin1Char('.') + extension);
  // Never over an existing archive, nor beside the first volume of an earlier split set.
  if (archiverOutputNameTaken(archivePath)) archivePath = uniqueOutputURL(archivePath);
  const ArchiverCreateJob job = buildJob(archivePath);
  describeStopForQuit(QStringLiteral("Archive Not Created"),
                      QStringLiteral("The creation of “%1” was stopped because Quillora quit. Nothing was saved in %2.")
                          .arg(QFileInfo(archivePath).fileName(), QFileInfo(archivePath).absolutePath()));

  // The coordinator reports and completes on the interface thread; the guard drops whatever
  // arrives after this workflow is gone.
  QPointer<ArchiverCreateWorkflow> guard(this);
  m_coordinator.createArchive(
      job,
      [guard, generation](const ArchiverProgress& progress) {
        if (guard) guard->relayProgress(progress, generation);
      },
      [guard, generation, job](const ArchiverOutcome<QString>& outcome) {
        if (guard) guard->finishCreate(outcome, generation, job);
      });
}

void ArchiverCreateWorkflow::finishCreate(const ArchiverOutcome<QString>& outcome, quint64 generation,
                                          const ArchiverCreateJob& job) {
  if (!isCurrent(generation)) return;
  if (!outcome.ok()) {
    endActiveOperation(generation);
    failOperation(outcome.errorDescription(), outcome.error() && isArchiverCancellation(*outcome.error()));
    return;
  }
  // The size is measured away from the interface thread: a split set's folder can be large.
  const QString resultPath = outcome.value();
  QPointer<ArchiverCreateWorkflow> guard(this);
  QThreadPool::globalInstance()->start([guard, resultPath, job, generation] {
    const qint64 byteCount = measuredCreateResult(resultPath, job.destinationURL);
    Scheduler::main().async([guard, resultPath, byteCount, generation, sources = job.itemURLs] {
      if (guard) guard->completeSuccess(resultPath, byteCount, generation, sources);
    });
  });
}

void ArchiverCreateWorkflow::completeSuccess(const QString& resultPath, qint64 byteCount, quint64 generation,
                                             const QStringList& sources) {
  if (!isCurrent(generation)) return;
  endActiveOperation(generation);
  m_session.storeOptions(m_defaults);
  if (m_playCompletionSound) m_playCompletionSound();
  if (m_reveal) m_reveal({QUrl::fromLocalFile(resultPath)});

  ArchiveHistoryEntry entry;
  entry.id = Uuid::make();
  entry.archiveName = QFileInfo(resultPath).fileName();
  entry.operation = ArchiveOperation::create;
  entry.date = createHistoryNow();
  entry.destinationPath = QFileInfo(resultPath).absolutePath();
  entry.archivePath = resultPath;
  entry.byteCount = byteCount;
  entry.sourceItemPaths = sources;
  m_history.record(entry);

  startSuccess(kSuccessMessage);
  m_session.clearItemsAndPasswords();
  noticeIfUnseen(QStringLiteral("Archive Created"), QStringLiteral("“%1” was saved in %2.")
                                                        .arg(QFileInfo(resultPath).fileName(), QFileInfo(resultPath).absolutePath()));
}

void ArchiverCreateWorkflow::restoreAfterCancel() {
  if (!m_session.items().isEmpty())
    setViewState(ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::review));
  else
    setViewState(ArchiverDropViewState::idle());
}
