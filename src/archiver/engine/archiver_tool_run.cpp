#include "archiver/engine/archiver_tool_run.h"

#include "archiver/engine/archiver_extraction_census.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

QString lossyUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);  // invalid sequences become U+FFFD
  return decoder.decode(bytes);
}

// Decodes one stream piece by piece: a multi-byte character cut at the end of a piece is kept
// back and completed by the next one.
std::function<void(const QByteArray&)> textPieces(const std::function<void(const QString&)>& handler,
                                                  const std::shared_ptr<ProcessCancelToken>& run) {
  if (!handler) return {};
  auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
  return [handler, decoder, run](const QByteArray& piece) {
    if (run->isCancelled()) return;
    const QString text = decoder->decode(piece);
    if (!text.isEmpty()) handler(text);
  };
}

ArchiverToolRun fromProcessResult(const ProcessResult& result, bool keptOutput) {
  ArchiverToolRun run;
  switch (result.outcome) {
    case ProcessResult::Outcome::FailedToStart:
      run.outcome = ArchiverToolRun::Outcome::launchFailed;
      run.launchError = result.errorString;
      return run;
    case ProcessResult::Outcome::Cancelled: run.outcome = ArchiverToolRun::Outcome::cancelled; break;
    case ProcessResult::Outcome::Crashed:
    case ProcessResult::Outcome::TimedOut:
    case ProcessResult::Outcome::Finished: run.outcome = ArchiverToolRun::Outcome::finished; break;
  }
  run.exitStatus = result.exitCode;
  // A tool killed by a signal never counts as a success.
  if (result.outcome != ProcessResult::Outcome::Finished && run.exitStatus == 0) run.exitStatus = -1;
  if (keptOutput) run.outputText = lossyUtf8(result.standardOutput);
  run.errorText = lossyUtf8(result.standardError);
  return run;
}

ProcessRequest archiverProcessRequest(const QString& executable, const QStringList& arguments,
                                      const std::optional<QProcessEnvironment>& environment) {
  ProcessRequest request;
  request.program = executable;
  request.arguments = arguments;
  if (environment) request.environment = *environment;
  request.terminateGraceMs = kArchiverToolTerminateGraceMs;
  request.ownProcessGroup = true;
  return request;
}

// True when a file directly in `folder` has grown to `bytes`: a write past it was refused.
bool holdsFileOf(const QString& folder, qint64 bytes) {
  QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (files.hasNext())
    if (files.nextFileInfo().size() >= bytes) return true;
  return false;
}

}  // namespace

QProcessEnvironment archiverParsedOutputEnvironment() {
  QProcessEnvironment env = ProcessRunner::fixedEnvironment();
  env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return env;
}

ArchiverToolRun runCapturedTool(const QString& executable, const QStringList& arguments,
                                const std::optional<QProcessEnvironment>& environment,
                                const std::optional<QByteArray>& standardInput,
                                const std::optional<QByteArray>& terminalAnswer) {
  ProcessRequest process = archiverProcessRequest(executable, arguments, environment);
  process.standardInput = standardInput;
  process.terminalAnswer = terminalAnswer;
  return fromProcessResult(ProcessRunner::runAndWait(process), true);
}

ArchiverToolRun runStreamingTool(const ArchiverStreamingToolRequest& request) {
  const std::function<bool()> query = request.isCancelled ? request.isCancelled : [] { return false; };
  if (query()) {
    ArchiverToolRun cancelled;
    cancelled.outcome = ArchiverToolRun::Outcome::cancelled;
    return cancelled;
  }
  auto run = std::make_shared<ProcessCancelToken>(query);
  if (request.token) request.token->registerRun(run);

  ProcessRequest process = archiverProcessRequest(request.executable, request.arguments, request.environment);
  process.cancelToken = run;
  process.standardOutputPieceBytes = 65536;
  process.standardErrorPieceBytes = request.errorPieceBytes;
  process.standardInput = request.standardInput;
  process.terminalAnswer = request.terminalAnswer;
  process.workingDirectory = request.workingDirectory;
  process.onStandardOutput = textPieces(request.onOutputText, run);
  process.onStandardError = textPieces(request.onErrorText, run);
  process.keepStandardOutput = request.keepOutputText;
  const std::optional<ArchiverListProbeToken::OutputBound> bound =
      request.token ? request.token->outputBound() : std::nullopt;
  const std::optional<qint64> free = bound ? archiverFreeBytes(bound->folder) : std::nullopt;
  if (free) process.fileSizeLimit = std::max<qint64>(*free - bound->reserve, std::max<qint64>(*free / 2, 1));
  ArchiverToolRun result = fromProcessResult(ProcessRunner::runAndWait(process), request.keepOutputText);
  // Looked at before the caller discards what the run left.
  if (free && result.outcome != ArchiverToolRun::Outcome::launchFailed && result.exitStatus != 0 &&
      holdsFileOf(bound->folder, process.fileSizeLimit))
    request.token->noteBoundReached();
  if (result.outcome != ArchiverToolRun::Outcome::launchFailed && query())
    result.outcome = ArchiverToolRun::Outcome::cancelled;
  return result;
}

ArchiverToolRun runListingTool(const QString& executable, const QStringList& arguments,
                               const std::optional<QProcessEnvironment>& environment,
                               const std::function<void(const QByteArray&)>& onChunk,
                               const std::function<bool()>& shouldStop, std::shared_ptr<ArchiverListProbeToken> token,
                               const std::optional<QByteArray>& standardInput,
                               const std::optional<QByteArray>& terminalAnswer) {
  const std::function<bool()> query = shouldStop ? shouldStop : [] { return false; };
  if (query()) {
    ArchiverToolRun cancelled;
    cancelled.outcome = ArchiverToolRun::Outcome::cancelled;
    return cancelled;
  }
  if (!token) token = std::make_shared<ArchiverListProbeToken>();
  auto run = std::make_shared<ProcessCancelToken>(query);
  token->registerRun(run);

  ProcessRequest process = archiverProcessRequest(executable, arguments, environment);
  process.cancelToken = run;
  process.standardOutputPieceBytes = 32768;
  process.keepStandardOutput = false;
  process.standardInput = standardInput;
  process.terminalAnswer = terminalAnswer;
  process.onStandardOutput = [&onChunk, run](const QByteArray& piece) {
    if (run->isCancelled() || !onChunk) return;  // nothing after the stop, not even what was read
    onChunk(piece);
  };
  return fromProcessResult(ProcessRunner::runAndWait(process), false);
}
