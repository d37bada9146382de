#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// How one outside tool is run: an explicit executable path and argument list (never a shell
// string), standard input from /dev/null, output and errors captured, an explicit environment.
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
