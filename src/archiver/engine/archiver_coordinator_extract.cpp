// Extraction, inspection and joining of split files: the coordinator's operations that read
// archives.
#include "archiver/engine/archiver_coordinator.h"

#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/archiver_replay_placement.h"
#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_extraction_staging.h"
#include "archiver/engine/archiver_space_estimate.h"
#include "archiver/engine/archiver_tool_failure.h"
#include "archiver/engine/archiver_tool_watch.h"
#include "archiver/engine/archiver_tool_run.h"
#include "archiver/engine/archiver_tool_table.h"
#include "archiver/engine/archiver_line_accumulators.h"
#include "archiver/engine/archiver_masked_arguments.h"
#include "archiver/engine/archiver_supported_archive.h"
#include "archiver/engine/seven_zip_archive_reader.h"
#include "archiver/engine/seven_zip_locator.h"
#include "archiver/engine/tar_archive_extractor.h"
#include "archiver/engine/tar_gzip_parallel_extractor.h"
#include "archiver/engine/tar_extraction_review.h"
#include "archiver/engine/zip_archive_extractor.h"
#include "platform/foundation/fd_io.h"
#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kInspectionMemberLimit = 500;
constexpr double kTarExtractionFraction = 0.475;
constexpr qint64 kCombineChunkBytes = 4 * 1024 * 1024;
// How long an archive of unknown size is counted before extracting; past that it is extracted
// with the space watched at every look.
constexpr qint64 kUnpackedCountMs = 5000;
// The tools write into an empty private folder, where only the archive's own entries meet: of a
// name the archive holds more than once, the newest copy wins, as with every peer. Whether what
// the destination already holds is kept or replaced is decided when the entries are placed.
constexpr bool kNewestCopyWins = true;

QString combineErrno(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A full disk (or quota) in the archiver's own words; anything else as the system says it.
QString combineWriteFailure(const QString& output, int error) {
  if (error == ENOSPC || error == EDQUOT)
    return QStringLiteral("The disk is full: the joined file “%1” could not be written, and nothing was kept.")
        .arg(QFileInfo(output).fileName());
  return QStringLiteral("Could not write %1: %2").arg(QFileInfo(output).fileName(), combineErrno(error));
}

// A tool that reports success while leaving out what was asked for must not read as a success:
// every chosen member must be there, and an archive with entries must have given something.
std::optional<ArchiverOperationError> archiverMissingExtraction(const ArchiverExtractJob& job,
                                                                std::optional<qint64> expectedEntries,
                                                                const ArchiverExtractionStaging& staging) {
  for (const QString& member : archiverRequestedMembers(job.memberPaths)) {
    const QString name = archiverLandedName(member);
    if (!name.isEmpty() && !staging.holds(name))
      return ArchiverOperationError(ArchiverEngineError::operationFailed(
          -1, QStringLiteral("“%1” could not be extracted from the archive.").arg(member)));
  }
  if (staging.isEmpty() && (!expectedEntries || *expectedEntries > 0))
    return ArchiverOperationError(
        ArchiverEngineError::operationFailed(-1, QStringLiteral("Nothing could be extracted from the archive.")));
  return std::nullopt;
}

// A destination (or the private folder in it) removed while the tool wrote: whatever the tool
// says, nothing of the run is left to place.
std::optional<ArchiverOperationError> archiverVanishedDestination(const ArchiverExtractionStaging& staging) {
  using Whereabouts = ArchiverExtractionStaging::Whereabouts;
  switch (staging.whereabouts()) {
    case Whereabouts::inPlace: return std::nullopt;
    case Whereabouts::destinationGone:
      qlog(QStringLiteral("⚠️ Archiver: the destination was removed while extracting"));
      return ArchiverOperationError(ArchiverSystemError{
          QStringLiteral("The destination folder “%1” was removed during the extraction: nothing was extracted.")
              .arg(staging.destinationPath())});
    case Whereabouts::stagingGone:
      qlog(QStringLiteral("⚠️ Archiver: the working folder was removed while extracting"));
      return ArchiverOperationError(ArchiverSystemError{
          QStringLiteral("The files being extracted into “%1” were removed before the extraction finished: nothing was "
                         "extracted.")
              .arg(staging.destinationPath())});
  }
  return std::nullopt;
}

// zipinfo shows a control character as "^A" ("^?" for DEL); unzip leaves them out of the names
// it writes. The name unzip wrote, for a listed name that holds any.
std::optional<QString> archiverUnzipNameWithoutControls(const QString& listed) {
  QString written;
  bool controls = false;
  for (qsizetype i = 0; i < listed.size(); ++i) {
    const QChar c = listed.at(i);
    if (c == QLatin1Char('^') && i + 1 < listed.size()) {
      const QChar next = listed.at(i + 1);
      if ((next >= QLatin1Char('@') && next <= QLatin1Char('_')) || next == QLatin1Char('?')) {
        controls = true;
        ++i;
        continue;
      }
    }
    written += c;
  }
  return controls ? std::optional<QString>(written) : std::nullopt;
}

// The listed names unzip wrote under other names (without their control characters), each with
// the name it wrote.
QList<std::pair<QString, QString>> archiverUnzipRenamed(const ArchiverExtractionCensus& census,
                                                        const ArchiverExtractionStaging& staging) {
  QList<std::pair<QString, QString>> renamed;
  for (const QString& name : census.names) {
    const std::optional<QString> written = archiverUnzipNameWithoutControls(name);
    if (!written || staging.holds(archiverLandedName(name))) continue;
    if (const QString landed = archiverLandedName(*written); !landed.isEmpty() && staging.holds(landed))
      renamed.append({name, *written});
  }
  return renamed;
}

QString archiverRenamedMessage(const QList<std::pair<QString, QString>>& renamed) {
  QStringList said;
  for (qsizetype i = 0; i < std::min<qsizetype>(renamed.size(), 5); ++i)
    said << QStringLiteral("“%1” was extracted as “%2”.").arg(renamed[i].first, renamed[i].second);
  if (renamed.size() > 5) said << QStringLiteral("%1 more items were renamed the same way.").arg(renamed.size() - 5);
  return QStringLiteral("Control characters were left out of some names (unzip does not write them): ") +
         said.join(QLatin1Char(' '));
}

// unzip's warnings stand for a success when every entry the listing names has arrived (under the
// name unzip gives it), or was left out with its reason.
std::optional<ArchiverOperationError> archiverUnzipWarningFailure(const ArchiverExtractionCensus& census,
                                                                  const QList<ArchiverLeftOut>& leftOut,
                                                                  const QList<std::pair<QString, QString>>& renamed,
                                                                  const ArchiverExtractionStaging& staging) {
  for (const QString& name : census.names) {
    if (std::any_of(leftOut.begin(), leftOut.end(), [&](const ArchiverLeftOut& entry) { return entry.name == name; }) ||
        std::any_of(renamed.begin(), renamed.end(), [&](const auto& pair) { return pair.first == name; }))
      continue;
    const QString landed = archiverLandedName(name);
    if (landed.isEmpty() || staging.holds(landed)) continue;
    qlog(QStringLiteral("📦 Archiver: unzip warned and left out a listed entry"));
    return ArchiverOperationError(ZipArchiveExtractorError{
        ZipArchiveExtractorError::Kind::extractFailed, 1,
        QStringLiteral("unzip found problems in the archive and could not extract all of it (“%1” is missing).").arg(name)});
  }
  return std::nullopt;
}

// Whether a listed name leads out of the folder it is extracted into: an absolute one, or one
// whose ".." climb above it ("sub/../../up.txt").
bool archiverNameLeadsOutside(const QString& name) {
  if (name.startsWith(QLatin1Char('/'))) return true;
  int depth = 0;
  for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    depth += part == QLatin1String("..") ? -1 : 1;
    if (depth < 0) return true;
  }
  return false;
}

// A tool's messages as they arrive, up to a bound.
class ArchiverMessageLog {
 public:
  void feed(const QString& text) {
    QMutexLocker locker(&m_lock);
    if (m_text.size() < kKept) m_text += text;
  }
  QString text() const {
    QMutexLocker locker(&m_lock);
    return m_text;
  }

 private:
  static constexpr qsizetype kKept = 256 * 1024;
  mutable QMutex m_lock;
  QString m_text;
};

}  // namespace

void ArchiverCoordinator::keepListing(const QString& path, const QList<ArchiveMemberPreview>& members) {
  const QFileInfo info(path);
  QMutexLocker locker(&m_stateLock);
  m_keptListing = ReusableListing{info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(), members};
}

std::optional<QList<ArchiveMemberPreview>> ArchiverCoordinator::keptListing(const QString& path) const {
  const QFileInfo info(path);
  QMutexLocker locker(&m_stateLock);
  // The same file, unchanged since it was listed.
  if (!m_keptListing || m_keptListing->path != info.absoluteFilePath() || m_keptListing->bytes != info.size() ||
      m_keptListing->modifiedMs != info.lastModified().toMSecsSinceEpoch())
    return std::nullopt;
  return m_keptListing->members;
}

namespace {

// What a complete listing's chosen members take on the disk; none when a size is missing.
std::optional<ArchiverSpaceNeed> listedSpaceNeed(const QList<ArchiveMemberPreview>& members,
                                                 const std::optional<QStringList>& memberPaths, qint64 block) {
  const QStringList selection = archiverRequestedMembers(memberPaths);
  qint64 bytes = 0;
  qint64 entries = 0;
  for (const ArchiveMemberPreview& member : members) {
    if (!archiverMemberSelected(member.path, selection)) continue;
    if (!member.uncompressedSize) return std::nullopt;
    bytes += archiverBytesOnDisk(*member.uncompressedSize, block);
    ++entries;
  }
  ArchiverSpaceNeed need = ArchiverSpaceNeed::fitting(bytes);
  need.entries = entries;
  return need;
}

// An archive whose listing gives no size (a stream that records none, whatever its name) is
// counted by unpacking it to nowhere: refused when the count passes the free space, sized when
// it ends in time; otherwise unknown, with what was counted as its floor and the count's pace.
ArchiverSpaceNeed countedSevenZipNeed(const ArchiverExtractJob& job, const std::optional<ArchiverExtractionCensus>& census,
                                      qint64 free, qint64 block, const std::shared_ptr<ArchiverListProbeToken>& token,
                                      const std::function<bool()>& isCancelled, SevenZipLocator& locator) {
  using End = SevenZipArchiveReader::UnpackedCount::End;
  SevenZipArchiveReader::CountRequest request{job.archiveURL, job.password, job.memberPaths, free,
                                              kUnpackedCountMs, token, isCancelled};
  const auto counted = SevenZipArchiveReader::countUnpacked(request, locator);
  if (!counted.ok()) return {};
  const SevenZipArchiveReader::UnpackedCount& count = counted.value();
  qlog(QStringLiteral("📦 Archiver: the listing gives no size; %1 bytes counted by unpacking to nowhere").arg(count.bytes));
  if (count.end == End::pastLimit) return ArchiverSpaceNeed::countedPast(count.bytes);
  if (count.end == End::complete) {
    // Each entry may take a part-filled block more than its bytes.
    ArchiverSpaceNeed need = ArchiverSpaceNeed::fitting(count.bytes + (census ? census->entries : 1) * std::max<qint64>(block, 1));
    if (census) need.entries = census->entries;
    return need;
  }
  ArchiverSpaceNeed need;
  need.floor = count.bytes;
  need.pace = count.bytesPerSecond;
  return need;
}

}  // namespace

bool archiverUsesTarTool(std::optional<ArchiverSupportedArchive::Kind> kind, bool sevenZipFound) {
  using Kind = ArchiverSupportedArchive::Kind;
  if (!kind) return false;
  if (*kind == Kind::tarPlain || *kind == Kind::tarGzip) return true;
  // 7-Zip opens only the outer compression layer of a compressed tar and would hand the user a
  // bare .tar; GNU tar reads the whole archive (its compressors are part of the system).
  return sevenZipFound && (*kind == Kind::tarBzip2 || *kind == Kind::tarXz || *kind == Kind::tarZstd);
}

ArchiverOutcome<ArchiverCoordinator::Done> ArchiverCoordinator::runExtractArchive(const ArchiverExtractJob& job,
                                                                                const ProgressHandler& onProgress,
                                                                                const Claim& claim) {
  using Stage = ArchiverProgress::Stage;
  using Kind = ArchiverSupportedArchive::Kind;
  using Verdict = ArchiverSpaceNeed::Verdict;
  const Registration operation = beginOperation(claim);
  const std::function<bool()> isCancelled = ArchiverUserCancelFlag::query(operation.flag);
  if (isCancelled()) return ArchiverEngineError::cancelled();  // cancelled before its worker started

  const qint64 archiveBytes = itemByteSize(job.archiveURL);
  const std::shared_ptr<ArchiverProgressPipeline> pipeline = makePipeline(ArchiveOperation::extract, archiveBytes, onProgress);
  registerActiveOperation(operation.token, operation.flag, pipeline);
  pipeline->reportImmediately(Stage::processing, QStringLiteral("Extracting…"), 0);

  const bool sevenZipFound = m_locator.locateSevenZipTool().has_value();
  const std::optional<Kind> kind = ArchiverSupportedArchive::kind(job.archiveURL);
  // Numbered volumes are read together by 7-Zip, straight from the set: never joined first.
  const bool volumes = ArchiverSupportedArchive::isFirstVolume(job.archiveURL);
  const bool tar = !volumes && archiverUsesTarTool(kind, sevenZipFound);
  const bool zip = !volumes && kind && *kind == Kind::zip;
  if (!sevenZipFound && !tar && !zip) return ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip"));
  const bool withSevenZip = sevenZipFound && !tar;

  // What the archive will write, before anything is written: the free space must hold it.
  const std::optional<qint64> free = archiverFreeBytes(job.destinationDirectory);
  const qint64 block = archiverBlockBytes(job.destinationDirectory);
  const std::optional<qint64> freeInodes = archiverFreeInodes(job.destinationDirectory);
  const ArchiverSpaceRequest spaceRequest{job.archiveURL, kind.value_or(Kind::tarPlain), job.memberPaths, free.value_or(0),
                                          block,          freeInodes,                    operation.token, isCancelled};
  std::optional<ArchiverExtractionCensus> census;
  ArchiverSpaceNeed need;
  if (withSevenZip) {
    SevenZipArchiveReader::CensusRequest request{job.archiveURL, job.password, job.memberPaths, operation.token, isCancelled};
    const auto listed = SevenZipArchiveReader::census(request, m_locator);
    if (isCancelled()) return ArchiverEngineError::cancelled();
    if (listed.ok()) census = listed.value();
    else qlog(QStringLiteral("📦 Archiver: the archive could not be listed before extracting: ") + listed.errorDescription());
    // A plain gzip file lists the size its trailer records, which wraps at 4 GiB.
    if (free && kind == Kind::gzip && !volumes) need = archiverGzipSpaceNeed(spaceRequest, census ? census->bytes : std::nullopt, m_tools);
    else if (census && census->bytes) need = ArchiverSpaceNeed::fitting(archiverBytesOnDisk(census->sizes, block));
    if (free && need.verdict == Verdict::unknown && need.floor <= *free) {
      const ArchiverSpaceNeed counted = countedSevenZipNeed(job, census, *free, block, operation.token, isCancelled, m_locator);
      if (counted.verdict != Verdict::unknown || counted.floor > need.floor) need = counted;
    }
  } else if (zip) {
    census = ZipArchiveExtractor::census(job.archiveURL, job.memberPaths, m_tools);
    if (census && census->bytes) need = ArchiverSpaceNeed::fitting(archiverBytesOnDisk(census->sizes, block));
  } else if (free) {
    const std::optional<QList<ArchiveMemberPreview>> listed = keptListing(job.archiveURL);
    const std::optional<ArchiverSpaceNeed> known = listed ? listedSpaceNeed(*listed, job.memberPaths, block) : std::nullopt;
    if (known) qlog(QStringLiteral("📦 Archiver: sized from the listing the inspection made"));
    need = known ? *known : archiverTarSpaceNeed(spaceRequest, m_tools);
  }
  if (isCancelled()) return ArchiverEngineError::cancelled();
  if (free) {
    if (need.verdict == Verdict::fits && need.bytes > *free) need = ArchiverSpaceNeed::over(need.bytes, false);
    if (need.verdict == Verdict::tooBig) {
      qlog(QStringLiteral("📦 Archiver: %1 bytes%2 to extract, %3 free: refused")
               .arg(need.bytes)
               .arg(need.atLeast ? QStringLiteral(" at least") : QString())
               .arg(*free));
      return ArchiverOperationError(ArchiverSystemError{need.counted ? archiverCountedPastSpaceMessage(*free)
                                                                     : archiverNotEnoughSpaceMessage(need.bytes, *free, need.atLeast)});
    }
    // Unpacked, an archive is rarely smaller than itself.
    if (need.verdict == Verdict::unknown && archiveBytes > *free) {
      qlog(QStringLiteral("📦 Archiver: unknown size, the archive alone (%1 bytes) exceeds the %2 free: refused")
               .arg(archiveBytes)
               .arg(*free));
      return ArchiverOperationError(ArchiverSystemError{archiverArchiveLargerThanSpaceMessage(archiveBytes, *free)});
    }
    if (need.verdict == Verdict::unknown) qlog(QStringLiteral("📦 Archiver: the size is unknown before extracting"));
  }
  // Every entry takes an inode however small it is, so does every folder on the way to one
  // (listed or not), and the private folder one more.
  const std::optional<qint64> listedEntries =
      census ? std::optional<qint64>(std::max(census->entries, archiverMadePathCount(census->names))) : need.entries;
  if (freeInodes && listedEntries && *listedEntries + 1 > *freeInodes) {
    qlog(QStringLiteral("📦 Archiver: %1 entries%2 to extract, %3 inodes free: refused")
             .arg(*listedEntries)
             .arg(need.entriesAtLeast ? QStringLiteral(" at least") : QString())
             .arg(*freeInodes));
    return ArchiverOperationError(
        ArchiverSystemError{archiverTooManyEntriesMessage(*listedEntries, std::max<qint64>(*freeInodes - 1, 0), need.entriesAtLeast)});
  }

  // The tool extracts into an empty private folder; the entries are placed from there, and only
  // once everything has been extracted.
  QString prepareError;
  std::unique_ptr<ArchiverExtractionStaging> staging =
      ArchiverExtractionStaging::prepare(job.destinationDirectory, &prepareError);
  if (!staging) return ArchiverOperationError(ArchiverSystemError{prepareError});
  const QString madeDestination =
      staging->createdDestination() ? QDir::cleanPath(QDir(job.destinationDirectory).absolutePath()) : QString();
  // Whatever ends the run early leaves the destination as it was: the private folder goes, and a
  // destination made for this run goes too (it holds nothing else).
  const auto abandon = [&](ArchiverOperationError error) -> ArchiverOutcome<Done> {
    staging.reset();
    if (!madeDestination.isEmpty()) QDir().rmdir(madeDestination);
    return error;
  };

  // Entries whose result depends on their order in the archive (a name that is a link and then a
  // file, a folder and a file, a link with entries below it) are placed by the coordinator itself
  // once the tool has written the others, as bsdtar places them: the tool never meets them. So
  // is every link 7-Zip would make (each build of it makes and checks them its own way).
  ArchiverReplaySelection replay = census ? archiverReplaySelection(census->inOrder, withSevenZip) : ArchiverReplaySelection();
  QList<ArchiverLeftOut> leftOut;
  std::optional<ArchiverOperationError> failure;
  std::optional<qint64> expectedEntries = census ? std::optional<qint64>(census->entries) : need.entries;
  bool ranOutOfSpace = false;
  bool ranOutOfInodes = false;
  bool filledTheDisk = false;
  QString warning;
  const bool everyEntryReplayed = census && !census->inOrder.isEmpty() && replay.entries.size() == census->inOrder.size();
  ArchiverWriteOutRequest writeOutRequest;
  writeOutRequest.archivePath = job.archiveURL;
  writeOutRequest.password = job.password;
  writeOutRequest.token = operation.token;
  writeOutRequest.isCancelled = isCancelled;
  if (!replay.isEmpty())
    qlog(QStringLiteral("📦 Archiver: %1 entries depend on their order in the archive: placed one by one").arg(replay.entries.size()));
  {
    ArchiverToolWatch::Options watching;
    watching.token = operation.token;
    // Whatever the listing said: a listing can lie about sizes, and the blocks many small files
    // take are only an estimate.
    if (free) watching.spaceFolder = staging->stagingPath();
    if (need.verdict == Verdict::fits) watching.expectedBytes = need.bytes;
    else if (need.floor > 0) watching.expectedBytes = need.floor;
    watching.knownPace = need.pace;
    if (!need.entriesAtLeast) watching.expectedEntries = listedEntries;
    // unzip prints an entry's line before its data: a big entry would hold the bar still.
    if (zip && !withSevenZip && census && census->bytes && *census->bytes > 0) {
      watching.count = ArchiverToolWatch::Count::written;
      std::weak_ptr<ArchiverProgressPipeline> weak = pipeline;
      watching.onBytes = [weak, total = double(*census->bytes)](qint64 written) {
        if (auto live = weak.lock())
          live->report(Stage::processing, std::nullopt,
                       std::clamp(double(written) / total, 0.0, 1.0) * ArchiverProgressPipeline::kToolShare);
      };
    }
    ArchiverToolWatch watch(watching);

    if (withSevenZip) {
      SevenZipArchiveReader::ExtractRequest request;
      request.archivePath = job.archiveURL;
      request.destinationFolder = staging->stagingPath();
      request.password = job.password;
      request.memberPaths = job.memberPaths;
      request.replaceExistingFiles = kNewestCopyWins;
      request.linksByCaller = census.has_value();
      request.excludedPaths = replay.keptFromTheTool;
      request.token = operation.token;
      request.isCancelled = isCancelled;
      request.onOutputText = archiverSevenZipFeed(pipeline);
      request.onErrorText = archiverSevenZipFeed(pipeline);
      qlog(QStringLiteral("📦 Archiver: extracting with 7-Zip: ") +
           archiverLoggedCommand(QStringLiteral("7-Zip"),
                                 SevenZipArchiveReader::extractArguments(
                                     request, SevenZipArchiveReader::namesGoInAList(request.excludedPaths)
                                                  ? QStringLiteral("(a list of %1 names)").arg(request.excludedPaths.size())
                                                  : QString())));
      if (!everyEntryReplayed) failure = ArchiverOperationError::from(SevenZipArchiveReader::extract(request, m_locator));
      if (!failure && !replay.isEmpty())
        failure = archiverPlaceReplayed(census->inOrder, replay, replay.roots, false, *staging, ArchiverToolFailure::Tool::sevenZip,
                                        writeOutRequest, [this](const ArchiverWriteOutRequest& out) {
                                          return SevenZipArchiveReader::writeOut(out, m_locator);
                                        }, leftOut);
      if (!failure && !census) staging->repairLinksIntoItself();
    } else if (tar) {
      TarArchiveExtractor::ExtractRequest request;
      request.archivePath = job.archiveURL;
      request.destinationFolder = staging->stagingPath();
      request.memberPaths = job.memberPaths;
      request.replaceExistingFiles = kNewestCopyWins;
      if (kind == Kind::tarGzip) request.decompressor = TarArchiveExtractor::gzipDecompressorFor(job.archiveURL, m_tools);
      request.token = operation.token;
      request.isCancelled = isCancelled;
      // tar tells nothing of its progress: the bar stands half-way while it works.
      pipeline->reportImmediately(Stage::processing, QStringLiteral("Extracting…"), kTarExtractionFraction);
      std::weak_ptr<ArchiverProgressPipeline> weak = pipeline;
      auto messages = std::make_shared<ArchiverMessageLog>();
      request.onOutputText = [weak, messages](const QString& text) {
        messages->feed(text);
        if (auto live = weak.lock()) live->report(Stage::processing, std::nullopt, kTarExtractionFraction);
      };
      // The names tar gives are what it extracted.
      auto written = std::make_shared<TarWrittenNames>();
      request.onEntryText = [written](const QString& text) { written->feed(text); };
      bool readHere = false;
      if (kind == Kind::tarGzip && archiverLooksLikeGzip(job.archiveURL) &&
          archiverRequestedMembers(job.memberPaths).isEmpty()) {
        TarGzipParallelExtractor::Result read = TarGzipParallelExtractor::extract(
            {job.archiveURL, staging->stagingPath(), operation.token, isCancelled});
        switch (read.outcome) {
          case TarGzipParallelExtractor::Result::Outcome::extracted:
            qlog(QStringLiteral("📦 Archiver: extracted %1 entries by several writers at once").arg(read.printedNames.size()));
            // One name at a time, each let go once fed: a million names are held once, not three times.
            for (QString& name : read.printedNames) written->feed(std::exchange(name, QString()) + QLatin1Char('\n'));
            readHere = true;
            break;
          case TarGzipParallelExtractor::Result::Outcome::stopped:
            failure = ArchiverOperationError(TarArchiveExtractorError{TarArchiveExtractorError::Kind::cancelled});
            readHere = true;
            break;
          case TarGzipParallelExtractor::Result::Outcome::declined:
            qlog(QStringLiteral("📦 Archiver: left to tar (%1)").arg(read.reason));
            break;
        }
      }
      if (!readHere) {
        qlog(QStringLiteral("📦 Archiver: extracting with tar: ") +
             archiverLoggedCommand(m_tools.tar, TarArchiveExtractor::extractArguments(request)));
        failure = ArchiverOperationError::from(TarArchiveExtractor::extract(request, m_tools));
      }
      expectedEntries = written->lines();
      // tar has met them already, its own way: what depends on the order is listed now, and
      // placed again.
      const QStringList names = written->names();
      const TarArchiveExtractorError* tarFailure = failure ? failure->as<TarArchiveExtractorError>() : nullptr;
      const bool complained = tarFailure && tarFailure->kind == TarArchiveExtractorError::Kind::extractFailed;
      TarListedOrder listed(job.archiveURL, m_tools, names);
      QList<ArchiverListedEntry> ordered;
      if ((complained || archiverNamesMayDependOnOrder(names)) && !isCancelled()) {
        const QStringList selection = archiverRequestedMembers(job.memberPaths);
        for (const ArchiverListedEntry& entry : listed.entries())
          if (archiverMemberSelected(entry.name, selection)) ordered << entry;
        replay = archiverReplaySelection(ordered, false);
      }
      if (complained && !isCancelled())
        if (const std::optional<QList<ArchiverLeftOut>> refused = tarRefusedEntries(
                messages->text(), [&replay](const QString& name) { return archiverReplayCovers(replay, name); })) {
          if (!refused->isEmpty())
            qlog(QStringLiteral("📦 Archiver: tar refused %1 entries that would leave the destination: left out")
                     .arg(refused->size()));
          leftOut += *refused;
          failure.reset();
        }
      if (!failure && !replay.isEmpty() && !isCancelled()) {
        for (const QString& root : replay.roots) staging->removeEntry(archiverLandedName(root));
        failure = archiverPlaceReplayed(ordered, replay, replay.roots, true, *staging, ArchiverToolFailure::Tool::tar,
                                        writeOutRequest, [this](const ArchiverWriteOutRequest& out) {
                                          return TarArchiveExtractor::writeOut(out, m_tools);
                                        }, leftOut);
      }
    } else {
      ZipArchiveExtractor::ExtractRequest request;
      request.archivePath = job.archiveURL;
      request.destinationFolder = staging->stagingPath();
      request.password = job.password;
      request.memberPaths = job.memberPaths;
      request.excludedPaths = replay.names;
      request.replaceExistingFiles = kNewestCopyWins;
      request.token = operation.token;
      request.isCancelled = isCancelled;
      request.onOutputText = archiverAccumulatorFeed(
          std::make_shared<ZipLineByteAccumulator>(pipeline->totalBytes(), QHash<QString, qint64>()), pipeline);
      qlog(QStringLiteral("📦 Archiver: extracting with unzip: ") +
           archiverLoggedCommand(m_tools.unzip, ZipArchiveExtractor::extractArguments(request)));
      // unzip given nothing to write says the chosen items are not there.
      if (!everyEntryReplayed) failure = ArchiverOperationError::from(ZipArchiveExtractor::extract(request, m_tools));
      const ZipArchiveExtractorError* unzip = failure ? failure->as<ZipArchiveExtractorError>() : nullptr;
      const bool onlyWarned = unzip && unzip->kind == ZipArchiveExtractorError::Kind::extractedWithWarnings;
      if ((!failure || onlyWarned) && !replay.isEmpty() && !isCancelled())
        if (std::optional<ArchiverOperationError> replayed = archiverPlaceReplayed(
                census->inOrder, replay, replay.names, false, *staging, ArchiverToolFailure::Tool::unzip, writeOutRequest,
                [this](const ArchiverWriteOutRequest& out) { return ZipArchiveExtractor::writeOut(out, m_tools); }, leftOut))
          failure = replayed;
    }
    ranOutOfSpace = watch.ranOutOfSpace();
    ranOutOfInodes = watch.ranOutOfInodes();
    // Stopped "before the disk was full" only when it was: the tool found no room, or the disk
    // was seen with less than a block free.
    if (ranOutOfSpace) {
      const std::optional<qint64> lowest = watch.lowestFree();
      filledTheDisk = (lowest && *lowest < std::max<qint64>(block, 1)) ||
                      (failure && failure->errorDescription().startsWith(QLatin1String("The disk is full")));
    }
  }
  // What ended the run, most telling first: the space running out (the watch ended the tool),
  // the user's cancel, a destination that went away, then the tool's own verdict.
  if (ranOutOfInodes) return abandon(ArchiverSystemError{archiverRanOutOfInodesMessage(freeInodes.value_or(0))});
  if (ranOutOfSpace)
    return abandon(ArchiverSystemError{filledTheDisk ? archiverFilledTheDiskMessage(*free) : archiverRanOutOfSpaceMessage(*free)});
  if (isCancelled()) return abandon(ArchiverEngineError::cancelled());
  if (std::optional<ArchiverOperationError> gone = archiverVanishedDestination(*staging)) return abandon(*gone);
  // unzip writes names without their control characters: said, never a failure.
  const QList<std::pair<QString, QString>> renamed =
      zip && !withSevenZip && census ? archiverUnzipRenamed(*census, *staging) : QList<std::pair<QString, QString>>();
  if (failure) {
    const ZipArchiveExtractorError* unzip = failure->as<ZipArchiveExtractorError>();
    if (!unzip || unzip->kind != ZipArchiveExtractorError::Kind::extractedWithWarnings) return abandon(*failure);
    if (!census) return abandon(ZipArchiveExtractorError{ZipArchiveExtractorError::Kind::extractFailed, 1,
                                                         ArchiverToolFailure::describe(ArchiverToolFailure::Tool::unzip,
                                                                                       ArchiverToolFailure::Work::extract, 1, {})});
    if (std::optional<ArchiverOperationError> missing = archiverUnzipWarningFailure(*census, leftOut, renamed, *staging))
      return abandon(*missing);
    warning = unzip->message;
    qlog(QStringLiteral("📦 Archiver: unzip warned, and every listed entry arrived: a success with a warning"));
  }
  if (std::optional<ArchiverOperationError> missing = archiverMissingExtraction(job, expectedEntries, *staging))
    return abandon(*missing);
  if (!renamed.isEmpty()) {
    qlog(QStringLiteral("📦 Archiver: unzip wrote %1 names without their control characters").arg(renamed.size()));
    warning += (warning.isEmpty() ? QString() : QStringLiteral(" ")) + archiverRenamedMessage(renamed);
  }
  // 7-Zip puts such names inside without a word; unzip says it, and so do we.
  if (withSevenZip && census && warning.isEmpty() &&
      std::any_of(census->names.begin(), census->names.end(), archiverNameLeadsOutside)) {
    qlog(QStringLiteral("📦 Archiver: 7-Zip put entries whose names lead outside inside the destination"));
    warning = ArchiverToolFailure::namesLedInside();
  }

  // The tool has finished everything: only now does anything reach the destination, each entry
  // by one rename.
  const ArchiverExtractionStaging::Placement placement = staging->place(job.replaceExistingFiles);
  staging.reset();
  if (!placement.kept.isEmpty())
    qlog(QStringLiteral("📦 Archiver: %1 existing item(s) kept in the destination").arg(placement.kept.size()));
  if (!placement.failed.isEmpty())
    return ArchiverEngineError::operationFailed(
        -1, QStringLiteral("Some extracted items could not be placed in the destination folder: %1")
                .arg(placement.failed.first()));
  pipeline->reportImmediately(Stage::finalizing, QStringLiteral("Extraction complete"), 1.0);
  // A name the archive holds more than once is left out once (archiverLeftOutMessage).
  if (!leftOut.isEmpty()) warning = archiverLeftOutMessage(leftOut) + (warning.isEmpty() ? QString() : QLatin1Char(' ') + warning);
  if (!placement.kept.isEmpty())
    warning += (warning.isEmpty() ? QString() : QStringLiteral(" ")) + archiverKeptMessage(placement.kept);
  return Done{warning};
}

ArchiverOutcome<ArchiverArchiveInfo> ArchiverCoordinator::runInspectArchive(const QString& archivePath,
                                                                            const std::optional<QString>& password) {
  using Kind = ArchiverSupportedArchive::Kind;
  const std::optional<Kind> kind = ArchiverSupportedArchive::kind(archivePath);
  if (!kind) return ArchiverEngineError::operationFailed(-1, QStringLiteral("Unsupported archive format."));

  ArchiverArchiveInfo info;
  info.archiveURL = archivePath;
  info.kind = *kind;
  info.byteCount = itemByteSize(archivePath);

  const bool sevenZipFound = m_locator.locateSevenZipTool().has_value();
  if (sevenZipFound && !archiverUsesTarTool(kind, true)) {
    SevenZipArchiveReader::ListRequest request;
    request.archivePath = archivePath;
    request.password = password;
    request.memberLimit = kInspectionMemberLimit;
    const auto listing = SevenZipArchiveReader::listMembers(request, m_locator);
    if (listing.ok()) {
      info.members = listing.value().members;
      info.memberCount = listing.value().memberCount;  // every entry, also those not kept for display
      if (listing.value().truncated) info.warningMessage = QStringLiteral("Listing truncated for display.");
      return info;
    }
    const std::optional<ArchiverOperationError> error =
        listing.error() ? std::optional<ArchiverOperationError>(*listing.error()) : std::nullopt;
    if (error && error->isPasswordRequired()) {
      info.needsPassword = true;
      return info;
    }
    if (error && error->isWrongPassword()) return *error;
    qlog(QStringLiteral("📦 Archiver: listing failed, shown as unverified: ") + listing.errorDescription());
    info.warningMessage = QStringLiteral("This archive could not be fully verified. You can still try extracting it.");
    return info;
  }

  if (ArchiverSupportedArchive::isFirstVolume(archivePath)) return ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip"));
  if (archiverUsesTarTool(kind, sevenZipFound)) {
    // What the window shows, and no more: past that, the rest of a compressed tar would have to
    // be decompressed just to be listed.
    const auto listing = TarArchiveExtractor::listFirstMembers(archivePath, kInspectionMemberLimit, m_tools);
    if (!listing.ok()) {
      if (listing.error()) return ArchiverOperationError(*listing.error());
      return ArchiverOperationError(*listing.systemError());
    }
    info.members = listing.value().members;
    if (listing.value().complete) {
      info.memberCount = int(info.members.size());
      keepListing(archivePath, info.members);
    } else {
      info.warningMessage = QStringLiteral("Listing truncated for display.");
    }
    return info;
  }
  if (*kind == Kind::zip) {
    const auto listing = ZipArchiveExtractor::listMembers(archivePath, password, m_tools);
    if (!listing.ok()) {
      if (listing.error() && listing.error()->kind == ZipArchiveExtractorError::Kind::requiresPassword) {
        info.needsPassword = true;
        return info;
      }
      if (listing.error()) return ArchiverOperationError(*listing.error());
      return ArchiverOperationError(*listing.systemError());
    }
    info.members = listing.value();
    info.memberCount = int(info.members.size());
    return info;
  }
  return ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip"));
}

ArchiverOutcome<QString> ArchiverCoordinator::runCombineSplitFiles(const ArchiverSplitFileSupport::SplitFileSet& set,
                                                                   const QString& outputPath,
                                                                   const ProgressHandler& onProgress,
                                                                   const Claim& claim) {
  using Stage = ArchiverProgress::Stage;
  const Registration operation = beginOperation(claim);
  const std::function<bool()> isCancelled = ArchiverUserCancelFlag::query(operation.flag);
  if (isCancelled()) return ArchiverEngineError::cancelled();  // cancelled before its worker started

  qint64 total = 0;
  for (const QString& part : set.partURLs) total += itemByteSize(part);
  const std::shared_ptr<ArchiverProgressPipeline> pipeline = makePipeline(ArchiveOperation::extract, total, onProgress);
  registerActiveOperation(operation.token, operation.flag, pipeline);
  pipeline->reportImmediately(Stage::processing, QStringLiteral("Combining split files…"), 0);

  const ArchiverOutcome<QString> joined = archiverCombineParts(set.partURLs, outputPath, total, isCancelled,
                                                               [&pipeline](double fraction) {
                                                                 pipeline->report(Stage::processing, std::nullopt, fraction);
                                                               });
  if (!joined.ok()) return joined;
  pipeline->reportImmediately(Stage::finalizing, QStringLiteral("Combine complete"), 1.0);
  return joined;
}

ArchiverOutcome<QString> archiverCombineParts(const QStringList& partPaths, const QString& outputPath, qint64 totalBytes,
                                              const std::function<bool()>& isCancelled,
                                              const std::function<void(double)>& onFraction) {
  const QString output = QDir::cleanPath(QFileInfo(outputPath).absoluteFilePath());
  // The joined file is the parts' sum exactly: what does not fit is refused before a byte is written.
  const QString folder = QFileInfo(output).absolutePath();
  if (const std::optional<qint64> free = archiverFreeBytes(folder)) {
    const qint64 needed = archiverBytesOnDisk(totalBytes, archiverBlockBytes(folder));
    if (needed > *free) {
      qlog(QStringLiteral("📦 Archiver: the joined file takes %1 bytes, %2 free: refused").arg(needed).arg(*free));
      return ArchiverOperationError(ArchiverSystemError{archiverJoinedFileTooBigMessage(totalBytes, *free)});
    }
  }
  if (!QDir().mkpath(folder))
    return ArchiverOperationError(ArchiverSystemError{QStringLiteral("Could not create the folder %1.").arg(folder)});
  // The parts are joined under a hidden name and published only whole, never over a file.
  const QString staged = NoClobberFile::stagingPath(output);
  const int fd = ::open(QFile::encodeName(staged).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return ArchiverEngineError::operationFailed(-1, QStringLiteral("Could not create output file."));
  const auto abandon = [&](ArchiverOperationError error) -> ArchiverOutcome<QString> {
    ::close(fd);
    ::unlink(QFile::encodeName(staged).constData());
    return error;
  };

  QByteArray buffer(kCombineChunkBytes, Qt::Uninitialized);
  qint64 written = 0;
  const double total = double(std::max<qint64>(totalBytes, 1));
  for (const QString& part : partPaths) {
    if (isCancelled && isCancelled()) return abandon(ArchiverEngineError::cancelled());
    QFile input(part);
    if (!input.open(QIODevice::ReadOnly))
      return abandon(ArchiverSystemError{QStringLiteral("Could not read %1: %2").arg(QFileInfo(part).fileName(), input.errorString())});
    for (;;) {
      const qint64 length = input.read(buffer.data(), buffer.size());
      if (length < 0)
        return abandon(ArchiverSystemError{QStringLiteral("Could not read %1: %2").arg(QFileInfo(part).fileName(), input.errorString())});
      if (length == 0) break;
      if (!FdIo::writeAll(fd, QByteArray::fromRawData(buffer.constData(), qsizetype(length))))
        return abandon(ArchiverSystemError{combineWriteFailure(output, errno ? errno : EIO)});
      written += length;
      if (onFraction) onFraction(std::clamp(double(written) / total, 0.0, 1.0) * ArchiverProgressPipeline::kToolShare);
      if (isCancelled && isCancelled()) return abandon(ArchiverEngineError::cancelled());
    }
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(QFile::encodeName(staged).constData());
    return ArchiverOperationError(ArchiverSystemError{combineWriteFailure(output, error)});
  }
  QString publishError;
  const QString published = NoClobberFile::publish(staged, output, &publishError);
  if (published.isEmpty()) {
    ::unlink(QFile::encodeName(staged).constData());
    return ArchiverOperationError(ArchiverSystemError{publishError});
  }
  if (published != output)
    qlog(QStringLiteral("📦 Archiver: %1 exists; the joined file is %2").arg(QFileInfo(output).fileName(), QFileInfo(published).fileName()));
  return published;
}
