#include "platform/foundation/process_runner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>

namespace {

void configure(QProcess& process, const ProcessRequest& request) {
  process.setProgram(request.program);
  process.setArguments(request.arguments);
  if (!request.standardInput) process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setProcessEnvironment(request.environment.isEmpty() ? ProcessRunner::fixedEnvironment()
                                                              : request.environment);
  if (!request.workingDirectory.isEmpty()) process.setWorkingDirectory(request.workingDirectory);
}

// SIGTERM to the child alone, SIGKILL when it outlives the grace period; output keeps being read
// into the process's buffers meanwhile, so a chatty child cannot block on a full pipe.
void endChildAndWait(QProcess& process, int graceMs) {
  process.terminate();
  if (!process.waitForFinished(graceMs)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

QString checkProgram(const QString& program) {
  if (program.isEmpty() || !QDir::isAbsolutePath(program))
    return QStringLiteral("executable path must be absolute: %1").arg(program);
  return {};
}

}  // namespace

const QString& ProcessRunner::systemPath() {
  static const QString path = QStringLiteral("/usr/bin:/usr/sbin:/bin:/sbin");
  return path;
}

QProcessEnvironment ProcessRunner::fixedEnvironment() {
  const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment env;
  env.insert(QStringLiteral("PATH"), systemPath());
  static const char* const passed[] = {"HOME", "USER", "LOGNAME", "LANG", "LC_ALL", "LC_CTYPE",
                                       "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
                                       "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                       "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "TMPDIR"};
  for (const char* name : passed) {
    const QString key = QString::fromLatin1(name);
    if (own.contains(key)) env.insert(key, own.value(key));
  }
  if (!env.contains(QStringLiteral("LANG"))) env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  return env;
}

ProcessRunner::ProcessRunner(QObject* parent) : QObject(parent) {}

ProcessRunner::~ProcessRunner() {
  if (m_process && m_process->state() != QProcess::NotRunning) {
    m_process->disconnect(this);
    m_process->terminate();
    if (!m_process->waitForFinished(m_request.terminateGraceMs)) {
      m_process->kill();
      m_process->waitForFinished(1000);
    }
    m_result.exitCode = m_process->exitCode();
  }
  // Going away is a cancellation: a caller still waiting hears so, once.
  if (m_completion) finish(ProcessResult::Outcome::Cancelled);
}

bool ProcessRunner::start(const ProcessRequest& request, Completion completion) {
  if (isRunning()) {
    ProcessResult busy;
    busy.errorString = QStringLiteral("a process is already running");
    if (completion) completion(busy);
    return false;
  }
  const QString problem = checkProgram(request.program);
  if (!problem.isEmpty()) {
    ProcessResult bad;
    bad.errorString = problem;
    if (completion) completion(bad);
    return false;
  }
  m_request = request;
  m_completion = std::move(completion);
  m_result = ProcessResult{};
  m_cancelled = false;
  m_timedOut = false;

  delete m_process;
  m_process = new QProcess(this);
  configure(*m_process, request);

  connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
    const QByteArray chunk = m_process->readAllStandardOutput();
    m_result.standardOutput += chunk;
    if (m_request.onStandardOutput) m_request.onStandardOutput(chunk);
  });
  connect(m_process, &QProcess::readyReadStandardError, this, [this] {
    const QByteArray chunk = m_process->readAllStandardError();
    m_result.standardError += chunk;
    if (m_request.onStandardError) m_request.onStandardError(chunk);
  });
  connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      m_result.errorString = m_process->errorString();
      finish(ProcessResult::Outcome::FailedToStart);
    }
  });
  connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    m_result.standardOutput += m_process->readAllStandardOutput();
    m_result.standardError += m_process->readAllStandardError();
    m_result.exitCode = exitCode;
    if (m_cancelled) finish(ProcessResult::Outcome::Cancelled);
    else if (m_timedOut) finish(ProcessResult::Outcome::TimedOut);
    else if (status == QProcess::CrashExit) finish(ProcessResult::Outcome::Crashed);
    else finish(ProcessResult::Outcome::Finished);
  });

  if (request.timeoutMs > 0) {
    delete m_timeout;
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
      m_timedOut = true;
      stopChild();
    });
    m_timeout->start(request.timeoutMs);
  }
  m_process->start(QIODevice::ReadOnly);
  if (m_process) m_result.pid = m_process->processId();
  return true;
}

void ProcessRunner::stopChild() {
  if (!m_process || m_process->state() == QProcess::NotRunning) return;
  m_process->terminate();  // SIGTERM to this child's PID only
  QPointer<QProcess> child = m_process;
  QTimer::singleShot(m_request.terminateGraceMs, this, [child] {
    if (child && child->state() != QProcess::NotRunning) child->kill();
  });
}

void ProcessRunner::cancel() {
  if (!isRunning()) return;
  m_cancelled = true;
  stopChild();
}

bool ProcessRunner::isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }

qint64 ProcessRunner::pid() const { return m_process ? m_process->processId() : 0; }

void ProcessRunner::finish(ProcessResult::Outcome outcome) {
  if (m_timeout) m_timeout->stop();
  if (!m_completion) return;  // already completed (errorOccurred and finished can both fire)
  m_result.outcome = outcome;
  auto completion = std::move(m_completion);
  m_completion = nullptr;
  completion(m_result);
}

ProcessResult ProcessRunner::runAndWait(const ProcessRequest& request) {
  ProcessResult result;
  const QString problem = checkProgram(request.program);
  if (!problem.isEmpty()) {
    result.errorString = problem;
    return result;
  }
  ProcessCancelToken* token = request.cancelToken.get();
  if (token && token->isCancelled()) {
    result.outcome = ProcessResult::Outcome::Cancelled;
    result.errorString = QStringLiteral("cancelled before the start");
    return result;
  }
  QProcess process;
  configure(process, request);
  process.start(request.standardInput ? QIODevice::ReadWrite : QIODevice::ReadOnly);
  if (!process.waitForStarted(10000)) {
    result.errorString = process.errorString();
    return result;
  }
  result.pid = process.processId();
  if (token) token->setRunningPid(result.pid);
  if (request.standardInput) {
    process.write(*request.standardInput);
    process.closeWriteChannel();  // sent once everything is written
  }
  QDeadlineTimer deadline = request.timeoutMs > 0 ? QDeadlineTimer(request.timeoutMs) : QDeadlineTimer::Forever;
  bool timedOut = false;
  bool cancelled = false;
  auto drainChannel = [&](QProcess::ProcessChannel channel, int pieceBytes, bool keep, QByteArray& kept,
                          const std::function<void(const QByteArray&)>& handler) {
    process.setReadChannel(channel);
    for (;;) {
      const QByteArray piece = pieceBytes > 0 ? process.read(pieceBytes) : process.readAll();
      if (piece.isEmpty()) return;
      if (cancelled) continue;  // the caller has stopped listening
      if (keep) kept += piece;
      if (handler) handler(piece);
    }
  };
  auto drain = [&] {
    drainChannel(QProcess::StandardOutput, request.standardOutputPieceBytes, request.keepStandardOutput,
                 result.standardOutput, request.onStandardOutput);
    drainChannel(QProcess::StandardError, request.standardErrorPieceBytes, true, result.standardError,
                 request.onStandardError);
  };
  // A token is looked at every 20 ms; without one the wait only wakes to hand on output.
  const qint64 wakeMs = token ? 20 : 200;
  while (process.state() != QProcess::NotRunning) {
    if (token && token->isCancelled()) {
      cancelled = true;
      endChildAndWait(process, request.terminateGraceMs);
      break;
    }
    if (deadline.hasExpired()) {
      timedOut = true;
      endChildAndWait(process, request.terminateGraceMs);
      break;
    }
    const qint64 left = deadline.isForever() ? wakeMs : qBound<qint64>(qint64(1), deadline.remainingTime(), wakeMs);
    const bool finished = process.waitForFinished(int(left));
    drain();
    if (finished) break;
  }
  drain();
  if (token) token->setRunningPid(0);  // reaped: nobody may signal this PID any more
  result.exitCode = process.exitCode();
  if (cancelled) result.outcome = ProcessResult::Outcome::Cancelled;
  else if (timedOut) result.outcome = ProcessResult::Outcome::TimedOut;
  else if (process.exitStatus() == QProcess::CrashExit) result.outcome = ProcessResult::Outcome::Crashed;
  else result.outcome = ProcessResult::Outcome::Finished;
  return result;
}
