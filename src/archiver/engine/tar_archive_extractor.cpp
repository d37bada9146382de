#include "archiver/engine/tar_archive_extractor.h"

#include "archiver/engine/archiver_folder_extraction.h"
#include "archiver/engine/archiver_partial_output.h"
#include "archiver/engine/archiver_tool_failure.h"
#include "archiver/engine/archiver_space_estimate.h"
#include "archiver/engine/archiver_tool_run.h"
#include "archiver/engine/tar_listing_parsers.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryFile>

namespace {

using TarError = TarArchiveExtractorError;
using TarKind = TarArchiveExtractorError::Kind;

}  // namespace

QString TarArchiveExtractorError::errorDescription() const {
  switch (kind) {
    case TarKind::listFailed:
      return message.isEmpty() ? QStringLiteral("Could not read archive contents (exit code %1).").arg(exitCode) : message;
    case TarKind::extractFailed:
      return message.isEmpty() ? QStringLiteral("Could not extract archive (exit code %1).").arg(exitCode) : message;
    case TarKind::tarBinaryMissing: return QStringLiteral("The tar tool was not found at /usr/bin/tar.");
    case TarKind::cancelled: return QStringLiteral("Cancelled.");
  }
  return {};
}

namespace {

// The names alone, for a verbose listing whose lines could not be read.
ArchiverResult<QList<ArchiveMemberPreview>, TarArchiveExtractorError> plainMembers(const QString& path,
                                                                                  const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.tar)) return TarArchiveExtractorError{TarArchiveExtractorError::Kind::tarBinaryMissing};
  const ArchiverToolRun plain = runCapturedTool(tools.tar, {QStringLiteral("-tf"), path}, archiverSystemToolEnvironment());
  if (plain.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{plain.launchError};
  if (plain.exitStatus != 0)
    return TarArchiveExtractorError{TarArchiveExtractorError::Kind::listFailed, plain.exitStatus, plain.errorText.trimmed()};
  QList<ArchiveMemberPreview> members;
  for (const QString& member : TarListingParsers::readPlainListing(plain.outputText))
    members.append({member, std::nullopt, std::nullopt});
  return members;
}

}  // namespace

namespace TarArchiveExtractor {

QStringList extractArguments(const ExtractRequest& request, const QString& namesFile) {
  // "-v": tar names each entry as it goes, which tells what it extracted.
  QStringList arguments{QStringLiteral("-xvf"), QFileInfo(request.archivePath).absoluteFilePath(), QStringLiteral("-C"),
                        QFileInfo(request.destinationFolder).absoluteFilePath()};
  if (!namesFile.isEmpty()) arguments << QStringLiteral("--index-file=") + namesFile;
  // The files are the user's, whoever the archive says owned them (GNU tar run as root would hand
  // them to the archive's owners, one call a file).
  arguments << QStringLiteral("--no-same-owner");
  // GNU tar's "-k" fails the run on the first existing file; this keeps them and goes on.
  if (!request.replaceExistingFiles) arguments << QStringLiteral("--skip-old-files");
  // A fixed program path of ours, never text from the archive or the user.
  if (!request.decompressor.isEmpty()) arguments << QStringLiteral("--use-compress-program=") + request.decompressor;
  // Member names are names: no wildcards, no escapes, never switches.
  arguments << QStringLiteral("--no-wildcards") << QStringLiteral("--no-unquote") << QStringLiteral("--");
  arguments += archiverRequestedMembers(request.memberPaths);
  return arguments;
}

QStringList createArguments(const CreateRequest& request) {
  QStringList arguments{QStringLiteral("-cvf"), QFileInfo(request.destinationPath).absoluteFilePath()};
  if (const std::optional<QString> level = gzipEnvironmentValue(request.level))
    arguments << QStringLiteral("-I") << QStringLiteral("gzip ") + *level;
  arguments << QStringLiteral("--no-unquote");
  for (const QString& item : request.itemPaths) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(item).absoluteFilePath()));
    const QString name = info.fileName();
    // A name tar could take for a switch is given as "./name".
    arguments << QStringLiteral("-C") << info.absolutePath() << (name.startsWith('-') ? QStringLiteral("./") + name : name);
  }
  return arguments;
}

ArchiverResult<QList<ArchiveMemberPreview>, TarArchiveExtractorError> listMembers(const QString& archivePath,
                                                                                 const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.tar)) return TarError{TarKind::tarBinaryMissing};
  const QString path = QFileInfo(archivePath).absoluteFilePath();
  const ArchiverToolRun verbose = runCapturedTool(
      tools.tar, listingArguments(path, tools), archiverSystemToolEnvironment());
  if (verbose.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{verbose.launchError};
  if (verbose.exitStatus == 0) {
    QList<ArchiveMemberPreview> members;
    QSet<QString> seen;
    for (const QString& line : verbose.outputText.split('\n')) {
      const std::optional<ArchiveMemberPreview> member = TarListingParsers::readVerboseLine(line);
      if (!member || seen.contains(member->path)) continue;
      seen.insert(member->path);
      members.append(*member);
    }
    if (!members.isEmpty()) return members;
  }

  return plainMembers(path, tools);
}

ArchiverResult<FirstMembers, TarArchiveExtractorError> listFirstMembers(const QString& archivePath, int limit,
                                                                       const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.tar)) return TarError{TarKind::tarBinaryMissing};
  FirstMembers listing;
  QSet<QString> seen;
  QByteArray pending;
  bool enough = false;
  const auto takeLine = [&](const QByteArray& bytes) {
    if (enough) return;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const std::optional<ArchiveMemberPreview> member = TarListingParsers::readVerboseLine(decoder.decode(bytes));
    if (!member || seen.contains(member->path)) return;
    seen.insert(member->path);
    listing.members.append(*member);
    enough = listing.members.size() >= limit;
  };
  const ArchiverToolRun run = runListingTool(
      tools.tar, listingArguments(archivePath, tools), archiverParsedOutputEnvironment(),
      [&](const QByteArray& piece) {
        pending += piece;
        qsizetype newline;
        while (!enough && (newline = pending.indexOf('\n')) >= 0) {
          takeLine(pending.left(newline));
          pending.remove(0, newline + 1);
        }
      },
      [&] { return enough; });
  if (run.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{run.launchError};
  if (enough) {
    listing.complete = false;
    return listing;
  }
  if (!pending.isEmpty()) takeLine(pending);
  // The archive was read to its end: what it gave is all a second read would give (a damaged end
  // stays damaged), so only lines that could not be read at all are asked for again, as names.
  if (listing.members.isEmpty()) {
    if (run.exitStatus != 0) return TarError{TarKind::listFailed, run.exitStatus, run.errorText.trimmed()};
    const auto names = plainMembers(QFileInfo(archivePath).absoluteFilePath(), tools);
    if (!names.ok()) {
      if (names.error()) return *names.error();
      return *names.systemError();
    }
    listing.members = names.value();
  }
  return listing;
}

ArchiverStatus<TarArchiveExtractorError> extract(const ExtractRequest& request, const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.tar)) return TarError{TarKind::tarBinaryMissing};
  // The names go to a file in our own temporary folder (never the destination), read once tar
  // has ended; where none can be made, tar writes them on its standard output.
  QTemporaryFile names(StandardFolders::temporary() + QStringLiteral("/quillora-tar-names-XXXXXX"));
  const bool toFile = request.onEntryText && names.open();
  ArchiverStreamingToolRequest run;
  run.executable = tools.tar;
  run.arguments = extractArguments(request, toFile ? names.fileName() : QString());
  run.environment = archiverSystemToolEnvironment();
  run.token = request.token;
  run.onErrorText = request.onOutputText;
  if (!toFile) run.onOutputText = request.onEntryText;
  run.keepOutputText = false;
  run.errorPieceBytes = 8192;
  const ArchiverFolderExtraction done = runFolderExtraction(request.destinationFolder, request.isCancelled, run);
  if (toFile) {
    QStringDecoder decoder(QStringDecoder::Utf8);  // invalid sequences become U+FFFD
    for (QByteArray piece = names.read(1 << 20); !piece.isEmpty(); piece = names.read(1 << 20))
      if (const QString text = decoder.decode(piece); !text.isEmpty()) request.onEntryText(text);
  }
  switch (done.outcome) {
    case ArchiverFolderExtraction::Outcome::extracted: return std::monostate();
    case ArchiverFolderExtraction::Outcome::folderProblem:
    case ArchiverFolderExtraction::Outcome::launchFailed: return ArchiverSystemError{done.systemProblem};
    case ArchiverFolderExtraction::Outcome::cancelled: return TarError{TarKind::cancelled};
    case ArchiverFolderExtraction::Outcome::toolFailed: break;
  }
  return TarError{TarKind::extractFailed, done.run.exitStatus,
                  ArchiverToolFailure::describeAndLog(ArchiverToolFailure::Tool::tar, ArchiverToolFailure::Work::extract, done.run.exitStatus, done.run.errorText)};
}

QString gzipDecompressorFor(const QString& archivePath, const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.pigz) || !archiverLooksLikeGzip(archivePath)) return {};
  return tools.pigz;
}

QStringList listingArguments(const QString& archivePath, const ArchiverToolTable& tools) {
  QStringList arguments{QStringLiteral("-tvf"), QFileInfo(archivePath).absoluteFilePath(), QStringLiteral("--full-time")};
  if (const QString decompressor = gzipDecompressorFor(archivePath, tools); !decompressor.isEmpty())
    arguments << QStringLiteral("--use-compress-program=") + decompressor;
  return arguments;
}

ArchiverToolRun writeOut(const ArchiverWriteOutRequest& request, const ArchiverToolTable& tools) {
  QStringList arguments{QStringLiteral("-xOf"), QFileInfo(request.archivePath).absoluteFilePath()};
  if (const QString decompressor = gzipDecompressorFor(request.archivePath, tools); !decompressor.isEmpty())
    arguments << QStringLiteral("--use-compress-program=") + decompressor;
  arguments << QStringLiteral("--no-wildcards") << QStringLiteral("--no-unquote") << QStringLiteral("--");
  arguments += request.names;
  return runListingTool(tools.tar, arguments, archiverSystemToolEnvironment(), request.onData, request.isCancelled,
                        request.token);
}

ArchiverStatus<ArchiverEngineError> createArchive(const CreateRequest& request, const ArchiverToolTable& tools) {
  if (request.itemPaths.isEmpty()) return ArchiverEngineError::emptyItems();
  if (!archiverToolIsExecutable(tools.tar)) return ArchiverEngineError::binaryMissing(QStringLiteral("tar"));
  const std::function<bool()> cancelled = request.isCancelled ? request.isCancelled : [] { return false; };
  if (cancelled()) return ArchiverEngineError::cancelled();
  const ArchiverPartialOutput partial = ArchiverPartialOutput::forArchive(request.destinationPath);

  ArchiverStreamingToolRequest run;
  run.executable = tools.tar;
  run.arguments = createArguments(request);
  run.environment = archiverSystemToolEnvironment();
  run.token = request.token;
  run.isCancelled = cancelled;
  run.onOutputText = request.onOutputText;  // GNU tar lists what it adds on standard output
  const ArchiverToolRun result = runStreamingTool(run);
  if (result.outcome == ArchiverToolRun::Outcome::finished && result.exitStatus == 0 && !cancelled())
    return std::monostate();
  partial.discard();
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{result.launchError};
  if (result.outcome == ArchiverToolRun::Outcome::cancelled || cancelled()) return ArchiverEngineError::cancelled();
  return ArchiverEngineError::operationFailed(
      result.exitStatus, ArchiverToolFailure::describeAndLog(ArchiverToolFailure::Tool::tar, ArchiverToolFailure::Work::create, result.exitStatus, result.errorText));
}

ArchiverStatus<ArchiverEngineError> testArchive(const QString& archivePath, const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.tar)) return ArchiverEngineError::binaryMissing(QStringLiteral("tar"));
  const ArchiverToolRun result = runCapturedTool(
      tools.tar, {QStringLiteral("-tf"), QFileInfo(archivePath).absoluteFilePath()}, archiverSystemToolEnvironment());
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{result.launchError};
  if (result.exitStatus != 0)
    return ArchiverEngineError::operationFailed(
        result.exitStatus, ArchiverToolFailure::describeAndLog(ArchiverToolFailure::Tool::tar, ArchiverToolFailure::Work::test, result.exitStatus, result.errorText));
  return std::monostate();
}

}  // namespace TarArchiveExtractor
