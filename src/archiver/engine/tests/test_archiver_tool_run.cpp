#include "platform/testing/test_registry.h"
#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_tool_run.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>

namespace {

bool processAlive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

ArchiverStreamingToolRequest shellRun(const QString& script) {
  ArchiverStreamingToolRequest request;
  request.executable = "/bin/sh";
  request.arguments = {"-c", script};
  return request;
}

// Waits (bounded) until the token reports a live child.
qint64 waitForRunningPid(const ArchiverListProbeToken& token) {
  QDeadlineTimer patience(10000);
  while (token.runningPid() == 0 && !patience.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return token.runningPid();
}

}  // namespace

class ArchiverToolRunTest : public QObject {
  Q_OBJECT

 private slots:
  void capturedRunGivesBothStreamsAndTheStatus() {
    const ArchiverToolRun run = runCapturedTool("/bin/sh", {"-c", "printf 'out\\n'; printf 'err\\n' >&2; exit 4"});
    QCOMPARE(run.outcome, ArchiverToolRun::Outcome::finished);
    QCOMPARE(run.exitStatus, 4);
    QCOMPARE(run.outputText, QStringLiteral("out\n"));
    QCOMPARE(run.errorText, QStringLiteral("err\n"));
    QVERIFY(!run.succeeded());

    const ArchiverToolRun missing = runCapturedTool("/nonexistent/7zz", {});
    QCOMPARE(missing.outcome, ArchiverToolRun::Outcome::launchFailed);
    QVERIFY(!missing.launchError.isEmpty());
  }

  void parsedOutputEnvironmentIsFixed() {
    const ArchiverToolRun run = runCapturedTool("/usr/bin/env", {}, archiverParsedOutputEnvironment());
    QVERIFY(run.outputText.contains("PATH=/usr/bin:/usr/sbin:/bin:/sbin\n"));
    QVERIFY(run.outputText.contains("LC_ALL=C.UTF-8\n"));
    QVERIFY(run.outputText.contains("LANG=C.UTF-8\n"));
  }

  void invalidUtf8IsReplacedNotDropped() {
    // One Latin-1 name among good ones must not empty the listing.
    QStringList pieces;
    ArchiverStreamingToolRequest request = shellRun("printf 'a.txt\\ncaf\\351.txt\\nz.txt\\n'");
    request.onOutputText = [&](const QString& text) { pieces << text; };
    const ArchiverToolRun run = runStreamingTool(request);
    QVERIFY(run.succeeded());
    const QString expected = QStringLiteral("a.txt\ncaf\uFFFD.txt\nz.txt\n");
    QCOMPARE(run.outputText, expected);
    QCOMPARE(pieces.join(QString()), expected);

    const ArchiverToolRun captured = runCapturedTool("/bin/sh", {"-c", "printf 'caf\\351.txt' >&2"});
    QCOMPARE(captured.errorText, QStringLiteral("caf\uFFFD.txt"));
  }

  void characterSplitBetweenPiecesArrivesWhole() {
    QStringList pieces;
    ArchiverStreamingToolRequest request = shellRun("printf 'ab\\303'; sleep 0.3; printf '\\251cd'");
    request.onOutputText = [&](const QString& text) { pieces << text; };
    const ArchiverToolRun run = runStreamingTool(request);
    QVERIFY(run.succeeded());
    QVERIFY2(pieces.size() >= 2, qPrintable(pieces.join('|')));
    QCOMPARE(pieces.join(QString()), QStringLiteral("ab\u00E9cd"));
    QVERIFY(!pieces.join(QString()).contains(QChar(0xFFFD)));
  }

  void largeOutputOnBothStreamsArrivesInCappedPieces() {
    ArchiverStreamingToolRequest request =
        shellRun("head -c 1048576 /dev/zero | tr '\\0' e >&2 & head -c 4194304 /dev/zero | tr '\\0' o; wait");
    qint64 outChars = 0, errChars = 0;
    int largestOut = 0, largestErr = 0;
    request.onOutputText = [&](const QString& text) {
      outChars += text.size();
      largestOut = std::max(largestOut, int(text.size()));
    };
    request.onErrorText = [&](const QString& text) {
      errChars += text.size();
      largestErr = std::max(largestErr, int(text.size()));
    };
    const ArchiverToolRun run = runStreamingTool(request);
    QVERIFY(run.succeeded());
    QCOMPARE(outChars, qint64(4194304));
    QCOMPARE(errChars, qint64(1048576));
    QVERIFY(largestOut <= 65536);
    QVERIFY(largestErr <= 16384);
    QCOMPARE(run.outputText.size(), 4194304);
    QCOMPARE(run.errorText.size(), 1048576);
  }

  void cancelledQueryNeverStartsTheTool() {
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    ArchiverStreamingToolRequest request = shellRun("touch \"$0\"");
    request.arguments << marker;
    request.isCancelled = [] { return true; };
    QCOMPARE(runStreamingTool(request).outcome, ArchiverToolRun::Outcome::cancelled);
    const ArchiverToolRun listing = runListingTool("/bin/sh", request.arguments, std::nullopt, {}, [] { return true; });
    QCOMPARE(listing.outcome, ArchiverToolRun::Outcome::cancelled);
    QTest::qWait(100);
    QVERIFY(!QFileInfo::exists(marker));

    request.isCancelled = [] { return false; };
    QVERIFY(runStreamingTool(request).succeeded());
    QVERIFY(QFileInfo::exists(marker));  // the wrapper does write it when it runs
  }

  void cancellingSevenZipEndsItPromptly() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("tree"));
    QByteArray block(2 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < 40; ++i) {  // 80 MB of noise: many seconds of work at the highest level
      QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      QFile file(dir.filePath(QStringLiteral("tree/f%1.bin").arg(i)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(block);
    }
    auto token = std::make_shared<ArchiverListProbeToken>();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    ArchiverStreamingToolRequest request;
    request.executable = "/usr/bin/7zz";
    request.arguments = sevenZipAddArguments(ArchiveCompressionLevel::high) << dir.filePath("out.7z") << dir.filePath("tree");
    request.environment = archiverParsedOutputEnvironment();
    request.token = token;
    request.isCancelled = [flag] { return flag->load(); };
    int percentPieces = 0;
    request.onOutputText = [&](const QString& text) { percentPieces += text.contains('%'); };

    ArchiverToolRun run;
    std::thread worker([&] { run = runStreamingTool(request); });
    const qint64 pid = waitForRunningPid(*token);
    QVERIFY(processAlive(pid));
    QTest::qWait(500);  // well into the work
    QElapsedTimer clock;
    clock.start();
    flag->store(true);  // the coordinator's cancel: flag, then the token
    token->terminate();
    while (processAlive(pid) && clock.elapsed() < 5000) QTest::qWait(10);
    const qint64 goneAfter = clock.elapsed();
    worker.join();
    QVERIFY2(goneAfter < 1000, qPrintable(QString::number(goneAfter)));
    QCOMPARE(run.outcome, ArchiverToolRun::Outcome::cancelled);
    QCOMPARE(token->runningPid(), qint64(0));
    token->terminate();  // a late cancel finds nothing to signal
  }

  void listingDeliversChunksUntilTheCallerStops() {
    // Far more than a pipe holds on each stream.
    const QStringList args{"-c", "head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 1000000 /dev/zero | tr '\\0' o"};
    qint64 total = 0;
    int largest = 0;
    ArchiverToolRun run = runListingTool(
        "/bin/sh", args, std::nullopt,
        [&](const QByteArray& chunk) {
          total += chunk.size();
          largest = std::max(largest, int(chunk.size()));
        },
        [] { return false; });
    QVERIFY(run.succeeded());
    QCOMPARE(total, qint64(1000000));
    QVERIFY(largest <= 32768);
    QCOMPARE(run.errorText.size(), 300000);
    QVERIFY(run.outputText.isEmpty());  // the listing run keeps none of it

    // A caller that has seen enough stops the chunks and the tool.
    auto token = std::make_shared<ArchiverListProbeToken>();
    int chunks = 0;
    bool enough = false;
    QElapsedTimer clock;
    clock.start();
    run = runListingTool(
        "/bin/sh", {"-c", "while :; do echo line; sleep 0.01; done"}, std::nullopt,
        [&](const QByteArray&) {
          ++chunks;
          enough = true;
        },
        [&] { return enough; }, token);
    QCOMPARE(run.outcome, ArchiverToolRun::Outcome::cancelled);
    QCOMPARE(chunks, 1);
    QVERIFY(clock.elapsed() < 3000);

    // Nothing on standard output: no chunk; a missing tool: launch failure, no chunk.
    chunks = 0;
    run = runListingTool("/bin/sh", {"-c", "echo oops >&2; exit 2"}, std::nullopt, [&](const QByteArray&) { ++chunks; }, {});
    QCOMPARE(run.exitStatus, 2);
    QCOMPARE(run.errorText, QStringLiteral("oops\n"));
    run = runListingTool("/nonexistent/7zz", {"l"}, std::nullopt, [&](const QByteArray&) { ++chunks; }, {});
    QCOMPARE(run.outcome, ArchiverToolRun::Outcome::launchFailed);
    QCOMPARE(chunks, 0);
  }
};

QUILLORA_TEST_MAIN(ArchiverToolRunTest)
#include "test_archiver_tool_run.moc"
