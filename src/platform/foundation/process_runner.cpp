#include "platform/foundation/process_runner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// A terminal of one child's own: we keep the master (and a descriptor of the slave, so the
// master never reads end-of-file while the child lives); the child makes the slave its
// controlling terminal and its standard error.
struct PrivateTerminal {
  int master = -1;
  int slave = -1;

  bool open() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) return false;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return false;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
  }
  ~PrivateTerminal() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }

  // What the child wrote there since the last call, without the carriage returns the terminal
  // adds to each new line.
  QByteArray drain() {
    QByteArray text;
    char buffer[4096];
    for (;;) {
      const ssize_t length = ::read(master, buffer, sizeof buffer);
      if (length > 0) {
        text.append(buffer, length);
        continue;
      }
      if (length < 0 && errno == EINTR) continue;
      break;
    }
    text.replace('\r', QByteArray());
    return text;
  }

  // True when the child reads with echo off and has nothing left to read: it waits for a
  // password.
  bool waitsForSecret() const {
    struct termios modes {};
    if (::tcgetattr(slave, &modes) != 0 || (modes.c_lflag & ECHO)) return false;
    int pending = 0;
    return ::ioctl(slave, FIONREAD, &pending) == 0 && pending == 0;
  }

  void type(const QByteArray& line) {
    const QByteArray typed = line + '\n';
    qsizetype done = 0;
    while (done < typed.size()) {
      const ssize_t written = ::write(master, typed.constData() + done, size_t(typed.size() - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      done += written;
    }
  }
};

void configure(QProcess& process, const ProcessRequest& request, const PrivateTerminal* terminal = nullptr) {
  process.setProgram(request.program);
  process.setArguments(request.arguments);
  if (!request.standardInput) process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setProcessEnvironment(request.environment.isEmpty() ? ProcessRunner::fixedEnvironment()
                                                              : request.environment);
  if (!request.workingDirectory.isEmpty()) process.setWorkingDirectory(request.workingDirectory);
  const pid_t parent = ::getpid();
  const bool ownGroup = request.ownProcessGroup;
  const int terminalFd = terminal ? terminal->slave : -1;
  const std::vector<int> inherited(request.inheritedDescriptors.cbegin(), request.inheritedDescriptors.cend());
  const qint64 fileSizeLimit = request.fileSizeLimit;
  // Runs in the child between fork and exec: async-signal-safe calls only.
  process.setChildProcessModifier([parent, ownGroup, terminalFd, inherited, fileSizeLimit] {
    // Killed with the thread that started it, and so with us, even by SIGKILL. A parent gone
    // before this line would never send the signal: such a child never runs its tool.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    // The child's own descriptor table: clearing close-on-exec here leaves ours as it was.
    for (const int fd : inherited)
      if (::fcntl(fd, F_SETFD, 0) != 0) ::_exit(127);
    if (terminalFd >= 0) {
      ::setsid();
      ::ioctl(terminalFd, TIOCSCTTY, 0);
      ::dup2(terminalFd, STDERR_FILENO);
    } else if (ownGroup) {
      ::setpgid(0, 0);
    }
    if (fileSizeLimit > 0) {
      const struct rlimit noCore {0, 0};
      const struct rlimit bound {rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
      if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &bound) != 0) ::_exit(127);
      struct sigaction byDefault {};
      byDefault.sa_handler = SIG_DFL;
      ::sigaction(SIGXFSZ, &byDefault, nullptr);
    }
  });
}

// Signals a child that has not been reaped yet (its PID, and so its group, cannot have been
// reused): the child alone, or its whole process group.
void signalChild(QProcess& process, bool wholeGroup, int signal) {
  const qint64 pid = process.processId();
  if (pid <= 0 || process.state() == QProcess::NotRunning) return;
  ::kill(wholeGroup ? -pid_t(pid) : pid_t(pid), signal);
}

bool leadsGroup(const ProcessRequest& request) { return request.ownProcessGroup || request.terminalAnswer.has_value(); }

// SIGTERM to the child (or its group), SIGKILL when it outlives the grace period; output keeps
// being read into the process's buffers meanwhile, so a chatty child cannot block on a full pipe.
void endChildAndWait(QProcess& process, int graceMs, bool wholeGroup) {
  signalChild(process, wholeGroup, SIGTERM);
  if (!process.waitForFinished(graceMs)) {
    signalChild(process, wholeGroup, SIGKILL);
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
    const bool group = leadsGroup(m_request);
    signalChild(*m_process, group, SIGTERM);
    if (!m_process->waitForFinished(m_request.terminateGraceMs)) {
      signalChild(*m_process, group, SIGKILL);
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
  const bool group = leadsGroup(m_request);
  signalChild(*m_process, group, SIGTERM);  // this child's PID (or group) only
  QPointer<QProcess> child = m_process;
  QTimer::singleShot(m_request.terminateGraceMs, this, [child, group] {
    if (child) signalChild(*child, group, SIGKILL);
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
  PrivateTerminal terminal;
  const bool withTerminal = request.terminalAnswer.has_value();
  if (withTerminal && !terminal.open()) {
    result.errorString = QStringLiteral("no terminal for the password prompt: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return result;
  }
  QProcess process;
  configure(process, request, withTerminal ? &terminal : nullptr);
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
  // A second answer waits for a new prompt: right after reading the first, a tool turns echo back
  // on before it asks again, and an answer typed then would be shown back in its output.
  int answersTyped = 0;
  bool heardSinceAnswer = false;
  auto drainChannel = [&](QProcess::ProcessChannel channel, int pieceBytes, bool keep, QByteArray& kept,
                          const std::function<void(const QByteArray&)>& handler) {
    process.setReadChannel(channel);
    for (;;) {
      const QByteArray piece = pieceBytes > 0 ? process.read(pieceBytes) : process.readAll();
      if (piece.isEmpty()) return;
      heardSinceAnswer = true;
      if (cancelled) continue;  // the caller has stopped listening
      if (keep) kept += piece;
      if (handler) handler(piece);
    }
  };
  auto drainTerminal = [&] {
    const QByteArray text = terminal.drain();
    if (!text.isEmpty()) heardSinceAnswer = true;
    if (text.isEmpty() || cancelled) return;
    result.standardError += text;
    if (request.onStandardError) request.onStandardError(text);
  };
  auto drain = [&] {
    drainChannel(QProcess::StandardOutput, request.standardOutputPieceBytes, request.keepStandardOutput,
                 result.standardOutput, request.onStandardOutput);
    drainChannel(QProcess::StandardError, request.standardErrorPieceBytes, true, result.standardError,
                 request.onStandardError);
    if (withTerminal) drainTerminal();
  };
  const bool group = leadsGroup(request);
  // A token is looked at every 5 ms: a tool ended for want of space writes on until then, and a
  // fast one fills megabytes in 20 ms. Without one the wait only wakes to hand on output. A
  // terminal is watched as closely: a prompt is answered within a few milliseconds.
  const qint64 wakeMs = withTerminal || token ? 5 : 200;
  while (process.state() != QProcess::NotRunning) {
    if (token && token->isCancelled()) {
      cancelled = true;
      endChildAndWait(process, request.terminateGraceMs, group);
      break;
    }
    if (deadline.hasExpired()) {
      timedOut = true;
      endChildAndWait(process, request.terminateGraceMs, group);
      break;
    }
    if (withTerminal && (answersTyped == 0 || heardSinceAnswer) && terminal.waitsForSecret()) {
      terminal.type(*request.terminalAnswer);
      ++answersTyped;
      heardSinceAnswer = false;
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
