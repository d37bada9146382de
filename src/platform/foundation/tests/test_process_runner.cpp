#include "platform/testing/test_registry.h"
#include "platform/foundation/process_runner.h"

#include <QElapsedTimer>
#include <QtTest>

#include <csignal>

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
