#include "capture/screenshot/image_encoder_tools.h"

#include "platform/foundation/pending_saves.h"

#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/process_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QMutex g_searchLock;
std::optional<QStringList> g_searchOverride;

QString executableFolder() {
  // /proc/self/exe works before (and without) a QCoreApplication.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

struct RunOutcome {
  std::optional<QString> path;
  ProcessResult result;
  QString publishError;  // the run succeeded but its file could not be published
};

// Runs the encoder so that it writes a staging file, then publishes it without replacing anything.
RunOutcome runToStaging(const QString& program, const EncoderInput& input, const QString& output,
                        const std::function<QStringList(const QString& staged)>& makeArguments,
                        std::shared_ptr<ProcessCancelToken> cancelToken) {
  RunOutcome outcome;
  const QString staged = NoClobberFile::stagingPath(output);
  ProcessRequest request;
  request.program = program;
  request.arguments = makeArguments(staged);
  request.timeoutMs = ImageEncoderTools::kEncoderTimeoutMs;
  request.cancelToken = cancelToken ? std::move(cancelToken) : std::make_shared<ProcessCancelToken>();
  if (input.descriptor >= 0) request.inheritedDescriptors = {input.descriptor};
  {
    // A quit waits for an encoder that works (its processor time and writes), as for a Save.
    const std::shared_ptr<ProcessCancelToken> token = request.cancelToken;
    const PendingSaves::OutsideWorker working([token] { return token->runningPid(); });
    outcome.result = ProcessRunner::runAndWait(request);
  }
  const bool written = outcome.result.succeeded() && QFileInfo(staged).size() > 0;
  if (!written) {
    QFile::remove(staged);
    return outcome;
  }
  // The quit has let go and the process leaves: nothing would list the file, so none is made.
  if (PendingSaves::leavingUnfinished()) {
    QFile::remove(staged);
    outcome.publishError = QStringLiteral("Quillora quit before the file was saved.");
    return outcome;
  }
  QString error;
  const QString published = NoClobberFile::publish(staged, output, &error);
  if (published.isEmpty()) {
    QFile::remove(staged);
    outcome.publishError = error.isEmpty() ? QStringLiteral("Could not save the file.") : error;
    return outcome;
  }
  outcome.path = published;
  return outcome;
}

// Texts for the outcomes every encoder shares; empty when the tool itself explains the failure.
QString sharedFailureText(const RunOutcome& outcome) {
  if (!outcome.publishError.isEmpty()) return outcome.publishError;
  if (outcome.result.outcome == ProcessResult::Outcome::TimedOut)
    return QStringLiteral("The encoder did not finish in time.");
  if (outcome.result.outcome == ProcessResult::Outcome::Crashed) return QStringLiteral("The encoder crashed.");
  return {};
}

}  // namespace

QString AVIFCLIError::description() const {
  if (kind == Kind::avifencNotFound)
    return QStringLiteral("AVIF export requires the bundled avifenc encoder, which was not found in the app.");
  return message.isEmpty() ? QStringLiteral("Could not save the AVIF file.") : message;
}

QString WebPCLIError::description() const {
  if (kind == Kind::cwebpNotFound) return QStringLiteral("WebP conversion requires cwebp CLI tool installed.");
  return message.isEmpty() ? QStringLiteral("Could not save the WebP file.") : message;
}

namespace ImageEncoderTools {

void setSearchFoldersForTesting(std::optional<QStringList> folders) {
  QMutexLocker lock(&g_searchLock);
  g_searchOverride = std::move(folders);
}

QStringList searchFolders() {
  {
    QMutexLocker lock(&g_searchLock);
    if (g_searchOverride) return *g_searchOverride;
  }
  QStringList folders;
  const QString own = executableFolder();
  if (!own.isEmpty()) folders << own;
  const QString path = qEnvironmentVariable("PATH");
  for (const QString& entry : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    if (QDir::isAbsolutePath(entry) && !folders.contains(entry)) folders << entry;
  }
  return folders;
}

std::optional<QString> locateExecutable(const QString& name) {
  for (const QString& folder : searchFolders()) {
    const QFileInfo candidate(QDir(folder).filePath(name));
    if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
  }
  return std::nullopt;
}

std::optional<int> avifencMajorVersion(const QString& executable) {
  ProcessRequest request;
  request.program = executable;
  request.arguments = {QStringLiteral("--version")};
  request.timeoutMs = 10000;
  const ProcessResult result = ProcessRunner::runAndWait(request);
  static const QRegularExpression pattern(QStringLiteral("Version:\\s*(\\d+)\\.(\\d+)"));
  const QRegularExpressionMatch match =
      pattern.match(QString::fromLocal8Bit(result.standardOutput + result.standardError));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toInt();
}

QStringList avifencQualityArguments(int quality, std::optional<int> majorVersion) {
  const int q = std::clamp(quality, 0, 100);
  if (majorVersion && *majorVersion >= 1) return {QStringLiteral("-q"), QString::number(q)};
  // Quantizer 0 is lossless and 63 the coarsest: quality 100 → 0, quality 0 → 63.
  const int quantizer = static_cast<int>(std::lround((100 - q) * 63.0 / 100.0));
  return {QStringLiteral("--min"), QString::number(quantizer), QStringLiteral("--max"), QString::number(quantizer)};
}

}  // namespace ImageEncoderTools

std::optional<QString> locateAvifencExecutable() {
  return ImageEncoderTools::locateExecutable(QStringLiteral("avifenc"));
}

std::optional<QString> locateCwebpExecutable() {
  return ImageEncoderTools::locateExecutable(QStringLiteral("cwebp"));
}

std::optional<QString> encodeAVIFWithAvifenc(const EncoderInput& input, const QString& output, int quality,
                                             AVIFCLIError* error, std::shared_ptr<ProcessCancelToken> cancelToken) {
  const std::optional<QString> tool = locateAvifencExecutable();
  if (!tool) {
    if (error) *error = AVIFCLIError{AVIFCLIError::Kind::avifencNotFound, {}};
    return std::nullopt;
  }
  const QStringList qualityArgs =
      ImageEncoderTools::avifencQualityArguments(quality, ImageEncoderTools::avifencMajorVersion(*tool));
  const RunOutcome outcome = runToStaging(
      *tool, input, output,
      [&](const QString& staged) {
        return qualityArgs + QStringList{QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("--jobs"),
                                         QStringLiteral("all"), input.path, staged};
      },
      std::move(cancelToken));
  if (outcome.path) return outcome.path;
  if (!error) return std::nullopt;
  if (outcome.result.outcome == ProcessResult::Outcome::Cancelled) {
    *error = AVIFCLIError{AVIFCLIError::Kind::cancelled, QStringLiteral("Conversion cancelled.")};
    return std::nullopt;
  }
  if (outcome.result.outcome == ProcessResult::Outcome::FailedToStart) {
    *error = AVIFCLIError{AVIFCLIError::Kind::encodingFailed,
                          QStringLiteral("AVIF export failed: could not launch avifenc (%1).").arg(outcome.result.errorString)};
    return std::nullopt;
  }
  // avifenc names the reason on its last line; earlier lines are settings it echoes.
  const QString text = QString::fromUtf8(outcome.result.standardError).trimmed();
  if (!text.isEmpty()) qlog(QStringLiteral("Quillora avifenc stderr: %1").arg(text));
  QString reason = sharedFailureText(outcome);
  if (reason.isEmpty()) {
    const QStringList pieces = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) reason = pieces.last();
  }
  *error = AVIFCLIError{AVIFCLIError::Kind::encodingFailed, reason.isEmpty() ? QStringLiteral("AVIF export failed.")
                                                                            : QStringLiteral("AVIF export failed. ") + reason};
  return std::nullopt;
}

std::optional<QString> encodeWebPWithCwebp(const EncoderInput& input, const QString& output, int quality,
                                           WebPCLIError* error, std::shared_ptr<ProcessCancelToken> cancelToken) {
  const std::optional<QString> tool = locateCwebpExecutable();
  if (!tool) {
    if (error) *error = WebPCLIError{WebPCLIError::Kind::cwebpNotFound, {}};
    return std::nullopt;
  }
  const RunOutcome outcome = runToStaging(
      *tool, input, output,
      [&](const QString& staged) {
        return QStringList{input.path, QStringLiteral("-o"), staged, QStringLiteral("-q"), QString::number(quality)};
      },
      std::move(cancelToken));
  // cwebp reports its statistics on standard error even when it succeeds.
  const QString text = QString::fromUtf8(outcome.result.standardError);
  if (!text.isEmpty()) qlog(QStringLiteral("Quillora cwebp stderr: %1").arg(text));
  if (outcome.path) return outcome.path;
  if (!error) return std::nullopt;
  if (outcome.result.outcome == ProcessResult::Outcome::Cancelled) {
    *error = WebPCLIError{WebPCLIError::Kind::cancelled, QStringLiteral("Conversion cancelled.")};
    return std::nullopt;
  }
  if (outcome.result.outcome == ProcessResult::Outcome::FailedToStart) {
    *error = WebPCLIError{WebPCLIError::Kind::encodingFailed, outcome.result.errorString};
    return std::nullopt;
  }
  const QString reason = sharedFailureText(outcome);
  QString message;
  if (!reason.isEmpty()) message = QStringLiteral("WebP export failed. ") + reason;
  else if (!text.isEmpty()) message = QStringLiteral("WebP export failed. ") + text.trimmed();
  else message = QStringLiteral("WebP export failed.");
  *error = WebPCLIError{WebPCLIError::Kind::encodingFailed, message};
  return std::nullopt;
}
