#include "archiver/engine/seven_zip_archive_reader.h"

#include "archiver/engine/archiver_partial_output.h"
#include "archiver/engine/archiver_tool_failure.h"
#include "archiver/engine/archiver_tool_run.h"
#include "archiver/engine/archiver_tool_table.h"
#include "archiver/engine/seven_zip_listing_reader.h"
#include "archiver/engine/seven_zip_locator.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <atomic>

namespace {

using Error = SevenZipArchiveReaderError;
using Kind = SevenZipArchiveReaderError::Kind;

bool usable(const std::optional<QString>& password) { return password && !password->isEmpty(); }

// What 7-Zip reads at its password prompt.
std::optional<QByteArray> passwordInput(const std::optional<QString>& password, int times = 1) {
  if (!usable(password)) return std::nullopt;
  QByteArray input;
  for (int i = 0; i < times; ++i) input += password->toUtf8() + '\n';
  return input;
}

Error sevenZipError(Kind kind, qint32 exitCode = 0, const QString& message = {}) { return Error{kind, exitCode, message}; }

bool showsPasswordHint(const QString& lowered) {
  return lowered.contains(QLatin1String("enter password")) || lowered.contains(QLatin1String("wrong password")) ||
         lowered.contains(QLatin1String("can not open encrypted archive")) ||
         lowered.contains(QLatin1String("cannot open encrypted archive")) ||
         (lowered.contains(QLatin1String("encrypted")) && lowered.contains(QLatin1String("password")));
}

bool showsWrongPassword(const QString& lowered) {
  return lowered.contains(QLatin1String("wrong password")) || lowered.contains(QLatin1String("wrong checksum"));
}

QString withTrailingSlash(const QString& path) { return path.endsWith('/') ? path : path + '/'; }

// What 7-Zip said about a failure: its errors and the end of its output, where it sums up.
QString sevenZipComplaint(const ArchiverToolRun& run) { return run.errorText + '\n' + run.outputText.right(8192); }

// Names past this many bytes go to 7-Zip in a list file: the command line has a bound of its own,
// and an archive may hold tens of thousands of links.
constexpr qsizetype kNamesOnTheCommandLine = 128 * 1024;

// A list file of `names` (one a line, UTF-8) in our own temporary folder, where the command line
// would be too long for them; none where they fit, or where a name holds a line break (a list
// file cannot).
std::unique_ptr<QTemporaryFile> sevenZipNameList(const QStringList& names) {
  if (!SevenZipArchiveReader::namesGoInAList(names)) return nullptr;
  auto file = std::make_unique<QTemporaryFile>(StandardFolders::temporary() + QStringLiteral("/quillora-7zip-names-XXXXXX"));
  if (!file->open()) return nullptr;
  for (const QString& name : names) file->write(name.toUtf8() + '\n');
  return file->flush() ? std::move(file) : nullptr;
}

// The end of a listing's output, where 7-Zip says why it failed.
class ListingTail {
 public:
  void feed(const QByteArray& piece) {
    m_bytes += piece;
    if (m_bytes.size() > 2 * kKept) m_bytes.remove(0, m_bytes.size() - kKept);
  }
  QString text() const {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(m_bytes.right(kKept));
  }

 private:
  static constexpr qsizetype kKept = 8192;
  QByteArray m_bytes;
};

}  // namespace

QString SevenZipArchiveReaderError::errorDescription() const {
  switch (kind) {
    case Kind::listFailed:
      return message.isEmpty() ? QStringLiteral("Could not read the archive (exit code %1).").arg(exitCode) : message;
    case Kind::extractFailed:
      return message.isEmpty() ? QStringLiteral("Extraction failed (exit code %1).").arg(exitCode) : message;
    case Kind::testFailed:
      return message.isEmpty() ? QStringLiteral("Archive test failed (exit code %1).").arg(exitCode) : message;
    case Kind::sevenZipBinaryMissing:
      return QStringLiteral(
          "7-Zip command-line tool not found. Install the 7zip or p7zip-full package (for example: sudo apt install 7zip).");
    case Kind::requiresPassword: return QStringLiteral("This archive is encrypted. Enter the password to view its contents.");
    case Kind::wrongPassword: return QStringLiteral("Wrong password. Try again.");
    case Kind::cancelled: return QStringLiteral("Cancelled.");
  }
  return {};
}

namespace SevenZipArchiveReader {

QProcessEnvironment toolEnvironment() { return archiverParsedOutputEnvironment(); }

QStringList listArguments(const QString& archivePath) {
  return {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-bd"), QStringLiteral("-y"), QStringLiteral("--"),
          archivePath};
}

bool namesGoInAList(const QStringList& names) {
  qsizetype bytes = 0;
  for (const QString& name : names) {
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) return false;
    bytes += name.size() + 4;
  }
  return bytes > kNamesOnTheCommandLine;
}

QStringList extractArguments(const ExtractRequest& request, const QString& excludedList) {
  // Kept files stay untouched unless the user asked to replace them; member names are names,
  // never wildcards or switches.
  QStringList arguments{QStringLiteral("x"),
                        QStringLiteral("-y"),
                        QStringLiteral("-bsp1"),
                        QStringLiteral("-bso1"),
                        QStringLiteral("-mmt=on"),
                        QStringLiteral("-o") + withTrailingSlash(request.destinationFolder),
                        request.replaceExistingFiles ? QStringLiteral("-aoa") : QStringLiteral("-aos"),
                        QStringLiteral("-spd")};
  // Links are left to the caller, which makes them as archived: 7-Zip would root an absolute
  // target in its output folder and refuse some relative ones. What a build writes for one (7zz a
  // file of its target, p7zip's 7z a link of its own) is replaced, so none of them is refused
  // ("-snld20": nothing is ever written below such a link, as what lies below is the caller's too).
  if (request.linksByCaller) arguments << QStringLiteral("-snl-") << QStringLiteral("-snld20");
  if (!excludedList.isEmpty()) arguments << QStringLiteral("-scsUTF-8") << QStringLiteral("-x@") + excludedList;
  else
    for (const QString& excluded : request.excludedPaths) arguments << QStringLiteral("-x!") + excluded;
  arguments << QStringLiteral("--") << request.archivePath;
  arguments += archiverRequestedMembers(request.memberPaths);
  return arguments;
}

QStringList createArguments(const CreateRequest& request) {
  QStringList arguments = sevenZipAddArguments(request.level);
  if (!request.archiveType.isEmpty()) arguments << QStringLiteral("-t") + request.archiveType;
  const QString volume = request.volumeSpec ? request.volumeSpec->trimmed() : QString();
  if (!volume.isEmpty()) arguments << QStringLiteral("-v") + volume;
  if (usable(request.password)) {
    arguments << QStringLiteral("-p");
    if (request.archiveType == QLatin1String("7z")) arguments << QStringLiteral("-mhe=on");
    else if (request.archiveType == QLatin1String("zip"))
      arguments << (request.encryption == ZipEncryptionMethod::zipCrypto ? QStringLiteral("-mem=ZipCrypto")
                                                                          : QStringLiteral("-mem=AES256"));
  }
  // Links are stored as links, never followed: a dangling link or a loop is no failure, and
  // nothing outside the chosen items is packed through a link.
  arguments << QStringLiteral("-snl") << QStringLiteral("-spd") << QStringLiteral("--") << request.destinationPath;
  arguments += request.itemPaths;
  return arguments;
}

QStringList testArguments(const QString& archivePath) {
  return {QStringLiteral("t"), QStringLiteral("-y"), QStringLiteral("--"), archivePath};
}

std::optional<QDateTime> readListingDate(const QString& value) { return sevenZipListingDate(value); }

QList<ArchiveMemberPreview> readTechnicalListing(const QString& text, const QString& archivePath) {
  QList<ArchiveMemberPreview> members;
  SevenZipListingReader reader(archivePath, [&members](const SevenZipListedEntry& entry) {
    members.append({entry.path, entry.folder ? std::nullopt : entry.size, entry.modified});
  });
  reader.feed(text.toUtf8());
  reader.finish();
  return members;
}

ArchiverResult<SevenZipMemberListing, SevenZipArchiveReaderError> listMembers(const ListRequest& request,
                                                                             SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return sevenZipError(Kind::sevenZipBinaryMissing);
  const int limit = std::max(0, request.memberLimit);

  // The whole listing streams through the reader: every entry is counted, the first `limit` are
  // kept, and memory stays flat however many there are.
  SevenZipMemberListing listing;
  bool sawEncrypted = false;
  std::optional<SevenZipListedEntry> smallestEncrypted;
  SevenZipListingReader reader(request.archivePath, [&](const SevenZipListedEntry& entry) {
    ++listing.memberCount;
    if (listing.members.size() < limit)
      listing.members.append({entry.path, entry.folder ? std::nullopt : entry.size, entry.modified});
    if (entry.encrypted) {
      sawEncrypted = true;
      if (!entry.folder && (!smallestEncrypted || entry.size.value_or(0) < smallestEncrypted->size.value_or(0)))
        smallestEncrypted = entry;
    }
  });
  ListingTail tail;
  const ArchiverToolRun run = runListingTool(
      *tool, listArguments(request.archivePath), toolEnvironment(),
      [&reader, &tail](const QByteArray& piece) {
        reader.feed(piece);
        tail.feed(piece);
      },
      request.shouldStop, request.token, passwordInput(request.password));
  if (run.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{run.launchError};
  reader.finish();
  listing.truncated = listing.memberCount > listing.members.size();

  // The caller's own stop takes what was read as it is.
  if (request.shouldStop && request.shouldStop()) return listing;
  if (!usable(request.password) && sawEncrypted) return sevenZipError(Kind::requiresPassword);
  const QString combined = run.errorText + '\n' + tail.text();
  const QString lowered = combined.toLower();
  if (!usable(request.password)) {
    if (run.exitStatus != 0) {
      if (showsPasswordHint(lowered)) return sevenZipError(Kind::requiresPassword);
      return sevenZipError(Kind::listFailed, run.exitStatus, combined.trimmed());
    }
  } else if (run.exitStatus != 0) {
    if (showsWrongPassword(lowered)) return sevenZipError(Kind::wrongPassword);
    return sevenZipError(Kind::listFailed, run.exitStatus, combined.trimmed());
  }
  // Names of an encrypted ZIP list under any password: the smallest encrypted file is decrypted
  // once, so a wrong password is told at once and not at extraction.
  if (usable(request.password) && smallestEncrypted) {
    const ArchiverToolRun check = runCapturedTool(
        *tool, {QStringLiteral("t"), QStringLiteral("-y"), QStringLiteral("-spd"), QStringLiteral("--"), request.archivePath,
                smallestEncrypted->path},
        toolEnvironment(), passwordInput(request.password));
    if (check.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{check.launchError};
    if (!check.succeeded() && showsWrongPassword((check.errorText + '\n' + check.outputText).toLower()))
      return sevenZipError(Kind::wrongPassword);
  }
  return listing;
}

ArchiverResult<ArchiverExtractionCensus, SevenZipArchiveReaderError> census(const CensusRequest& request,
                                                                           SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return sevenZipError(Kind::sevenZipBinaryMissing);
  ArchiverExtractionCensus census;
  qint64 bytes = 0;
  bool sized = true;
  const QStringList selection = archiverRequestedMembers(request.memberPaths);
  SevenZipListingReader reader(request.archivePath, [&](const SevenZipListedEntry& entry) {
    if (!archiverMemberSelected(entry.path, selection)) return;
    ++census.entries;
    census.names << entry.path;
    ArchiverListedEntry listed;
    listed.name = entry.path;
    listed.kind = entry.symbolicLink ? ArchiverListedEntry::Kind::link
                  : entry.folder     ? ArchiverListedEntry::Kind::folder
                                     : ArchiverListedEntry::Kind::file;
    // "x -so" writes a link's target as its data.
    listed.streamedBytes = entry.folder ? 0 : entry.size.value_or(0);
    if (entry.linkTarget) listed.target = QFile::encodeName(*entry.linkTarget);
    listed.permissions = entry.permissions;
    listed.modified = entry.modified;
    census.inOrder << listed;
    if (entry.symbolicLink || entry.folder) {
      census.sizes << 0;
      return;
    }
    census.sizes << entry.size.value_or(0);
    if (entry.size) bytes += *entry.size;
    else sized = false;
  }, true);
  ListingTail tail;
  const ArchiverToolRun run = runListingTool(
      *tool, listArguments(request.archivePath), toolEnvironment(),
      [&reader, &tail](const QByteArray& piece) {
        reader.feed(piece);
        tail.feed(piece);
      },
      request.isCancelled, request.token, passwordInput(request.password));
  if (run.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{run.launchError};
  if (run.outcome == ArchiverToolRun::Outcome::cancelled) return sevenZipError(Kind::cancelled);
  reader.finish();
  if (run.exitStatus != 0) {
    const QString combined = run.errorText + '\n' + tail.text();
    const QString lowered = combined.toLower();
    if (usable(request.password) && showsWrongPassword(lowered)) return sevenZipError(Kind::wrongPassword);
    if (showsPasswordHint(lowered)) return sevenZipError(Kind::requiresPassword);
    return sevenZipError(Kind::listFailed, run.exitStatus, combined.trimmed());
  }
  if (sized) census.bytes = bytes;
  return census;
}

ArchiverResult<UnpackedCount, SevenZipArchiveReaderError> countUnpacked(const CountRequest& request, SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return sevenZipError(Kind::sevenZipBinaryMissing);
  QStringList arguments{QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("-y"), QStringLiteral("-bd"),
                        QStringLiteral("-spd"), QStringLiteral("--"), request.archivePath};
  arguments += archiverRequestedMembers(request.memberPaths);
  UnpackedCount count;
  QElapsedTimer clock;
  clock.start();
  bool outOfTime = false;
  const std::function<bool()> cancelled = request.isCancelled ? request.isCancelled : [] { return false; };
  const ArchiverToolRun run = runListingTool(
      *tool, arguments, toolEnvironment(), [&count](const QByteArray& piece) { count.bytes += piece.size(); },
      [&] {
        outOfTime = outOfTime || clock.elapsed() > request.timeLimitMs;
        return count.bytes > request.limit || outOfTime || cancelled();
      },
      request.token, passwordInput(request.password));
  if (run.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{run.launchError};
  count.bytesPerSecond = double(count.bytes) * 1000.0 / double(std::max<qint64>(clock.elapsed(), 1));
  if (count.bytes > request.limit) count.end = UnpackedCount::End::pastLimit;
  else if (cancelled()) return sevenZipError(Kind::cancelled);
  else if (outOfTime) count.end = UnpackedCount::End::outOfTime;
  else if (run.outcome == ArchiverToolRun::Outcome::finished && run.exitStatus == 0) count.end = UnpackedCount::End::complete;
  return count;
}

ArchiverToolRun writeOut(const ArchiverWriteOutRequest& request, SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) {
    ArchiverToolRun missing;
    missing.launchError = sevenZipError(Kind::sevenZipBinaryMissing).errorDescription();
    return missing;
  }
  QStringList arguments{QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("-y"), QStringLiteral("-bd"),
                        QStringLiteral("-spd")};
  const std::unique_ptr<QTemporaryFile> list = sevenZipNameList(request.names);
  if (list) arguments << QStringLiteral("-scsUTF-8") << QStringLiteral("-i@") + list->fileName();
  arguments << QStringLiteral("--") << request.archivePath;
  if (!list) arguments += request.names;
  return runListingTool(*tool, arguments, toolEnvironment(), request.onData, request.isCancelled, request.token,
                        passwordInput(request.password));
}

ArchiverStatus<SevenZipArchiveReaderError> extract(const ExtractRequest& request, SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return sevenZipError(Kind::sevenZipBinaryMissing);
  bool created = false;
  const QString folderProblem = archiverPrepareDestination(request.destinationFolder, &created);
  if (!folderProblem.isEmpty()) return ArchiverSystemError{folderProblem};
  const ArchiverPartialOutput partial = ArchiverPartialOutput::forFolder(request.destinationFolder, created);

  const std::unique_ptr<QTemporaryFile> excluded = sevenZipNameList(request.excludedPaths);
  ArchiverStreamingToolRequest run;
  run.executable = *tool;
  run.arguments = extractArguments(request, excluded ? excluded->fileName() : QString());
  run.environment = toolEnvironment();
  run.token = request.token;
  run.isCancelled = request.isCancelled;
  run.onOutputText = request.onOutputText;
  run.onErrorText = request.onErrorText;
  run.standardInput = passwordInput(request.password);
  const ArchiverToolRun result = runStreamingTool(run);
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) {
    partial.discard();
    return ArchiverSystemError{result.launchError};
  }
  if (result.outcome == ArchiverToolRun::Outcome::cancelled) {
    partial.discard();
    return sevenZipError(Kind::cancelled);
  }
  if (result.exitStatus == 0) return std::monostate();
  partial.discard();
  if (usable(request.password) && showsWrongPassword(result.errorText.toLower())) return sevenZipError(Kind::wrongPassword);
  return sevenZipError(Kind::extractFailed, result.exitStatus,
                       ArchiverToolFailure::describeAndLog(ArchiverToolFailure::Tool::sevenZip, ArchiverToolFailure::Work::extract,
                                                           result.exitStatus, sevenZipComplaint(result)));
}

ArchiverStatus<ArchiverEngineError> createArchive(const CreateRequest& request, SevenZipLocator& locator) {
  if (request.itemPaths.isEmpty()) return ArchiverEngineError::emptyItems();
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip"));
  if (request.isCancelled && request.isCancelled()) return ArchiverEngineError::cancelled();
  const ArchiverPartialOutput partial = ArchiverPartialOutput::forArchive(request.destinationPath);

  ArchiverStreamingToolRequest run;
  run.executable = *tool;
  run.arguments = createArguments(request);
  run.environment = toolEnvironment();
  run.token = request.token;
  run.isCancelled = request.isCancelled;
  run.onOutputText = request.onOutputText;
  run.onErrorText = request.onErrorText;
  run.standardInput = passwordInput(request.password, 2);  // asked, then confirmed
  const ArchiverToolRun result = runStreamingTool(run);
  if (result.outcome == ArchiverToolRun::Outcome::finished && result.exitStatus == 0) return std::monostate();
  partial.discard();
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{result.launchError};
  if (result.outcome == ArchiverToolRun::Outcome::cancelled) return ArchiverEngineError::cancelled();
  return ArchiverEngineError::operationFailed(
      result.exitStatus, ArchiverToolFailure::describeAndLog(ArchiverToolFailure::Tool::sevenZip, ArchiverToolFailure::Work::create,
                                                             result.exitStatus, sevenZipComplaint(result)));
}

ArchiverStatus<ArchiverEngineError> testArchive(const QString& archivePath, const std::optional<QString>& password,
                                                SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip"));
  const ArchiverToolRun result =
      runCapturedTool(*tool, testArguments(archivePath), toolEnvironment(), passwordInput(password));
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{result.launchError};
  if (result.succeeded()) return std::monostate();
  return ArchiverEngineError::operationFailed(
      result.exitStatus, ArchiverToolFailure::describeAndLog(ArchiverToolFailure::Tool::sevenZip, ArchiverToolFailure::Work::test,
                                                             result.exitStatus, sevenZipComplaint(result)));
}

}  // namespace SevenZipArchiveReader
