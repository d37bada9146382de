#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Stops a child that runAndWait is waiting for, from any thread. Cancelling only raises the flag:
// the waiting thread notices it within about 5 ms and ends its own child (SIGTERM, then SIGKILL
// after the grace period), so no other thread ever signals a PID that may already be reaped and
// reused. The flag stays raised: a run handed a cancelled token never starts its tool.
class ProcessCancelToken {
 public:
  ProcessCancelToken() = default;
  // Also counts as cancelled whenever `alsoCancelledWhen` answers true (a caller's own stop
  // query, asked from the waiting thread; it must be safe to call from any thread).
  explicit ProcessCancelToken(std::function<bool()> alsoCancelledWhen) : m_query(std::move(alsoCancelledWhen)) {}

  void cancel() { m_cancelled.store(true, std::memory_order_release); }
  bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire) || (m_query && m_query()); }
  // The PID of the child a run is waiting for, 0 before it starts and once it has been reaped.
  qint64 runningPid() const { return m_pid.load(std::memory_order_acquire); }

 private:
  friend class ProcessRunner;
  void setRunningPid(qint64 pid) { m_pid.store(pid, std::memory_order_release); }

  const std::function<bool()> m_query;
  std::atomic<bool> m_cancelled{false};
  std::atomic<qint64> m_pid{0};
};

// How one outside tool is run: an explicit executable path and argument list (never a shell
// string), standard input from /dev/null, output and errors captured, an explicit environment.
// A child never outlives us: it is killed when the thread that started it ends (the whole
// process included, also by SIGKILL). runAndWait keeps its thread until the child is reaped; a
// runner started with start() must live on a thread that outlives its child (the interface
// thread).
struct ProcessRequest {
  QString program;                  // absolute path of the executable
  QStringList arguments;            // passed to the child element by element, unchanged
  QProcessEnvironment environment;  // empty: ProcessRunner::fixedEnvironment()
  QString workingDirectory;         // empty: inherit
  int timeoutMs = 0;                // 0: no limit; else the child is terminated when it elapses
  int terminateGraceMs = 2000;      // SIGTERM, then SIGKILL after this long
  // Streamed output, called on the runner's thread as it arrives (progress parsers use these);
  // the whole output is also in the result.
  std::function<void(const QByteArray&)> onStandardOutput;
  std::function<void(const QByteArray&)> onStandardError;

  // For runAndWait only: a token another thread may cancel (the child is ended and the result is
  // Cancelled; nothing reaches the handlers after that).
  std::shared_ptr<ProcessCancelToken> cancelToken;
  // For runAndWait only: bytes written to the child's standard input, which is then closed;
  // absent: /dev/null.
  std::optional<QByteArray> standardInput;
  // For runAndWait only: the largest piece handed to each handler at once (0: what was read).
  int standardOutputPieceBytes = 0;
  int standardErrorPieceBytes = 0;
  // For runAndWait only: false leaves standard output to the handler alone, so a tool that
  // prints a very long listing costs no memory here.
  bool keepStandardOutput = true;
  // The child leads a process group of its own, and ending it (cancel, timeout) signals the
  // whole group: helpers it started (a compressor behind tar) end with it.
  bool ownProcessGroup = false;
  // For runAndWait only: the child gets a terminal of its own as its controlling terminal and
  // standard error (tools that read a password only from /dev/tty), and these bytes followed by
  // a new line are typed there each time the child waits for input with echo off (a password
  // prompt). What the child writes there comes back as standard error, without carriage
  // returns. The child also leads a session and process group of its own.
  std::optional<QByteArray> terminalAnswer;
  // Open descriptors the child gets under the same numbers, for a tool that reads a file we hold
  // only in memory through "/dev/fd/<n>". They stay close-on-exec in this process, so no other
  // child (of any thread) inherits them.
  QList<int> inheritedDescriptors;
  // The largest file the child (and whatever it starts) may write, in bytes; 0: no bound. A write
  // past it ends the writer by SIGXFSZ, without a core file: a tool whose output races ahead of
  // any look at the disk still leaves the rest of the disk free.
  qint64 fileSizeLimit = 0;
};

struct ProcessResult {
  enum class Outcome { Finished, FailedToStart, Crashed, TimedOut, Cancelled };
  Outcome outcome = Outcome::FailedToStart;
  int exitCode = -1;
  QByteArray standardOutput;
  QByteArray standardError;
  QString errorString;
  qint64 pid = 0;

  bool succeeded() const { return outcome == Outcome::Finished && exitCode == 0; }
};

// Runs one child at a time. The completion is called exactly once, on the thread that owns the
// runner: when the child ends, fails to start, times out or is cancelled; destroying the runner
// with a child still running counts as cancelling it (the completion runs from the destructor,
// so it must not reach into an owner that is already gone). Cancelling or destroying the runner
// terminates the child (by its own PID only), then kills it after the grace period.
class ProcessRunner : public QObject {
  Q_OBJECT
 public:
  using Completion = std::function<void(const ProcessResult&)>;

  explicit ProcessRunner(QObject* parent = nullptr);
  ~ProcessRunner() override;

  // Returns false (and completes with FailedToStart) when a child is already running.
  bool start(const ProcessRequest& request, Completion completion);
  void cancel();
  bool isRunning() const;
  qint64 pid() const;

  // Runs a child and waits for it on the calling thread. For worker threads only.
  static ProcessResult runAndWait(const ProcessRequest& request);

  // The environment children get unless the caller chooses: a fixed PATH, the locale and the
  // user's session variables that desktop tools need, nothing else of ours.
  static QProcessEnvironment fixedEnvironment();
  static const QString& systemPath();  // "/usr/bin:/usr/sbin:/bin:/sbin"

 private:
  void finish(ProcessResult::Outcome outcome);
  void stopChild();

  QProcess* m_process = nullptr;
  ProcessRequest m_request;
  Completion m_completion;
  ProcessResult m_result;
  bool m_cancelled = false;
  bool m_timedOut = false;
  QTimer* m_timeout = nullptr;
};
