#include "platform/testing/test_registry.h"
#include "archiver/engine/archiver_line_accumulators.h"
#include "archiver/engine/archiver_progress_pipeline.h"
#include "archiver/engine/archiver_tool_run.h"
#include "platform/testing/test_scheduler.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Stage = ArchiverProgress::Stage;

namespace {

struct PipelineProbe {
  TestScheduler clock;
  QList<ArchiverProgress> delivered;
  std::shared_ptr<ArchiverProgressPipeline> pipeline;

  explicit PipelineProbe(qint64 total = 1000, ArchiveOperation operation = ArchiveOperation::create) {
    pipeline = ArchiverProgressPipeline::create(
        operation, total, [this](const ArchiverProgress& p) { delivered << p; }, clock);
  }
  QList<double> fractions() const {
    QList<double> out;
    for (const ArchiverProgress& p : delivered) out << p.fraction;
    return out;
  }
  double last() const { return delivered.isEmpty() ? -1 : delivered.last().fraction; }
};

bool sameFractions(const QList<double>& actual, const QList<double>& expected) {
  if (actual.size() != expected.size()) return false;
  for (qsizetype i = 0; i < actual.size(); ++i)
    if (std::abs(actual[i] - expected[i]) > 1e-9) return false;
  return true;
}

QString describe(const QList<double>& values) {
  QStringList parts;
  for (double v : values) parts << QString::number(v, 'g', 10);
  return parts.join(", ");
}

}  // namespace

class ArchiverProgressPipelineTest : public QObject {
  Q_OBJECT

 private slots:
  void reportsNeverGoBackAndMoveAtMostAStep() {
    PipelineProbe probe;
    for (double asked : {0.2, 0.9, 0.5, 0.4}) {
      probe.pipeline->report(Stage::processing, std::nullopt, asked);
      probe.clock.advance(60);
    }
    QVERIFY2(sameFractions(probe.fractions(), {0.15, 0.30, 0.45, 0.45}), qPrintable(describe(probe.fractions())));
    QCOMPARE(probe.delivered.first().statusMessage, QStringLiteral("Creating archive…"));
  }

  void reportsInQuickSuccessionFoldIntoOneDeferred() {
    PipelineProbe probe;
    probe.pipeline->report(Stage::processing, QStringLiteral("first"), 0.1);
    probe.clock.advance(5);
    probe.pipeline->report(Stage::finalizing, QStringLiteral("second"), 0.2);
    probe.clock.advance(5);
    probe.pipeline->report(Stage::processing, QStringLiteral("third"), 0.25);
    probe.clock.advance(1);
    QCOMPARE(probe.delivered.size(), 1);
    probe.clock.advance(38);  // 49 ms after the first
    QCOMPARE(probe.delivered.size(), 1);
    probe.clock.advance(1);
    QCOMPARE(probe.delivered.size(), 2);
    const ArchiverProgress deferred = probe.delivered.last();
    QCOMPARE(deferred.fraction, 0.25);                 // the newest fraction
    QCOMPARE(deferred.stage, Stage::finalizing);       // with the stage and text of the one it held
    QCOMPARE(deferred.statusMessage, QStringLiteral("second"));
    probe.clock.advance(500);
    QCOMPARE(probe.delivered.size(), 2);
  }

  void immediateReportsAreExactAndCancelTheDeferred() {
    PipelineProbe probe;
    probe.pipeline->reportImmediately(Stage::finalizing, QStringLiteral("Archive created"), 1.0);
    probe.clock.advance(60);
    probe.pipeline->report(Stage::processing, std::nullopt, 0.5);
    probe.clock.advance(60);
    QVERIFY2(sameFractions(probe.fractions(), {1.0, 1.0}), qPrintable(describe(probe.fractions())));

    // An immediate report may go down, and a waiting deferred report is dropped by it.
    probe.pipeline->report(Stage::processing, std::nullopt, 1.0);
    probe.pipeline->report(Stage::processing, std::nullopt, 1.0);  // deferred
    probe.pipeline->reportImmediately(Stage::processing, QStringLiteral("Testing archive…"), 0.2);
    probe.clock.advance(200);
    QVERIFY2(sameFractions(probe.fractions(), {1.0, 1.0, 1.0, 0.2}), qPrintable(describe(probe.fractions())));
    QCOMPARE(probe.delivered.last().statusMessage, QStringLiteral("Testing archive…"));
  }

  void cancelledOrOrphanedDeferredReportsNeverArrive() {
    PipelineProbe probe;
    probe.pipeline->report(Stage::processing, std::nullopt, 0.1);
    probe.pipeline->report(Stage::processing, std::nullopt, 0.2);
    probe.pipeline->cancelPendingReport();
    probe.clock.advance(200);
    QCOMPARE(probe.delivered.size(), 1);

    probe.pipeline->report(Stage::processing, std::nullopt, 0.3);
    probe.pipeline->report(Stage::processing, std::nullopt, 0.4);
    probe.clock.advance(5);
    const int before = int(probe.delivered.size());
    probe.pipeline.reset();  // the operation has ended
    probe.clock.advance(200);
    QCOMPARE(int(probe.delivered.size()), before);
  }

  void defaultTextsFollowOperationAndStage() {
    PipelineProbe extract(100, ArchiveOperation::extract);
    extract.pipeline->report(Stage::processing, std::nullopt, 0.1);
    extract.clock.advance(60);
    extract.pipeline->report(Stage::finalizing, std::nullopt, 0.1);
    extract.clock.advance(60);
    PipelineProbe create;
    create.pipeline->report(Stage::finalizing, std::nullopt, 0.1);
    create.clock.advance(60);
    QCOMPARE(extract.delivered[0].statusMessage, QStringLiteral("Extracting…"));
    QCOMPARE(extract.delivered[1].statusMessage, QStringLiteral("Finalizing extraction…"));
    QCOMPARE(create.delivered[0].statusMessage, QStringLiteral("Finalizing archive…"));
    QCOMPARE(extract.delivered[0].operation, ArchiveOperation::extract);
  }

  void ratesAppearOnceEnoughWorkHasRun() {
    PipelineProbe probe(1000);
    probe.pipeline->reportImmediately(Stage::processing, "x", 0.5);  // at once: too early to tell
    probe.clock.advance(1000);
    probe.pipeline->reportImmediately(Stage::processing, "x", 0.01);  // too little done
    probe.pipeline->reportImmediately(Stage::processing, "x", 0.5);
    probe.clock.runPending();
    QCOMPARE(probe.delivered.size(), 3);
    QVERIFY(!probe.delivered[0].bytesPerSecond && !probe.delivered[0].estimatedTimeRemaining);
    QVERIFY(!probe.delivered[1].bytesPerSecond);
    QCOMPARE(probe.delivered[2].bytesPerSecond, 500.0);
    QCOMPARE(probe.delivered[2].estimatedTimeRemaining, 1.0);
    QCOMPARE(probe.delivered[2].startedAt, probe.clock.now().addMSecs(-1000));
  }

  void bytesMoveTheBarUpToTheToolShare() {
    PipelineProbe probe(0);  // a total of 0 counts as 1
    QCOMPARE(probe.pipeline->totalBytes(), qint64(1));
    probe.pipeline->addProcessedBytes(5, QStringLiteral("a.txt"));  // asks 0.95, gets one step
    probe.clock.advance(60);
    QCOMPARE(probe.last(), 0.15);
    QCOMPARE(probe.delivered.last().bytesProcessed, qint64(1));
    QCOMPARE(probe.delivered.last().currentItemName, QStringLiteral("a.txt"));
    for (int i = 0; i < 10; ++i) {
      probe.pipeline->addProcessedBytes(-7, std::nullopt);  // counts as 0; keeps the name
      probe.clock.advance(60);
    }
    QVERIFY(std::abs(probe.last() - 0.95) < 1e-9);
    QCOMPARE(probe.delivered.last().currentItemName, QStringLiteral("a.txt"));
    QCOMPARE(probe.delivered.last().bytesProcessed, qint64(1));
  }

  void sevenZipPercentages_data() {
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<double>("expected");  // -1: no report
    QTest::newRow("split across pieces") << QStringList{"  4", "7% 3 + tree/a.bin"} << 0.47 * 0.95;
    QTest::newRow("rewritten line") << QStringList{"  5% 1\r", " 47% 2"} << 0.47 * 0.95;
    QTest::newRow("above 100 alone") << QStringList{"250%"} << -1.0;
    QTest::newRow("above 100 keeps earlier") << QStringList{"45%", " 250 %"} << 0.45 * 0.95;
    QTest::newRow("full-width sign") << QStringList{"12 \uFF05"} << 0.12 * 0.95;
    QTest::newRow("no percent") << QStringList{"Scanning the drive:\n2 files"} << -1.0;
    QTest::newRow("hundred") << QStringList{"100%"} << 0.95;
  }
  void sevenZipPercentages() {
    QFETCH(QStringList, pieces);
    QFETCH(double, expected);
    PipelineProbe probe;
    // Start near the answer, so the step limit does not hide what the output asked for.
    const double start = expected < 0 ? 0.05 : expected - 0.1;
    probe.pipeline->reportImmediately(Stage::processing, "start", start);
    probe.clock.advance(60);
    for (const QString& piece : pieces) {
      probe.pipeline->consumeSevenZipOutput(piece);
      probe.clock.advance(60);
    }
    if (expected < 0) {
      QCOMPARE(probe.delivered.size(), 1);
    } else {
      QVERIFY2(std::abs(probe.last() - expected) < 1e-9, qPrintable(describe(probe.fractions())));
    }
  }

  void sevenZipBufferStaysBounded() {
    PipelineProbe probe;
    probe.pipeline->consumeSevenZipOutput("30%");
    probe.clock.advance(60);
    // Far more than the buffer keeps: the old percent is forgotten, a new one is found.
    probe.pipeline->consumeSevenZipOutput(QString(200000, 'x'));
    probe.clock.advance(60);
    QCOMPARE(probe.delivered.size(), 1);
    probe.pipeline->consumeSevenZipOutput(" 20%");
    probe.clock.advance(60);
    QCOMPARE(probe.delivered.size(), 2);
    QVERIFY(std::abs(probe.last() - 0.2 * 0.95) < 1e-9);
  }

  void zipLinesCreditTheScannedSizes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("name");  // empty: none
    QTest::newRow("unzip by path") << "  inflating: docs/readme.txt  \n" << qint64(300) << "readme.txt";
    QTest::newRow("by last component") << "extracting: other/notes.md\n" << qint64(40) << "notes.md";
    QTest::newRow("tabs and case") << "\tAdding:\tdocs/readme.txt\n" << qint64(300) << "readme.txt";
    QTest::newRow("zip note stays in the path") << "  adding: docs/readme.txt (deflated 61%)\n" << qint64(5)
                                                << "readme.txt (deflated 61%)";
    QTest::newRow("not an entry") << "Archive:  a.zip\n  creating: docs/\n" << qint64(0) << "";
    QTest::newRow("unknown entry") << "updating: mystery.bin\n" << qint64(5) << "mystery.bin";
    QTest::newRow("two lines") << "adding: a/notes.md\ninflating: docs/readme.txt\n" << qint64(340) << "readme.txt";
    QTest::newRow("no newline yet") << "  inflating: docs/readme.txt" << qint64(0) << "";
  }
  void zipLinesCreditTheScannedSizes() {
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    QFETCH(QString, name);
    ZipLineByteAccumulator zip(5000, {{"docs/readme.txt", 300}, {"notes.md", 40}, {"readme.txt", 7}});
    const auto credit = zip.consume(text);
    QCOMPARE(credit.bytes, bytes);
    QCOMPARE(credit.entryName.value_or(QString()), name);
  }

  void tarLinesSkipTheToolsOwnMessages() {
    TarVerboseLineByteAccumulator tar(500, {{"tree/a.bin", 100}});
    auto credit = tar.consume("TAR: x\ngzip: stdin: unexpected end\n\n   \n");
    QCOMPARE(credit.bytes, qint64(0));
    QVERIFY(!credit.entryName);
    credit = tar.consume("tree/a.bin\ntree/unknown");
    QCOMPARE(credit.bytes, qint64(100));
    QCOMPARE(credit.entryName, QStringLiteral("a.bin"));
    credit = tar.consume("\n");  // the held line now ends: a small total gives a credit of 1
    QCOMPARE(credit.bytes, qint64(1));
    QCOMPARE(credit.entryName, QStringLiteral("unknown"));
    QCOMPARE(tar.processedBytes(), qint64(101));
    for (int i = 0; i < 10; ++i) tar.consume("tree/a.bin\n");
    QCOMPARE(tar.processedBytes(), qint64(500));  // never past the total
  }

  void feedDropsTextOnceThePipelineIsGone() {
    PipelineProbe probe(1000);
    auto zip = std::make_shared<ZipLineByteAccumulator>(1000, QHash<QString, qint64>{{"a.txt", 500}});
    const auto feed = archiverAccumulatorFeed(zip, probe.pipeline);
    feed("inflating: a.txt\nArchive: x\n");
    probe.clock.advance(60);
    QCOMPARE(probe.delivered.size(), 1);
    QCOMPARE(probe.delivered.last().bytesProcessed, qint64(500));
    feed("Archive: nothing to credit\n");
    probe.clock.advance(60);
    QCOMPARE(probe.delivered.size(), 1);  // nothing credited: no report
    probe.pipeline.reset();
    feed("inflating: a.txt\n");
    QCOMPARE(zip->processedBytes(), qint64(500));  // dropped unread
  }

  void realTarRunDrivesByteProgress() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("tree/sub"));
    QHash<QString, qint64> sizes;
    qint64 total = 0;
    const QStringList names{"tree/a.bin", "tree/b.bin", "tree/sub/c.bin"};
    for (int i = 0; i < names.size(); ++i) {
      QFile file(dir.filePath(names[i]));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray((i + 1) * 10000, 'z'));
      sizes.insert(names[i], (i + 1) * 10000);
      total += (i + 1) * 10000;
    }
    PipelineProbe probe(total);
    auto tar = std::make_shared<TarVerboseLineByteAccumulator>(total, sizes);
    ArchiverStreamingToolRequest request;
    request.executable = "/usr/bin/tar";
    request.arguments = {"-C", dir.path(), "-cvf", dir.filePath("out.tar"), "tree"};
    request.onOutputText = archiverAccumulatorFeed(tar, probe.pipeline);
    request.onErrorText = request.onOutputText;
    const ArchiverToolRun run = runStreamingTool(request);
    QVERIFY2(run.succeeded(), qPrintable(run.errorText));
    probe.clock.advance(60);
    QCOMPARE(tar->processedBytes(), total);  // the files' sizes, and the folders' fallback, capped
    QVERIFY(!probe.delivered.isEmpty());
    QCOMPARE(probe.delivered.last().bytesProcessed, total);
    QVERIFY(names.contains("tree/" + probe.delivered.last().currentItemName.value_or(QString())) ||
            names.contains("tree/sub/" + probe.delivered.last().currentItemName.value_or(QString())));
  }
};

QUILLORA_TEST_MAIN(ArchiverProgressPipelineTest)
#include "test_archiver_progress_pipeline.moc"
