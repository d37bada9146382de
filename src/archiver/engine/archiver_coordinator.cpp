#include "archiver/engine/archiver_coordinator.h"

#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/archiver_creation_target.h"
#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_item_scan.h"
#include "archiver/engine/archiver_line_accumulators.h"
#include "archiver/engine/archiver_masked_arguments.h"
#include "archiver/engine/archiver_supported_archive.h"
#include "archiver/engine/archiver_tool_watch.h"
#include "archiver/engine/seven_zip_archive_reader.h"
#include "archiver/engine/seven_zip_locator.h"
#include "archiver/engine/tar_archive_extractor.h"
#include "archiver/engine/zip_archive_extractor.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace {

bool creationPasswordUsable(const std::optional<QString>& password) { return password && !password->isEmpty(); }

bool creationPasswordIsPrintableAscii(const QString& password) {
  return std::all_of(password.begin(), password.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

QString creationFormatLabel(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::zip: return QStringLiteral("ZIP");
    case ArchiveFormat::sevenZip: return QStringLiteral("7Z");
    case ArchiveFormat::tar: return QStringLiteral("TAR");
  }
  return {};
}

// zip runs in each item's folder and names items by their file names.
QStringList itemFileNames(const QStringList& items) {
  QStringList names;
  for (const QString& item : items) names << QFileInfo(QDir::cleanPath(item)).fileName();
  return names;
}

}  // namespace

ArchiverCoordinator& ArchiverCoordinator::shared() {
  static ArchiverCoordinator* instance = [] {
    auto* coordinator = new ArchiverCoordinator();  // lives as long as the process
    if (QCoreApplication* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, app, [coordinator] { coordinator->shutDown(3000); });
    return coordinator;
  }();
  return *instance;
}

ArchiverCoordinator::ArchiverCoordinator() : ArchiverCoordinator(Collaborators()) {}

ArchiverCoordinator::ArchiverCoordinator(Collaborators collaborators)
    : m_locator(collaborators.locator ? *collaborators.locator : SevenZipLocator::shared()),
      m_scheduler(collaborators.scheduler ? *collaborators.scheduler : Scheduler::main()),
      m_tools(collaborators.tools),
      m_moveToTrash(std::move(collaborators.moveToTrash)),
      m_pool(std::make_unique<QThreadPool>()) {
  if (!m_moveToTrash)
    m_moveToTrash = [](const QString& path, QString* error) { return Trash::moveToTrash(path, nullptr, error); };
  m_pool->setMaxThreadCount(4);
  m_pool->setObjectName(QStringLiteral("ArchiverCoordinator"));
}

bool ArchiverCoordinator::shutDown(int timeoutMs) {
  cancel();
  return m_pool->waitForDone(timeoutMs);
}

ArchiverCoordinator::~ArchiverCoordinator() {
  cancel();
  m_pool->waitForDone();
}

template <class T>
void ArchiverCoordinator::runOnWorker(std::function<ArchiverOutcome<T>()> work, Completion<T> completion) {
  m_pool->start([this, work = std::move(work), completion = std::move(completion)] {
    const ArchiverOutcome<T> outcome = work();
    // Queued behind the operation's own progress reports, so the completion comes last.
    m_scheduler.async([completion, outcome] {
      if (completion) completion(outcome);
    });
  });
}

void ArchiverCoordinator::createArchive(ArchiverCreateJob job, ProgressHandler onProgress, Completion<QString> completion) {
  runOnWorker<QString>([this, job = std::move(job), onProgress = std::move(onProgress), claim = claimOperation()] {
    return runCreateArchive(job, onProgress, claim);
  }, std::move(completion));
}

void ArchiverCoordinator::extractArchive(ArchiverExtractJob job, ProgressHandler onProgress, Completion<Done> completion) {
  runOnWorker<Done>([this, job = std::move(job), onProgress = std::move(onProgress), claim = claimOperation()] {
    return runExtractArchive(job, onProgress, claim);
  }, std::move(completion));
}

void ArchiverCoordinator::inspectArchive(QString archivePath, std::optional<QString> password,
                                         Completion<ArchiverArchiveInfo> completion) {
  runOnWorker<ArchiverArchiveInfo>([this, archivePath = std::move(archivePath), password = std::move(password)] {
    return runInspectArchive(archivePath, password);
  }, std::move(completion));
}

void ArchiverCoordinator::combineSplitFiles(ArchiverSplitFileSupport::SplitFileSet set, QString outputPath,
                                            ProgressHandler onProgress, Completion<QString> completion) {
  runOnWorker<QString>([this, set = std::move(set), outputPath = std::move(outputPath), onProgress = std::move(onProgress),
                        claim = claimOperation()] {
    return runCombineSplitFiles(set, outputPath, onProgress, claim);
  }, std::move(completion));
}

void ArchiverCoordinator::registerActiveOperation(std::shared_ptr<ArchiverListProbeToken> token,
                                                  std::shared_ptr<ArchiverUserCancelFlag> flag,
                                                  std::shared_ptr<ArchiverProgressPipeline> pipeline) {
  QMutexLocker locker(&m_stateLock);
  m_activeToken = std::move(token);
  m_cancelFlag = std::move(flag);
  m_progressPipeline = std::move(pipeline);
}

void ArchiverCoordinator::clearActiveOperation(const std::shared_ptr<ArchiverListProbeToken>& token) {
  QMutexLocker locker(&m_stateLock);
  if (m_activeToken != token) return;
  m_activeToken.reset();
  m_cancelFlag.reset();
  m_progressPipeline.reset();
}

qint64 ArchiverCoordinator::activeToolPid() const {
  std::shared_ptr<ArchiverListProbeToken> token;
  {
    QMutexLocker locker(&m_stateLock);
    token = m_activeToken;
  }
  return token ? token->runningPid() : 0;
}

void ArchiverCoordinator::cancel() {
  std::shared_ptr<ArchiverListProbeToken> token;
  std::shared_ptr<ArchiverUserCancelFlag> flag;
  std::shared_ptr<ArchiverProgressPipeline> pipeline;
  {
    QMutexLocker locker(&m_stateLock);
    token = std::move(m_activeToken);
    flag = std::move(m_cancelFlag);
    pipeline = std::move(m_progressPipeline);
    m_activeToken.reset();
    m_cancelFlag.reset();
    m_progressPipeline.reset();
  }
  if (flag) flag->cancel();
  if (token) token->terminate();
  if (pipeline) pipeline->cancelPendingReport();
}

ArchiverCoordinator::Claim ArchiverCoordinator::claimOperation() {
  Claim claim{std::make_shared<ArchiverListProbeToken>(), std::make_shared<ArchiverUserCancelFlag>()};
  registerActiveOperation(claim.token, claim.flag, nullptr);
  return claim;
}

ArchiverCoordinator::Registration::Registration(ArchiverCoordinator* coordinator, const Claim& claim)
    : token(claim.token ? claim.token : std::make_shared<ArchiverListProbeToken>()),
      flag(claim.flag ? claim.flag : std::make_shared<ArchiverUserCancelFlag>()),
      m_coordinator(coordinator) {
  // A claim cancelled before its worker started stays cancelled: it is not registered again.
  if (!flag->cancelled()) m_coordinator->registerActiveOperation(token, flag, nullptr);
}

ArchiverCoordinator::Registration::~Registration() { m_coordinator->clearActiveOperation(token); }

std::shared_ptr<ArchiverProgressPipeline> ArchiverCoordinator::makePipeline(ArchiveOperation operation, qint64 total,
                                                                           const ProgressHandler& onProgress) {
  return ArchiverProgressPipeline::create(operation, std::max<qint64>(total, 1), onProgress, m_scheduler);
}

ArchiverOutcome<QString> ArchiverCoordinator::runCreateArchive(const ArchiverCreateJob& job,
                                                               const ProgressHandler& onProgress, const Claim& claim) {
  using Stage = ArchiverProgress::Stage;
  const Registration operation = beginOperation(claim);
  const std::function<bool()> isCancelled = ArchiverUserCancelFlag::query(operation.flag);

  const std::optional<ArchiveItemScanResult> scan = scanArchiveItems(job.itemURLs, isCancelled);
  if (!scan || isCancelled()) return ArchiverEngineError::cancelled();

  const std::shared_ptr<ArchiverProgressPipeline> pipeline =
      makePipeline(ArchiveOperation::create, scan->summary.totalBytes, onProgress);
  registerActiveOperation(operation.token, operation.flag, pipeline);
  pipeline->reportImmediately(Stage::processing, QStringLiteral("Creating archive…"), 0);

  const qint64 total = pipeline->totalBytes();
  auto zipFeed = archiverAccumulatorFeed(std::make_shared<ZipLineByteAccumulator>(total, scan->fileByteSizeMap), pipeline);
  auto tarFeed =
      archiverAccumulatorFeed(std::make_shared<TarVerboseLineByteAccumulator>(total, scan->fileByteSizeMap), pipeline);
  const bool sevenZipFound = m_locator.locateSevenZipTool().has_value();
  const bool needsSevenZipForZipEncryption =
      creationPasswordUsable(job.password) && job.zipEncryptionMethod == ZipEncryptionMethod::aes256;
  if (job.format == ArchiveFormat::zip && !sevenZipFound && needsSevenZipForZipEncryption)
    return ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip (required for AES-256 ZIP encryption)"));
  // 7-Zip encrypts a ZIP only under a password of printable ASCII, and says so only once it has
  // compressed everything: told now, before anything is written.
  if (job.format == ArchiveFormat::zip && sevenZipFound && creationPasswordUsable(job.password) &&
      !creationPasswordIsPrintableAscii(*job.password))
    return ArchiverOperationError(ArchiverSystemError{QStringLiteral(
        "This password cannot encrypt a ZIP archive: ZIP passwords may hold only letters A–Z, digits, spaces and the "
        "punctuation of a US keyboard. Choose such a password, or the 7Z format, which takes any password.")});

  // Stored without compression, the archive takes what its items take and more: what cannot fit
  // is refused before anything is written. Compressed, its size is only known once written.
  if (job.compressionLevel == ArchiveCompressionLevel::none) {
    const QString folder = QFileInfo(QFileInfo(job.destinationURL).absoluteFilePath()).absolutePath();
    const std::optional<qint64> free = archiverFreeBytes(folder);
    if (free && scan->summary.totalBytes > *free) {
      qlog(QStringLiteral("📦 Archiver: %1 bytes to store, %2 free: refused").arg(scan->summary.totalBytes).arg(*free));
      return ArchiverOperationError(ArchiverSystemError{archiverStoredArchiveTooBigMessage(scan->summary.totalBytes, *free)});
    }
  }

  QString prepareError;
  const std::unique_ptr<ArchiverCreationTarget> target = ArchiverCreationTarget::prepare(job.destinationURL, &prepareError);
  if (!target) return ArchiverOperationError(ArchiverSystemError{prepareError});

  // Compressed, the archive's size is known only as it is written: the space beside it is
  // watched, and the tool ended before it fills the disk (other programs write there too).
  ArchiverToolWatch::Options watching;
  watching.token = operation.token;
  const QString spaceFolder = QFileInfo(target->partialArchivePath()).absolutePath();
  const std::optional<qint64> freeAtStart = archiverFreeBytes(spaceFolder);
  if (freeAtStart) watching.spaceFolder = spaceFolder;
  // An archive seldom takes more than its items: up to that, a burst of writing is let on down
  // to the watch's last reserve rather than taken for a runaway.
  watching.expectedBytes = scan->summary.totalBytes;
  watching.closeFromStart = true;
  // 7-Zip hands its output over in bursts of about 4 MiB.
  watching.leastReserve = 6 * 1024 * 1024;
  // Looks are taken between two of the tool's writes, and a loaded machine may leave the watch
  // unscheduled for longer than a compressor takes to write what is left: no file the tool writes
  // may grow past what leaves the rest of the disk free, whatever the pace (the kernel refuses
  // the write). The watch still ends a run when something else fills the disk meanwhile.
  if (freeAtStart) operation.token->setOutputBound(ArchiverListProbeToken::OutputBound{spaceFolder, watching.leastReserve});
  bool ranOutOfSpace = false;
  bool filledTheDisk = false;
  const qint64 block = std::max<qint64>(archiverBlockBytes(spaceFolder), 1);
  const auto noteEnd = [&](ArchiverToolWatch& watch) {
    ranOutOfSpace = watch.ranOutOfSpace() || operation.token->boundReached();
    operation.token->setOutputBound(std::nullopt);
    const std::optional<qint64> lowest = ranOutOfSpace ? watch.lowestFree() : std::nullopt;
    filledTheDisk = lowest && *lowest < block;
  };
  std::optional<ArchiverOperationError> failure;
  if (job.format == ArchiveFormat::tar) {
    TarArchiveExtractor::CreateRequest request;
    request.itemPaths = job.itemURLs;
    request.destinationPath = target->partialArchivePath();
    request.level = job.compressionLevel;
    request.token = operation.token;
    request.isCancelled = isCancelled;
    request.onOutputText = tarFeed;
    qlog(QStringLiteral("📦 Archiver: creating TAR: ") +
         archiverLoggedCommand(m_tools.tar, TarArchiveExtractor::createArguments(request)));
    ArchiverToolWatch watch(watching);
    failure = ArchiverOperationError::from(TarArchiveExtractor::createArchive(request, m_tools));
    noteEnd(watch);
  } else if (job.format == ArchiveFormat::zip && !sevenZipFound) {
    ZipArchiveExtractor::CreateRequest request;
    request.itemPaths = job.itemURLs;
    request.destinationPath = target->partialArchivePath();
    request.level = job.compressionLevel;
    request.password = job.password;
    request.storeSymlinksAsLinks = job.storeSymlinksAsLinks;
    request.token = operation.token;
    request.isCancelled = isCancelled;
    request.onOutputText = zipFeed;
    qlog(QStringLiteral("📦 Archiver: creating ZIP with zip: ") +
         archiverLoggedCommand(m_tools.zip, ZipArchiveExtractor::createArguments(request, itemFileNames(job.itemURLs))));
    // zip ends an entry's line only once the entry is packed: what it has read moves the bar
    // through a big one.
    watching.count = ArchiverToolWatch::Count::read;
    std::weak_ptr<ArchiverProgressPipeline> weak = pipeline;
    watching.onBytes = [weak, total](qint64 read) {
      if (auto live = weak.lock())
        live->report(ArchiverProgress::Stage::processing, std::nullopt,
                     std::clamp(double(read) / double(total), 0.0, 1.0) * ArchiverProgressPipeline::kToolShare);
    };
    ArchiverToolWatch watch(watching);
    failure = ArchiverOperationError::from(ZipArchiveExtractor::createArchive(request, m_tools));
    noteEnd(watch);
  } else {
    SevenZipArchiveReader::CreateRequest request;
    request.itemPaths = job.itemURLs;
    request.destinationPath = target->partialArchivePath();
    request.archiveType = job.format == ArchiveFormat::zip ? QStringLiteral("zip") : QStringLiteral("7z");
    request.level = job.compressionLevel;
    request.password = job.password;
    request.encryption = job.format == ArchiveFormat::zip ? job.zipEncryptionMethod : ZipEncryptionMethod::aes256;
    request.volumeSpec = job.volumeSpec;
    request.token = operation.token;
    request.isCancelled = isCancelled;
    request.onOutputText = archiverSevenZipFeed(pipeline);
    request.onErrorText = archiverSevenZipFeed(pipeline);
    qlog(QStringLiteral("📦 Archiver: creating %1 with 7-Zip: ").arg(creationFormatLabel(job.format)) +
         archiverLoggedCommand(QStringLiteral("7-Zip"), SevenZipArchiveReader::createArguments(request)));
    ArchiverToolWatch watch(watching);
    failure = ArchiverOperationError::from(SevenZipArchiveReader::createArchive(request, m_locator));
    noteEnd(watch);
  }
  // The watch ended the tool: that, not the cancel it looks like to the tool, is what happened
  // (told as stopped before the disk was full only when it was).
  if (ranOutOfSpace)
    return ArchiverOperationError(ArchiverSystemError{
        filledTheDisk ? QStringLiteral("The disk is full: the archive could not be written, and nothing was kept.")
                      : archiverCreationRanOutOfSpaceMessage(*freeAtStart)});
  if (failure) return *failure;

  // A cancel that arrives once the tool is done still ends the creation: nothing is tested,
  // placed or moved to the Trash after it.
  if (isCancelled()) return ArchiverEngineError::cancelled();
  if (job.testAfterCreate) {
    pipeline->reportImmediately(Stage::finalizing, QStringLiteral("Testing archive…"), ArchiverProgressPipeline::kToolShare);
    if (std::optional<ArchiverOperationError> tested =
            testArchive(target->writtenArchivePath(), job.destinationURL, job.format, job.password))
      return *tested;
  }
  if (isCancelled()) return ArchiverEngineError::cancelled();

  QString placeError;
  const QString placed = target->place(&placeError);
  if (placed.isEmpty()) return ArchiverOperationError(ArchiverSystemError{placeError});
  const bool volumes = !QFileInfo::exists(placed) && QFileInfo::exists(placed + QStringLiteral(".001"));
  if (placed != QDir::cleanPath(QFileInfo(job.destinationURL).absoluteFilePath()))
    qlog(QStringLiteral("📦 Archiver: the chosen name was taken meanwhile; the archive is %1").arg(QFileInfo(placed).fileName()));

  if (job.deleteAfterArchive) {
    pipeline->reportImmediately(Stage::finalizing, QStringLiteral("Moving sources to Trash…"),
                                ArchiverProgressPipeline::kToolShare);
    if (std::optional<ArchiverOperationError> trashed = moveItemsToTrash(job.itemURLs)) return *trashed;
  }
  pipeline->reportImmediately(Stage::finalizing, QStringLiteral("Archive created"), 1.0);
  return volumes ? QFileInfo(placed).absolutePath() : placed;
}

std::optional<ArchiverOperationError> ArchiverCoordinator::testArchive(const QString& archivePath, const QString& namedAs,
                                                                       ArchiveFormat format,
                                                                       const std::optional<QString>& password) {
  if (m_locator.locateSevenZipTool())
    return ArchiverOperationError::from(SevenZipArchiveReader::testArchive(archivePath, password, m_locator));
  using Kind = ArchiverSupportedArchive::Kind;
  const std::optional<Kind> kind = ArchiverSupportedArchive::kind(namedAs);
  // A name of no known kind is tested by the tool of the format that wrote it, never skipped.
  const bool tar = kind ? (*kind == Kind::tarPlain || *kind == Kind::tarGzip) : format == ArchiveFormat::tar;
  const bool zip = kind ? *kind == Kind::zip : format == ArchiveFormat::zip;
  if (tar) return ArchiverOperationError::from(TarArchiveExtractor::testArchive(archivePath, m_tools));
  if (zip) return ArchiverOperationError::from(ZipArchiveExtractor::testArchive(archivePath, password, m_tools));
  return ArchiverOperationError(ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip")));
}

std::optional<ArchiverOperationError> ArchiverCoordinator::moveItemsToTrash(const QStringList& items) {
  for (const QString& item : items) {
    QString error;
    if (!m_moveToTrash(item, &error)) {
      qlog(QStringLiteral("⚠️ Archiver: could not move %1 to the Trash: %2").arg(QFileInfo(item).fileName(), error));
      return ArchiverOperationError(
          ArchiverSystemError{QStringLiteral("Could not move “%1” to the Trash: %2").arg(QFileInfo(item).fileName(), error)});
    }
  }
  return std::nullopt;
}
