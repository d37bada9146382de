#include "app/system/quillora_uninstaller.h"

#include "app/system/login_launch_manager.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

const QString QuilloraUninstaller::authenticationReason = QStringLiteral("Authenticate to uninstall Quillora");
const QString QuilloraUninstaller::polkitActionID = QStringLiteral("com.orbitalquarry.Quillora.uninstall");

QuilloraUninstaller::QuilloraUninstaller(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {}

QuilloraUninstaller::Environment QuilloraUninstaller::standardEnvironment() {
  Environment env;
  env.loginLaunch = &LoginLaunchManager::shared();
  env.defaults = &UserDefaults::standard();
  env.program = LoginLaunchManager::runningProgram();
  // A system-wide install belongs to the package manager; only the user's own AppImage goes.
  const QFileInfo program(env.program);
  const QFileInfo folder(program.absolutePath());
  env.programIsRemovable = !qEnvironmentVariable("APPIMAGE").isEmpty() && program.ownerId() == ::getuid() &&
                           folder.ownerId() == ::getuid() && folder.isWritable();
  return env;
}

QString QuilloraUninstaller::logPath() const {
  const QString folder = m_env.runtimeFolder.isEmpty() ? StandardFolders::runtime() : m_env.runtimeFolder;
  return folder + QStringLiteral("/quillora_uninstall.log");
}

void QuilloraUninstaller::performUninstall(Completion completion) {
  QPointer<QuilloraUninstaller> self(this);
  authenticateForUninstall(authenticationReason, [self, completion](UninstallAuthenticationResult result) {
    if (result == UninstallAuthenticationResult::cancelled)
      qlog(QStringLiteral("Quillora uninstall: aborted — authentication cancelled"));
    else if (result == UninstallAuthenticationResult::unavailable)
      qlog(QStringLiteral("Quillora uninstall: aborted — authentication unavailable"));
    else if (self)
      self->uninstallTeardown();
    if (completion) completion(result);
  });
}

void QuilloraUninstaller::authenticateForUninstall(const QString& reason, Completion completion) {
  // A bare name is looked up on PATH; a path must point at something we can run.
  const QString pkcheck = QFileInfo(m_env.pkcheck).isAbsolute()
                              ? (QFileInfo(m_env.pkcheck).isExecutable() ? m_env.pkcheck : QString())
                              : QStandardPaths::findExecutable(m_env.pkcheck);
  if (pkcheck.isEmpty()) {
    qlog(QStringLiteral("Quillora uninstall: authentication unavailable — pkcheck (polkit) is not installed"));
    completion(UninstallAuthenticationResult::unavailable);
    return;
  }
  // polkit shows its own prompt with the action's message; the reason is logged for the record.
  qlog(QStringLiteral("Quillora uninstall: asking for authentication (") + reason + QLatin1Char(')'));
  auto* process = new QProcess(this);
  process->setProgram(pkcheck);
  process->setArguments({QStringLiteral("--action-id"), polkitActionID, QStringLiteral("--process"),
                         QString::number(QCoreApplication::applicationPid()), QStringLiteral("--allow-user-interaction")});
  process->setProcessChannelMode(QProcess::MergedChannels);
  auto done = std::make_shared<bool>(false);
  auto finish = [process, completion, done](UninstallAuthenticationResult result) {
    if (*done) return;
    *done = true;
    process->deleteLater();
    completion(result);
  };
  connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    qlog(QStringLiteral("Quillora uninstall: authentication unavailable — ") + process->errorString());
    finish(UninstallAuthenticationResult::unavailable);
  });
  connect(process, &QProcess::finished, this, [process, finish](int exitCode, QProcess::ExitStatus status) {
    if (status == QProcess::NormalExit && exitCode == 0) return finish(UninstallAuthenticationResult::authenticated);
    if (status == QProcess::NormalExit && exitCode == 3) {
      qlog(QStringLiteral("Quillora uninstall: authentication cancelled"));
      return finish(UninstallAuthenticationResult::cancelled);
    }
    const QString said = QString::fromUtf8(process->readAll()).trimmed();
    qlog(QStringLiteral("Quillora uninstall: authentication failed — ") +
         (said.isEmpty() ? QStringLiteral("pkcheck exited %1").arg(exitCode) : said));
    finish(UninstallAuthenticationResult::unavailable);
  });
  process->start();
}

void QuilloraUninstaller::uninstallTeardown() {
  qlog(QStringLiteral("Quillora uninstall: starting teardown"));
  if (m_env.loginLaunch) {
    m_env.loginLaunch->removeLoginLaunchArtifacts();
    m_env.loginLaunch->removeLegacyLoginItemIfPresent();
  }
  if (m_env.defaults) m_env.defaults->removePersistentDomain();
  QString error;
  if (!schedulePostQuitScript(&error))
    qlog(QStringLiteral("Quillora uninstall: failed to schedule cleanup — ") + error);
  if (m_env.terminate) m_env.terminate();
}

QStringList QuilloraUninstaller::removedPaths() {
  const QString data = StandardFolders::applicationSupport();
  const QString configHome = QFileInfo(StandardFolders::configuration()).absolutePath();
  const QString cacheHome = QFileInfo(StandardFolders::caches()).absolutePath();
  return {data + QStringLiteral("/QuilloraLogs"),
          data + QStringLiteral("/Quillora"),
          data + QStringLiteral("/QuilloraWebCapture"),
          data + QStringLiteral("/QuilloraDiagnostics"),
          StandardFolders::configuration(),
          StandardFolders::caches(),
          cacheHome + QStringLiteral("/Quillora"),  // the web engine's default cache
          configHome + QStringLiteral("/Quillora"),
          AutostartEntries().ourEntryPath()};
}

QString QuilloraUninstaller::shellQuoted(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString QuilloraUninstaller::buildUninstallScript(const QString& program, const QStringList& paths, qint64 ownerPID,
                                                  const QString& logPath) {
  QStringList lines{QStringLiteral("#!/bin/bash"),
                    QStringLiteral("set -u"),
                    QStringLiteral("PROGRAM=") + shellQuoted(program),
                    QStringLiteral("OWNER_PID=") + QString::number(ownerPID),
                    QStringLiteral("LOG=") + shellQuoted(logPath),
                    QStringLiteral("PATHS=(")};
  for (const QString& path : paths) lines << QStringLiteral("  ") + shellQuoted(path);
  lines << QStringLiteral(")")
        << QStringLiteral("stamp() { date -u +\"%Y-%m-%dT%H:%M:%SZ\"; }")
        // No per-application privacy permissions to reset on this desktop.
        << QStringLiteral("echo \"$(stamp) quillora_uninstall privacy_reset_skipped\" >> \"$LOG\"")
        // Nothing goes while Quillora still runs (bounded: it cannot refuse this quit).
        << QStringLiteral("for attempt in $(seq 1 %1); do").arg(kOwnerExitWaitSeconds * 10)
        << QStringLiteral("  kill -0 \"$OWNER_PID\" 2>/dev/null || break")
        << QStringLiteral("  sleep 0.1")
        << QStringLiteral("done")
        << QStringLiteral("for p in \"${PATHS[@]}\"; do")
        << QStringLiteral("  rm -rf -- \"$p\"")
        << QStringLiteral("done")
        << QStringLiteral("if [ -z \"$PROGRAM\" ]; then")
        << QStringLiteral("  echo \"$(stamp) quillora_uninstall ok program_files_kept\" >> \"$LOG\"")
        << QStringLiteral("else")
        << QStringLiteral("  for attempt in 1 2 3 4 5; do")
        << QStringLiteral("    rm -f -- \"$PROGRAM\"")
        << QStringLiteral("    if [ ! -e \"$PROGRAM\" ]; then break; fi")
        << QStringLiteral("    sleep 1")
        << QStringLiteral("  done")
        << QStringLiteral("  if [ -e \"$PROGRAM\" ]; then")
        << QStringLiteral("    echo \"$(stamp) quillora_uninstall partial bundle_still_present\" >> \"$LOG\"")
        << QStringLiteral("  else")
        << QStringLiteral("    echo \"$(stamp) quillora_uninstall ok bundle_removed\" >> \"$LOG\"")
        << QStringLiteral("  fi")
        << QStringLiteral("fi")
        << QStringLiteral("rm -f -- \"$0\"");
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool QuilloraUninstaller::schedulePostQuitScript(QString* error) {
  const QString folder = m_env.runtimeFolder.isEmpty() ? StandardFolders::runtime() : m_env.runtimeFolder;
  const QString scriptPath = folder + QStringLiteral("/quillora_uninstall_") + Uuid::make().toUpper() + QStringLiteral(".sh");
  const qint64 owner = m_env.processID ? m_env.processID : QCoreApplication::applicationPid();
  const QString text = buildUninstallScript(m_env.programIsRemovable ? m_env.program : QString(), removedPaths(), owner,
                                            logPath());
  if (!AtomicFile::write(scriptPath, text.toUtf8(), error, {AtomicFile::NotAFile::refuse, false})) return false;
  if (!QFile::setPermissions(scriptPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther)) {
    if (error) *error = QStringLiteral("Could not make %1 executable.").arg(scriptPath);
    return false;
  }
  QProcess process;
  process.setProgram(QStringLiteral("/bin/bash"));
  process.setArguments({scriptPath});
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  qint64 pid = 0;
  if (!process.startDetached(&pid)) {
    if (error) *error = process.errorString();
    return false;
  }
  qlog(QStringLiteral("Quillora uninstall: post-quit script scheduled (pid %1)").arg(pid));
  return true;
}
