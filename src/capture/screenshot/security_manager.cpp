#include "capture/screenshot/security_manager.h"

#include "platform/foundation/log.h"
#include "platform/foundation/log_scrubber.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

QString SecurityManager::screenCaptureToolPath() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return QFileInfo(exe).absolutePath() + QStringLiteral("/quillora-screencapture");
}

QStringList SecurityManager::allowedExecutablePaths() { return {screenCaptureToolPath()}; }

const QString& SecurityManager::vettedSearchPath() {
  static const QString path = QStringLiteral("/usr/bin:/usr/sbin:/bin:/sbin");
  return path;
}

std::unique_ptr<QProcess> SecurityManager::makeVettedProcess(const QString& executablePath,
                                                             const QStringList& arguments) {
  if (!allowedExecutablePaths().contains(executablePath, Qt::CaseSensitive)) {
    qlog(QStringLiteral("🚨 SECURITY: Invalid process path: ") + executablePath);
    return nullptr;
  }
  auto process = std::make_unique<QProcess>();
  process->setProgram(executablePath);
  process->setArguments(arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PATH"), vettedSearchPath());
  process->setProcessEnvironment(environment);
  process->setInputChannelMode(QProcess::ForwardedInputChannel);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  return process;
}

QString SecurityManager::sanitizeForLog(const QString& text) { return LogScrubber::scrubPaths(text); }
