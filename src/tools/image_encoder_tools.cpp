#include "tools/image_encoder_tools.h"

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

// The last non-empty line of the tool's output, which is where both encoders put their reason.
QString encoderMessage(const ProcessResult& result) {
  if (result.outcome == ProcessResult::Outcome::TimedOut)
    return QStringLiteral("The encoder did not finish in time.");
  if (result.outcome == ProcessResult::Outcome::FailedToStart) return result.errorString;
  // cwebp and avifenc put their reason last on standard error; fall back to standard output.
  for (const QByteArray& stream : {result.standardError, result.standardOutput}) {
    const QStringList lines = QString::fromLocal8Bit(stream).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
      const QString line = it->trimmed();
      if (!line.isEmpty()) return line;
    }
  }
  return {};
}

struct RunOutcome {
  std::optional<QString> path;
  QString message;
};

// Runs the encoder so that it writes a staging file, then publishes it without replacing anything.
RunOutcome runToStaging(const QString& program, const QString& output,
                        const std::function<QStringList(const QString& staged)>& makeArguments) {
  RunOutcome outcome;
  const QString staged = NoClobberFile::stagingPath(output);
  ProcessRequest request;
  request.program = program;
  request.arguments = makeArguments(staged);
  request.timeoutMs = ImageEncoderTools::kEncoderTimeoutMs;
  const ProcessResult result = ProcessRunner::runAndWait(request);
  const bool written = result.succeeded() && QFileInfo(staged).size() > 0;
  if (!written) {
    QFile::remove(staged);
    outcome.message = encoderMessage(result);
    return outcome;
  }
  QString error;
  const QString published = NoClobberFile::publish(staged, output, &error);
  if (published.isEmpty()) {
    QFile::remove(staged);
    outcome.message = error;
    return outcome;
  }
  outcome.path = published;
  return outcome;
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

std::optional<QString> encodeAVIFWithAvifenc(const QString& input, const QString& output, int quality,
                                             AVIFCLIError* error) {
  const std::optional<QString> tool = locateAvifencExecutable();
  if (!tool) {
    if (error) *error = AVIFCLIError{AVIFCLIError::Kind::avifencNotFound, {}};
    return std::nullopt;
  }
  const QStringList qualityArgs =
      ImageEncoderTools::avifencQualityArguments(quality, ImageEncoderTools::avifencMajorVersion(*tool));
  const RunOutcome outcome = runToStaging(*tool, output, [&](const QString& staged) {
    return qualityArgs + QStringList{QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("--jobs"),
                                     QStringLiteral("all"), input, staged};
  });
  if (!outcome.path && error) *error = AVIFCLIError{AVIFCLIError::Kind::encodingFailed, outcome.message};
  return outcome.path;
}

std::optional<QString> encodeWebPWithCwebp(const QString& input, const QString& output, int quality,
                                           WebPCLIError* error) {
  const std::optional<QString> tool = locateCwebpExecutable();
  if (!tool) {
    if (error) *error = WebPCLIError{WebPCLIError::Kind::cwebpNotFound, {}};
    return std::nullopt;
  }
  const RunOutcome outcome = runToStaging(*tool, output, [&](const QString& staged) {
    return QStringList{input, QStringLiteral("-o"), staged, QStringLiteral("-q"), QString::number(quality)};
  });
  if (!outcome.path && error) *error = WebPCLIError{WebPCLIError::Kind::encodingFailed, outcome.message};
  return outcome.path;
}
