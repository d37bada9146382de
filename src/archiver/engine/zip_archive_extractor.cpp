#include "archiver/engine/zip_archive_extractor.h"

#include "archiver/engine/archiver_folder_extraction.h"
#include "archiver/engine/archiver_partial_output.h"
#include "archiver/engine/archiver_tool_failure.h"
#include "archiver/engine/archiver_tool_run.h"

#include <QDir>
#include <QFileInfo>

namespace {

using ZipError = ZipArchiveExtractorError;
using ZipKind = ZipArchiveExtractorError::Kind;

bool zipPasswordUsable(const std::optional<QString>& password) { return password && !password->isEmpty(); }

// Info-ZIP takes a password on its command line ("-P", which anyone can read in the process list)
// or at its terminal: it gets its own terminal, where the runner types the password.
std::optional<QByteArray> zipTerminalAnswer(const std::optional<QString>& password) {
  if (!zipPasswordUsable(password)) return std::nullopt;
  return password->toUtf8();
}

QString compressionSwitch(ArchiveCompressionLevel level) {
  switch (level) {
    case ArchiveCompressionLevel::none: return QStringLiteral("-0");
    case ArchiveCompressionLevel::low: return QStringLiteral("-1");
    case ArchiveCompressionLevel::medium: return QStringLiteral("-6");
    case ArchiveCompressionLevel::high: return QStringLiteral("-9");
  }
  return QStringLiteral("-6");
}

// What a tool said about its failure: its errors and the end of its output (the entry lines
// before it tell nothing).
QString toolComplaint(const ArchiverToolRun& run) { return run.errorText + '\n' + run.outputText.right(8192); }

bool containsWrongPasswordMarker(const QString& lowered) {
  return lowered.contains(QLatin1String("password incorrect")) || lowered.contains(QLatin1String("incorrect password"));
}

// The items grouped by their folder, in the order the folders first appear, so each zip run can
// store its items under their own names.
QList<std::pair<QString, QStringList>> itemsByParent(const QStringList& itemPaths) {
  QList<std::pair<QString, QStringList>> groups;
  for (const QString& item : itemPaths) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(item).absoluteFilePath()));
    const QString parent = info.absolutePath();
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == parent; });
    if (group == groups.end()) groups.append({parent, {info.fileName()}});
    else group->second.append(info.fileName());
  }
  return groups;
}

}  // namespace

QString ZipArchiveExtractorError::errorDescription() const {
  switch (kind) {
    case ZipKind::listFailed:
      return message.isEmpty() ? QStringLiteral("Could not read the zip (exit code %1).").arg(exitCode) : message;
    case ZipKind::extractFailed:
      return message.isEmpty() ? QStringLiteral("Extraction failed (exit code %1).").arg(exitCode) : message;
    case ZipKind::extractedWithWarnings: return message;
    case ZipKind::unzipBinaryMissing: return QStringLiteral("The unzip tool was not found at /usr/bin/unzip.");
    case ZipKind::requiresPassword:
      return QStringLiteral("This archive appears encrypted. Enter the password to view its contents.");
    case ZipKind::wrongPassword: return QStringLiteral("Wrong password. Try again.");
    case ZipKind::cancelled: return QStringLiteral("Cancelled.");
  }
  return {};
}

namespace ZipArchiveExtractor {

QStringList createArguments(const CreateRequest& request, const QStringList& relativeNames) {
  // "-y" whatever the option says: a link followed would pack what lies outside the chosen
  // items (a link to a private file, a ".." loop walked again and again), which neither 7-Zip
  // ("-snl") nor tar ever does.
  QStringList arguments{QStringLiteral("-r"), QStringLiteral("-y")};
  arguments << compressionSwitch(request.level);
  // "-e" asks for the password at the tool's terminal, where the runner types it.
  if (zipPasswordUsable(request.password)) arguments << QStringLiteral("-e");
  // Names are file names, never wildcards or switches.
  arguments << QStringLiteral("-nw") << QFileInfo(request.destinationPath).absoluteFilePath() << QStringLiteral("--");
  arguments += relativeNames;
  return arguments;
}

QString unzipLiteralPattern(const QString& memberPath) {
  QString pattern;
  for (qsizetype i = 0; i < memberPath.size(); ++i) {
    const QChar c = memberPath[i];
    if (c == '[' || c == '*' || c == '?' || (i == 0 && c == '-')) pattern += '[' + QString(c) + ']';
    else if (c == '\\') pattern += QStringLiteral("\\\\");  // unzip reads a lone backslash as an escape
    else pattern += c;
  }
  return pattern;
}

QStringList extractArguments(const ExtractRequest& request) {
  // Without "-o" unzip would ask about each existing file; "-n" keeps them without asking.
  QStringList arguments{request.replaceExistingFiles ? QStringLiteral("-o") : QStringLiteral("-n")};
  arguments << QFileInfo(request.archivePath).absoluteFilePath();
  for (const QString& member : archiverRequestedMembers(request.memberPaths)) arguments << unzipLiteralPattern(member);
  if (!request.excludedPaths.isEmpty()) {
    arguments << QStringLiteral("-x");
    for (const QString& member : request.excludedPaths) arguments << unzipLiteralPattern(member);
  }
  arguments << QStringLiteral("-d") << QFileInfo(request.destinationFolder).absoluteFilePath();
  return arguments;
}

ArchiverStatus<ArchiverEngineError> createArchive(const CreateRequest& request, const ArchiverToolTable& tools) {
  if (request.itemPaths.isEmpty()) return ArchiverEngineError::emptyItems();
  if (!archiverToolIsExecutable(tools.zip)) return ArchiverEngineError::binaryMissing(QStringLiteral("zip"));
  const std::function<bool()> cancelled = request.isCancelled ? request.isCancelled : [] { return false; };
  if (cancelled()) return ArchiverEngineError::cancelled();
  const ArchiverPartialOutput partial = ArchiverPartialOutput::forArchive(request.destinationPath);

  // One run per folder, each adding its items by their own names to the same archive.
  for (const auto& [parent, names] : itemsByParent(request.itemPaths)) {
    ArchiverStreamingToolRequest run;
    run.executable = tools.zip;
    run.arguments = createArguments(request, names);
    run.environment = archiverSystemToolEnvironment();
    run.workingDirectory = parent;
    run.terminalAnswer = zipTerminalAnswer(request.password);
    run.token = request.token;
    run.isCancelled = cancelled;
    run.onOutputText = request.onOutputText;
    run.onErrorText = request.onOutputText;
    const ArchiverToolRun result = runStreamingTool(run);
    if (result.outcome == ArchiverToolRun::Outcome::launchFailed) {
      partial.discard();
      return ArchiverSystemError{result.launchError};
    }
    if (result.outcome == ArchiverToolRun::Outcome::cancelled || cancelled()) {
      partial.discard();
      return ArchiverEngineError::cancelled();
    }
    if (result.exitStatus != 0) {
      partial.discard();
      return ArchiverEngineError::operationFailed(
          result.exitStatus, ArchiverToolFailure::describeAndLog(ArchiverToolFailure::Tool::zip,
                                                                 ArchiverToolFailure::Work::create, result.exitStatus,
                                                                 toolComplaint(result)));
    }
  }
  return std::monostate();
}

ArchiverStatus<ZipArchiveExtractorError> extract(const ExtractRequest& request, const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.unzip)) return ZipError{ZipKind::unzipBinaryMissing};
  ArchiverStreamingToolRequest run;
  run.executable = tools.unzip;
  run.arguments = extractArguments(request);
  run.environment = archiverSystemToolEnvironment();
  run.terminalAnswer = zipTerminalAnswer(request.password);
  run.token = request.token;
  run.onOutputText = request.onOutputText;
  run.onErrorText = request.onOutputText;
  run.errorPieceBytes = 8192;
  const ArchiverFolderExtraction done = runFolderExtraction(request.destinationFolder, request.isCancelled, run);
  switch (done.outcome) {
    case ArchiverFolderExtraction::Outcome::extracted: return std::monostate();
    case ArchiverFolderExtraction::Outcome::folderProblem:
    case ArchiverFolderExtraction::Outcome::launchFailed: return ArchiverSystemError{done.systemProblem};
    case ArchiverFolderExtraction::Outcome::cancelled: return ZipError{ZipKind::cancelled};
    case ArchiverFolderExtraction::Outcome::toolFailed: break;
  }
  const ArchiverToolRun& result = done.run;
  const QString combined = toolComplaint(result);
  if (zipPasswordUsable(request.password) && containsWrongPasswordMarker(combined.toLower()))
    return ZipError{ZipKind::wrongPassword};
  using Failure = ArchiverToolFailure::Tool;
  // Status 1 is unzip's "warnings, yet processing completed": the caller checks what arrived.
  if (result.exitStatus == 1 && !ArchiverToolFailure::saysDiskFull(combined))
    return ZipError{ZipKind::extractedWithWarnings, 1, ArchiverToolFailure::unzipWarning(combined)};
  return ZipError{ZipKind::extractFailed, result.exitStatus,
                  ArchiverToolFailure::describeAndLog(Failure::unzip, ArchiverToolFailure::Work::extract, result.exitStatus,
                                                      combined)};
}

ArchiverToolRun writeOut(const ArchiverWriteOutRequest& request, const ArchiverToolTable& tools) {
  QStringList arguments{QStringLiteral("-p"), QFileInfo(request.archivePath).absoluteFilePath()};
  for (const QString& name : request.names) arguments << unzipLiteralPattern(name);
  return runListingTool(tools.unzip, arguments, archiverSystemToolEnvironment(), request.onData, request.isCancelled,
                        request.token, std::nullopt, zipTerminalAnswer(request.password));
}

ArchiverStatus<ArchiverEngineError> testArchive(const QString& archivePath, const std::optional<QString>& password,
                                                const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.unzip)) return ArchiverEngineError::binaryMissing(QStringLiteral("unzip"));
  const QStringList arguments{QStringLiteral("-t"), QStringLiteral("-q"), QFileInfo(archivePath).absoluteFilePath()};
  const ArchiverToolRun result =
      runCapturedTool(tools.unzip, arguments, archiverSystemToolEnvironment(), std::nullopt, zipTerminalAnswer(password));
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{result.launchError};
  if (result.exitStatus != 0) return ArchiverEngineError::operationFailed(result.exitStatus, QStringLiteral("Archive test failed."));
  return std::monostate();
}

}  // namespace ZipArchiveExtractor
