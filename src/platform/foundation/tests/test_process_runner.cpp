#include "platform/testing/test_registry.h"
#include "platform/foundation/process_runner.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

class ProcessRunnerTest : public QObject {
  Q_OBJECT

  static bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

 private slots:
  void argumentsReachTheChildUnchanged() {
    const QStringList args{"[%s]\n", "two words", "\"quoted\"", "'single'", "$(touch /tmp/x)", "", "; rm -rf ~", "*"};
    ProcessRequest request{"/usr/bin/printf", args};
    const ProcessResult r = ProcessRunner::runAndWait(request);
    QVERIFY(r.succeeded());
    QCOMPARE(QString::fromUtf8(r.standardOutput),
             QStringLiteral("[two words]\n[\"quoted\"]\n['single']\n[$(touch /tmp/x)]\n[]\n[; rm -rf ~]\n[*]\n"));
  }

  void environmentIsExplicitAndStdinIsNull() {
    ProcessRequest request{"/usr/bin/env", {}};
    ProcessResult r = ProcessRunner::runAndWait(request);
    QVERIFY(r.standardOutput.contains("PATH=/usr/bin:/usr/sbin:/bin:/sbin\n"));
    qputenv("QUILLORA_SECRET_FOR_TEST", "x");
    r = ProcessRunner::runAndWait(request);
    QVERIFY(!r.standardOutput.contains("QUILLORA_SECRET_FOR_TEST"));
    qunsetenv("QUILLORA_SECRET_FOR_TEST");

    ProcessRequest cat{"/bin/cat", {}};
    cat.timeoutMs = 5000;
    r = ProcessRunner::runAndWait(cat);  // would hang if stdin were inherited from a terminal
    QCOMPARE(r.outcome, ProcessResult::Outcome::Finished);
    QVERIFY(r.standardOutput.isEmpty());
  }

  void relativeOrMissingProgramFails() {
    QCOMPARE(ProcessRunner::runAndWait({"sleep", {"0"}}).outcome, ProcessResult::Outcome::FailedToStart);
    QCOMPARE(ProcessRunner::runAndWait({"/nonexistent/tool", {}}).outcome, ProcessResult::Outcome::FailedToStart);
    ProcessRunner runner;
    int calls = 0;
    ProcessResult result;
    runner.start({"/nonexistent/tool", {}}, [&](const ProcessResult& r) { ++calls; result = r; });
    QTRY_COMPARE(calls, 1);
    QCOMPARE(result.outcome, ProcessResult::Outcome::FailedToStart);
    QTest::qWait(100);
    QCOMPARE(calls, 1);
  }

  void childThatNeverExitsIsTerminatedAtItsTimeout() {
    ProcessRunner runner;
    ProcessRequest request{"/bin/sleep", {"1000"}};
    request.timeoutMs = 300;
    int calls = 0;
    ProcessResult result;
    runner.start(request, [&](const ProcessResult& r) { ++calls; result = r; });
    const qint64 pid = runner.pid();
    QVERIFY(alive(pid));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    QCOMPARE(result.outcome, ProcessResult::Outcome::TimedOut);
    QVERIFY(!alive(pid));
  }

  void childIgnoringTerminateIsKilledAfterGrace() {
    ProcessRequest request{"/bin/sh", {"-c", "trap '' TERM; while :; do sleep 0.05; done"}};
    request.timeoutMs = 200;
    request.terminateGraceMs = 300;
    const ProcessResult r = ProcessRunner::runAndWait(request);
    QCOMPARE(r.outcome, ProcessResult::Outcome::TimedOut);
    QVERIFY(!alive(r.pid));
  }

  void cancelSignalsOnlyItsOwnChild() {
    // A process of the same name that is not ours must survive: no killing by name.
    QProcess bystander;
    bystander.start("/bin/sleep", {"1000"});
    QVERIFY(bystander.waitForStarted());

    ProcessRunner runner;
    int calls = 0;
    ProcessResult result;
    runner.start({"/bin/sleep", {"1000"}}, [&](const ProcessResult& r) { ++calls; result = r; });
    const qint64 pid = runner.pid();
    runner.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    QCOMPARE(result.outcome, ProcessResult::Outcome::Cancelled);
    QVERIFY(!alive(pid));
    QVERIFY(alive(bystander.processId()));
    bystander.kill();
    bystander.waitForFinished();
  }

  void streamsOutputAndReportsExitCode() {
    ProcessRunner runner;
    QByteArray streamed;
    ProcessRequest request{"/bin/sh", {"-c", "echo one; echo two 1>&2; exit 3"}};
    request.onStandardOutput = [&](const QByteArray& chunk) { streamed += chunk; };
    ProcessResult result;
    bool done = false;
    runner.start(request, [&](const ProcessResult& r) { result = r; done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(result.outcome, ProcessResult::Outcome::Finished);
    QCOMPARE(result.exitCode, 3);
    QVERIFY(!result.succeeded());
    QCOMPARE(streamed, QByteArray("one\n"));
    QCOMPARE(result.standardError, QByteArray("two\n"));
  }

  void piecesKeepTheirCapsAndBothPipesDrain() {
    // 4 MiB on standard output and 1 MiB on standard error: far more than a pipe holds, so a
    // reader that waits on one stream alone would deadlock.
    ProcessRequest request{"/bin/sh", {"-c", "head -c 1048576 /dev/zero >&2 & head -c 4194304 /dev/zero; wait"}};
    request.standardOutputPieceBytes = 65536;
    request.standardErrorPieceBytes = 16384;
    request.timeoutMs = 60000;
    qint64 outBytes = 0, errBytes = 0;
    int largestOut = 0, largestErr = 0;
    request.onStandardOutput = [&](const QByteArray& piece) {
      outBytes += piece.size();
      largestOut = std::max(largestOut, int(piece.size()));
    };
    request.onStandardError = [&](const QByteArray& piece) {
      errBytes += piece.size();
      largestErr = std::max(largestErr, int(piece.size()));
    };
    request.keepStandardOutput = false;
    const ProcessResult r = ProcessRunner::runAndWait(request);
    QVERIFY(r.succeeded());
    QCOMPARE(outBytes, qint64(4194304));
    QCOMPARE(errBytes, qint64(1048576));
    QVERIFY(largestOut > 0 && largestOut <= 65536);
    QVERIFY(largestErr > 0 && largestErr <= 16384);
    QVERIFY(r.standardOutput.isEmpty());  // left to the handler
    QCOMPARE(r.standardError.size(), 1048576);
  }

  void standardInputBytesReachTheChild() {
    QByteArray input(3 * 1024 * 1024, 'q');  // larger than a pipe: written while the child reads
    input.append("end\n");
    ProcessRequest request{"/bin/cat", {}};
    request.standardInput = input;
    request.timeoutMs = 30000;
    const ProcessResult r = ProcessRunner::runAndWait(request);
    QVERIFY(r.succeeded());
    QCOMPARE(r.standardOutput, input);
  }

  // A file we hold only in memory reaches the child that is given its descriptor, as
  // "/dev/fd/<n>" (read from its start), and no other child.
  void anInheritedDescriptorReachesOnlyItsChild() {
    const int fd = ::memfd_create("process-runner-test", MFD_CLOEXEC);
    QVERIFY(fd >= 0);
    QVERIFY(::write(fd, "held in memory\n", 15) == 15);
    ProcessRequest request{"/bin/cat", {QStringLiteral("/dev/fd/%1").arg(fd)}};
    request.inheritedDescriptors = {fd};
    const ProcessResult given = ProcessRunner::runAndWait(request);
    request.inheritedDescriptors.clear();
    const ProcessResult other = ProcessRunner::runAndWait(request);
    ::close(fd);
    QVERIFY(given.succeeded());
    QCOMPARE(given.standardOutput, QByteArray("held in memory\n"));
    QVERIFY(!other.succeeded());
    QVERIFY(other.standardOutput.isEmpty());
  }

  // The bound holds for the helpers the child starts too, and the writer ends without a core file
  // (which would itself fill the disk); a run without a bound writes on.
  void aFileSizeLimitEndsTheWriterAtTheBound() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = QStringLiteral("cd \"$1\" && (head -c 3000000 /dev/zero > out.bin)");
    ProcessRequest request{"/bin/sh", {"-c", script, "sh", dir.path()}};
    request.fileSizeLimit = 1 << 20;
    const ProcessResult bounded = ProcessRunner::runAndWait(request);
    QVERIFY(!bounded.succeeded());
    QCOMPARE(QFileInfo(dir.filePath("out.bin")).size(), qint64(1 << 20));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.bin"});
    request.fileSizeLimit = 0;
    QVERIFY(ProcessRunner::runAndWait(request).succeeded());
    QCOMPARE(QFileInfo(dir.filePath("out.bin")).size(), qint64(3000000));
  }

  void cancelTokenEndsTheChildFromAnotherThread() {
    auto token = std::make_shared<ProcessCancelToken>();
    ProcessRequest request{"/bin/sh", {"-c", "echo started; exec sleep 1000"}};
    request.cancelToken = token;
    int piecesAfterCancel = 0;
    std::atomic<bool> heardStart{false};
    request.onStandardOutput = [&](const QByteArray&) {
      if (token->isCancelled()) ++piecesAfterCancel;
      heardStart = true;
    };
    qint64 seenPid = 0;
    QElapsedTimer sinceCancel;
    // Cancels once the child runs and its first words were handed on: nothing may follow.
    std::thread canceller([&] {
      QDeadlineTimer patience(10000);
      while ((token->runningPid() == 0 || !heardStart) && !patience.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      seenPid = token->runningPid();
      sinceCancel.start();
      token->cancel();
    });
    const ProcessResult r = ProcessRunner::runAndWait(request);
    const qint64 stoppedAfter = sinceCancel.elapsed();
    canceller.join();
    QCOMPARE(r.outcome, ProcessResult::Outcome::Cancelled);
    QCOMPARE(seenPid, r.pid);
    QVERIFY2(stoppedAfter < 1000, qPrintable(QString::number(stoppedAfter)));
    QVERIFY(!alive(r.pid));
    QCOMPARE(token->runningPid(), qint64(0));  // a late cancel finds nothing to signal
    QCOMPARE(piecesAfterCancel, 0);
  }

  void cancelledTokenNeverStartsTheTool() {
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    auto token = std::make_shared<ProcessCancelToken>();
    token->cancel();
    ProcessRequest request{"/bin/sh", {"-c", "touch \"$0\"", marker}};
    request.cancelToken = token;
    const ProcessResult r = ProcessRunner::runAndWait(request);
    QCOMPARE(r.outcome, ProcessResult::Outcome::Cancelled);
    QCOMPARE(r.pid, qint64(0));
    QTest::qWait(100);
    QVERIFY(!QFileInfo::exists(marker));

    // A stop query raised while the child runs silently ends it too.
    std::atomic<bool> stop{false};
    ProcessRequest silent{"/bin/sleep", {"1000"}};
    silent.cancelToken = std::make_shared<ProcessCancelToken>([&stop] { return stop.load(); });
    std::thread raiser([&stop] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      stop = true;
    });
    QElapsedTimer clock;
    clock.start();
    const ProcessResult stopped = ProcessRunner::runAndWait(silent);
    raiser.join();
    QCOMPARE(stopped.outcome, ProcessResult::Outcome::Cancelled);
    QVERIFY(clock.elapsed() < 30000);  // far before the child's own end
    QVERIFY(!alive(stopped.pid));

    // The same request with a fresh token runs: the wrapper itself works.
    request.cancelToken = std::make_shared<ProcessCancelToken>();
    QVERIFY(ProcessRunner::runAndWait(request).succeeded());
    QVERIFY(QFileInfo::exists(marker));
  }

  void endingAGroupLeaderEndsTheHelpersItStarted() {
    // A shell that starts a helper in the background and waits: ending the shell alone would
    // leave the helper running.
    for (const bool ownGroup : {true, false}) {
      ProcessRequest request{"/bin/sh", {"-c", "sleep 1000 & echo $!; wait"}};
      request.ownProcessGroup = ownGroup;
      request.timeoutMs = 500;
      request.terminateGraceMs = 300;
      const ProcessResult r = ProcessRunner::runAndWait(request);
      QCOMPARE(r.outcome, ProcessResult::Outcome::TimedOut);
      const qint64 helper = QByteArray(r.standardOutput).trimmed().toLongLong();
      QVERIFY(helper > 0);
      if (ownGroup) {
        QTRY_VERIFY_WITH_TIMEOUT(!alive(helper), 2000);
      } else {
        QVERIFY(alive(helper));  // what the flag is for; the stray helper is ended here
        ::kill(pid_t(helper), SIGKILL);
      }
    }
  }

  void aPasswordIsTypedAtThePromptOfAPrivateTerminal() {
    // The tool reads from /dev/tty with echo off, as Info-ZIP does; the secret is never an argument.
    const QString script = QStringLiteral(
        "exec </dev/tty; printf 'Enter password: ' >&2; stty -echo; IFS= read -r a; stty echo; "
        "printf 'Verify password: ' >&2; stty -echo; IFS= read -r b; stty echo; echo \"[$a][$b]\"; echo done >&2");
    ProcessRequest request{"/bin/sh", {"-c", script}};
    request.terminalAnswer = QByteArray("s3cret wörd");
    request.timeoutMs = 10000;
    const ProcessResult r = ProcessRunner::runAndWait(request);
    QVERIFY2(r.succeeded(), r.standardError.constData());
    QCOMPARE(r.standardOutput, QByteArray("[s3cret wörd][s3cret wörd]\n"));
    QVERIFY(r.standardError.contains("Verify password: "));
    QVERIFY(r.standardError.endsWith("done\n"));
    QVERIFY(!r.standardError.contains("s3cret"));  // typed with echo off: never shown back

    // A child that never asks gets nothing typed and ends normally.
    ProcessRequest quiet{"/bin/sh", {"-c", "echo fine"}};
    quiet.terminalAnswer = QByteArray("x");
    QCOMPARE(ProcessRunner::runAndWait(quiet).standardOutput, QByteArray("fine\n"));
  }

  void destroyingTheRunnerEndsTheChildAndCompletesOnce() {
    qint64 pid = 0;
    QList<ProcessResult::Outcome> outcomes;
    {
      ProcessRunner runner;
      runner.start({"/bin/sleep", {"1000"}}, [&](const ProcessResult& r) { outcomes.append(r.outcome); });
      pid = runner.pid();
      QVERIFY(alive(pid));
    }
    QCOMPARE(outcomes, QList<ProcessResult::Outcome>{ProcessResult::Outcome::Cancelled});
    QTRY_VERIFY(!alive(pid));
    QTest::qWait(50);
    QCOMPARE(outcomes.size(), 1);
  }
};

QUILLORA_TEST_MAIN(ProcessRunnerTest)
#include "test_process_runner.moc"
