#include "capture/screenshot/security_manager.h"

#include "platform/foundation/log.h"
#include "platform/foundation/log_scrubber.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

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
  // The helper must never outlive us, also when we are killed outright: the kernel ends it when
  // the thread that started it dies. A parent that is already gone by the time the child runs
  // would go unnoticed, so the child checks and gives up at once.
  const pid_t parent = ::getpid();
  process->setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
  });
  return process;
}

QString SecurityManager::sanitizeForLog(const QString& text) { return LogScrubber::scrubPaths(text); }
