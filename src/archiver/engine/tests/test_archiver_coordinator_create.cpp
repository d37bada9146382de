#include "platform/testing/test_registry.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/archiver_creation_target.h"
#include "archiver/engine/archiver_item_scan.h"
#include "archiver/engine/archiver_masked_arguments.h"
#include "archiver_coordinator_fixtures.h"
#include "platform/testing/log_capture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <QRandomGenerator>
#include <csignal>

using namespace ArchiverRunnerFixtures;
using namespace ArchiverCoordinatorFixtures;

Q_DECLARE_METATYPE(ArchiveCompressionLevel)

class ArchiverCoordinatorCreateTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  // Two chosen folders, one with a hidden file and a nested folder.
  QStringList makeItems(const QString& name) const {
    writeFile(path(name + "/t/a/one.txt"), "one");
    writeFile(path(name + "/t/a/deep/two.txt"), "two two");
    writeFile(path(name + "/t/b/.hidden"), "hidden");
    writeFile(path(name + "/t/b/three.bin"), noiseBytes(50000));
    return {path(name + "/t/a"), path(name + "/t/b")};
  }

  std::unique_ptr<ArchiverCoordinator> makeCoordinator(SevenZipLocator& locator, Scheduler* scheduler = nullptr,
                                                       std::function<bool(const QString&, QString*)> trash = {},
                                                       ArchiverToolTable tools = ArchiverToolTable::system()) {
    ArchiverCoordinator::Collaborators collaborators;
    collaborators.locator = &locator;
    collaborators.scheduler = scheduler;
    collaborators.tools = tools;
    collaborators.moveToTrash = std::move(trash);
    return std::make_unique<ArchiverCoordinator>(collaborators);
  }

  Finished<QString> create(ArchiverCoordinator& coordinator, const ArchiverCreateJob& job) {
    return runToEnd<QString>([&](auto onProgress, auto completion) { coordinator.createArchive(job, onProgress, completion); });
  }

  QStringList listing(const QString& archive, const QString& password) const {
    if (archive.endsWith(".zip")) return toolOutput("/usr/bin/zipinfo", {"-1", archive}).split('\n', Qt::SkipEmptyParts);
    if (archive.endsWith(".tar.gz")) return toolOutput("/usr/bin/tar", {"-tzf", archive}).split('\n', Qt::SkipEmptyParts);
    QStringList names;
    for (const QString& line : toolOutput("/usr/bin/7zz", {"l", "-slt", "-p" + password, archive}).split('\n'))
      if (line.startsWith("Path = ")) names << line.mid(7);
    return names;
  }

 private slots:
  void itemScanKeysAndCancelChecks() {
    writeFile(path("scan/t/a/x.txt"), QByteArray(10, 'a'));
    writeFile(path("scan/t/b/x.txt"), QByteArray(20, 'b'));
    writeFile(path("scan/f.bin"), QByteArray(5, 'f'));
    QFile::link(path("scan/f.bin"), path("scan/t/link"));
    const auto scan = scanArchiveItems({path("scan/t"), path("scan/f.bin"), path("scan/missing")}, {});
    QVERIFY(scan);
    QCOMPARE(scan->summary, (ArchiveItemSummary{3, 3, 35}));
    QCOMPARE(scan->fileByteSizeMap.value("a/x.txt"), 10);
    QCOMPARE(scan->fileByteSizeMap.value("b/x.txt"), 20);
    QVERIFY(scan->fileByteSizeMap.value("x.txt") == 10 || scan->fileByteSizeMap.value("x.txt") == 20);
    QCOMPARE(scan->fileByteSizeMap.value("f.bin"), 5);

    // 1,000 entries: asked before the folder and at entries 256, 512 and 768.
    for (int i = 0; i < 1000; ++i) writeFile(path("scan/many/f%1").arg(i), "x");
    int asked = 0;
    QVERIFY(scanArchiveItems({path("scan/many")}, [&asked] { ++asked; return false; }));
    QCOMPARE(asked, 4);
    asked = 0;
    QVERIFY(!scanArchiveItems({path("scan/many")}, [&asked] { return ++asked == 3; }));
  }

  void createsEachFormat_data() {
    QTest::addColumn<ArchiveFormat>("format");
    QTest::addColumn<bool>("sevenZip");
    QTest::addColumn<QString>("password");
    QTest::addColumn<ArchiveCompressionLevel>("level");
    QTest::addColumn<QString>("name");
    QTest::newRow("zip by 7-Zip") << ArchiveFormat::zip << true << "" << ArchiveCompressionLevel::medium << "o.zip";
    QTest::newRow("zip by Info-ZIP") << ArchiveFormat::zip << false << "" << ArchiveCompressionLevel::low << "o.zip";
    QTest::newRow("7z with password") << ArchiveFormat::sevenZip << true << "s3cret pass" << ArchiveCompressionLevel::medium
                                      << "o.7z";
    QTest::newRow("tar high") << ArchiveFormat::tar << false << "" << ArchiveCompressionLevel::high << "o.tar.gz";
  }
  void createsEachFormat() {
    QFETCH(ArchiveFormat, format);
    QFETCH(bool, sevenZip);
    QFETCH(QString, password);
    QFETCH(ArchiveCompressionLevel, level);
    QFETCH(QString, name);
    const QString root = QString("each/%1").arg(QTest::currentDataTag()).replace(' ', '_');
    auto locator = makeLocator(path(root + "/home"), sevenZip);
    auto coordinator = makeCoordinator(*locator);
    ArchiverCreateJob job;
    job.itemURLs = makeItems(root);
    job.destinationURL = path(root + "/" + name);
    job.format = format;
    job.compressionLevel = level;
    if (!password.isEmpty()) job.password = password;
    job.testAfterCreate = true;
    LogCapture log;

    const Finished<QString> done = create(*coordinator, job);
    QVERIFY2(done.outcome && done.outcome->ok(), qPrintable(done.outcome ? done.outcome->errorDescription() : "timeout"));
    QCOMPARE(done.completions, 1);
    QCOMPARE(done.outcome->value(), job.destinationURL);
    QVERIFY(reportsRunForward(done.reports, "Creating archive…", "Archive created"));
    QVERIFY(std::any_of(done.reports.begin(), done.reports.end(),
                        [](const ArchiverProgress& r) { return r.statusMessage == "Testing archive…"; }));
    const QStringList names = listing(job.destinationURL, password);
    for (const char* expected : {"a/one.txt", "a/deep/two.txt", "b/.hidden", "b/three.bin"})
      QVERIFY2(names.contains(expected), qPrintable(names.join(',')));
    if (!password.isEmpty()) QVERIFY(!log.contains(password));
    QVERIFY(QDir(path(root)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter("partial").isEmpty());
  }

  void aesZipNeedsSevenZip() {
    auto locator = makeLocator(path("aes/home"), false);
    auto coordinator = makeCoordinator(*locator);
    ArchiverCreateJob job;
    job.itemURLs = makeItems("aes");
    job.destinationURL = path("aes/o.zip");
    job.password = QStringLiteral("pw");
    const QStringList before = QDir(path("aes")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const Finished<QString> refused = create(*coordinator, job);
    QVERIFY(refused.outcome && !refused.outcome->ok());
    QCOMPARE(refused.outcome->errorDescription(), QString("7-Zip (required for AES-256 ZIP encryption) was not found."));
    QCOMPARE(QDir(path("aes")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(refused.reports.isEmpty() || refused.reports.last().statusMessage != "Archive created");

    // ZipCrypto goes to the system zip tool, and its password never reaches the log.
    job.zipEncryptionMethod = ZipEncryptionMethod::zipCrypto;
    job.password = QStringLiteral("zc-secret-77");
    LogCapture log;
    const Finished<QString> written = create(*coordinator, job);
    QVERIFY2(written.outcome && written.outcome->ok(), qPrintable(written.outcome->errorDescription()));
    QVERIFY(log.contains("creating ZIP with zip:"));
    QVERIFY(log.contains(" -e "));
    QVERIFY(!log.contains("zc-secret-77"));
    QVERIFY(runCapturedTool("/usr/bin/unzip", {"-t", "-P", "zc-secret-77", job.destinationURL}).succeeded());
  }

  void zipsProgressMovesThroughOneBigFile() {
    // One file of 256 MiB (zeros, read from holes): zip ends its line only once the file is
    // packed, so only what it has read can move the bar meanwhile.
    QDir().mkpath(path("bigfile"));
    QFile sparse(path("bigfile/big.bin"));
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(256) << 20));
    sparse.close();
    auto locator = makeLocator(path("bigfile/home"), false);
    auto coordinator = makeCoordinator(*locator);
    ArchiverCreateJob job;
    job.itemURLs = {path("bigfile/big.bin")};
    job.destinationURL = path("bigfile/big.zip");
    job.compressionLevel = ArchiveCompressionLevel::low;
    const Finished<QString> done = create(*coordinator, job);
    QVERIFY2(done.outcome && done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    QSet<double> midway;
    for (const ArchiverProgress& report : done.reports)
      if (report.stage == ArchiverProgress::Stage::processing && report.fraction > 0.02 && report.fraction < 0.95)
        midway.insert(report.fraction);
    QVERIFY2(midway.size() >= 2, qPrintable(QString("%1 reports on the way").arg(midway.size())));
  }

  void maskedArguments() {
    QCOMPARE(archiverMaskedArguments({"-r", "-P", "pw", "-pglued", "-p", "--password=x", "--", "-P", "-pname"}),
             QStringList({"-r", "-P", "****", "-p****", "-p", "--password=****", "--", "-P", "-pname"}));
  }

  void volumesAndTakenNames() {
    auto locator = makeLocator(path("vol/home"), true);
    auto coordinator = makeCoordinator(*locator);
    writeFile(path("vol/src/big.bin"), noiseBytes(3 * 1024 * 1024));
    ArchiverCreateJob job;
    job.itemURLs = {path("vol/src/big.bin")};
    job.destinationURL = path("vol/out/o.7z");
    job.format = ArchiveFormat::sevenZip;
    job.compressionLevel = ArchiveCompressionLevel::none;
    job.volumeSpec = QStringLiteral("1m");
    QDir().mkpath(path("vol/out"));
    const Finished<QString> split = create(*coordinator, job);
    QVERIFY2(split.outcome && split.outcome->ok(), qPrintable(split.outcome->errorDescription()));
    QCOMPARE(split.outcome->value(), path("vol/out"));
    QVERIFY(QFileInfo::exists(path("vol/out/o.7z.001")) && QFileInfo::exists(path("vol/out/o.7z.004")));
    QVERIFY(!QFileInfo::exists(path("vol/out/o.7z")));

    // The same name again: the earlier set stays as it was, the new one takes the next free name.
    const QByteArray firstVolume = readFile(path("vol/out/o.7z.001"));
    const Finished<QString> again = create(*coordinator, job);
    QVERIFY(again.outcome && again.outcome->ok());
    QCOMPARE(readFile(path("vol/out/o.7z.001")), firstVolume);
    QVERIFY(QFileInfo::exists(path("vol/out/o 2.7z.001")));

    // A single archive over an existing file of that name: the file stays byte-identical.
    writeFile(path("vol/out/single.zip"), "not mine to replace");
    job.format = ArchiveFormat::zip;
    job.volumeSpec.reset();
    job.destinationURL = path("vol/out/single.zip");
    const Finished<QString> single = create(*coordinator, job);
    QVERIFY(single.outcome && single.outcome->ok());
    QCOMPARE(single.outcome->value(), path("vol/out/single 2.zip"));
    QCOMPARE(readFile(path("vol/out/single.zip")), QByteArray("not mine to replace"));
    QCOMPARE(archiverNumberedName("b.tar.gz", 3), QString("b 3.tar.gz"));
    QVERIFY(QDir(path("vol/out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter("partial").isEmpty());
  }

  void cancelStopsTheToolAndLeavesNothing() {
    auto locator = makeLocator(path("cancel/home"), true);
    auto coordinator = makeCoordinator(*locator);
    QByteArray random(48 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    writeFile(path("cancel/src/random.bin"), random);
    ArchiverCreateJob job;
    job.itemURLs = {path("cancel/src")};
    job.destinationURL = path("cancel/o.7z");
    job.format = ArchiveFormat::sevenZip;
    job.compressionLevel = ArchiveCompressionLevel::high;

    auto finished = std::make_shared<Finished<QString>>();
    coordinator->createArchive(job, {}, [finished](const ArchiverOutcome<QString>& outcome) {
      finished->outcome = outcome;
      ++finished->completions;
    });
    QTRY_VERIFY_WITH_TIMEOUT(coordinator->activeToolPid() != 0, 20000);
    const qint64 pid = coordinator->activeToolPid();
    QElapsedTimer clock;
    clock.start();
    coordinator->cancel();
    coordinator->cancel();  // twice is harmless
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, 1000);
    QVERIFY(clock.elapsed() < 1000);
    QTRY_VERIFY_WITH_TIMEOUT(finished->outcome.has_value(), 10000);
    QCOMPARE(finished->outcome->errorDescription(), QString("Cancelled."));
    QVERIFY(finished->outcome->error()->isCancelled());
    QCOMPARE(QDir(path("cancel")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter("o.7z"),
             QStringList());
    QCOMPARE(coordinator->activeToolPid(), 0);
  }

  void aCancelBeforeTheWorkerStartsStillCancels() {
    auto locator = makeLocator(path("early/home"), true);
    auto coordinator = makeCoordinator(*locator);
    ArchiverCreateJob job;
    job.itemURLs = makeItems("early");
    job.destinationURL = path("early/o.zip");

    // Asked for and cancelled at once, whether or not its worker has started by then.
    const Finished<QString> asked = runToEnd<QString>([&](auto onProgress, auto completion) {
      coordinator->createArchive(job, onProgress, completion);
      coordinator->cancel();
    });
    QVERIFY(asked.outcome && !asked.outcome->ok());
    QVERIFY(asked.outcome->error()->isCancelled());
    QVERIFY(!QFileInfo::exists(job.destinationURL));

    // A claim cancelled before the operation begins: it ends at once, writing nothing.
    ArchiverCoordinator::Claim claim = coordinator->claimOperation();
    coordinator->cancel();
    const auto created = coordinator->runCreateArchive(job, {}, claim);
    QVERIFY(!created.ok() && created.error()->isCancelled());
    QVERIFY(!QFileInfo::exists(job.destinationURL));
    QCOMPARE(coordinator->activeToolPid(), 0);

    const auto made = coordinator->runCreateArchive(job, {});
    QVERIFY2(made.ok(), qPrintable(made.errorDescription()));
    ArchiverExtractJob extract;
    extract.archiveURL = made.value();
    extract.destinationDirectory = path("early/out");
    claim = coordinator->claimOperation();
    coordinator->cancel();
    const auto extracted = coordinator->runExtractArchive(extract, {}, claim);
    QVERIFY(!extracted.ok() && extracted.error()->isCancelled());
    QVERIFY(!QFileInfo::exists(extract.destinationDirectory));
  }

  void cancelAfterTheToolKeepsSources() {
    auto locator = makeLocator(path("late/home"), true);
    InlineScheduler inline_;
    int trashed = 0;
    auto coordinator = makeCoordinator(*locator, &inline_, [&trashed](const QString&, QString*) { ++trashed; return true; });
    ArchiverCreateJob job;
    job.itemURLs = makeItems("late");
    job.destinationURL = path("late/o.7z");
    job.format = ArchiveFormat::sevenZip;
    job.testAfterCreate = true;
    job.deleteAfterArchive = true;
    // The tool has finished when "Testing archive…" is reported: the user cancels right then.
    const auto outcome = coordinator->runCreateArchive(job, [&coordinator](const ArchiverProgress& report) {
      if (report.statusMessage == "Testing archive…") coordinator->cancel();
    });
    QVERIFY(!outcome.ok());
    QVERIFY(outcome.error()->isCancelled());
    QCOMPARE(trashed, 0);
    QVERIFY(QFileInfo::exists(path("late/t/a/one.txt")));
    QVERIFY(!QFileInfo::exists(job.destinationURL));
    QVERIFY(QDir(path("late")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter("partial").isEmpty());

    // Without a cancel the sources go to the Trash, in order, after the archive is in place.
    QStringList moved;
    auto plain = makeCoordinator(*locator, &inline_, [&](const QString& item, QString*) {
      moved << item;
      return QFileInfo::exists(job.destinationURL);
    });
    QStringList texts;
    const auto done = plain->runCreateArchive(job, [&texts](const ArchiverProgress& report) { texts << report.statusMessage; });
    QVERIFY2(done.ok(), qPrintable(done.errorDescription()));
    QCOMPARE(moved, job.itemURLs);
    QCOMPARE(texts.first(), QString("Creating archive…"));
    QCOMPARE(texts.mid(texts.size() - 3),
             QStringList({"Testing archive…", "Moving sources to Trash…", "Archive created"}));
  }

  void testOfAnUnknownNameUsesTheFormatsTool() {
    auto locator = makeLocator(path("untyped/home"), false);
    ArchiverToolTable tools;
    tools.unzip = path("untyped/no-unzip");
    auto coordinator = makeCoordinator(*locator, nullptr, {}, tools);
    ArchiverCreateJob job;
    job.itemURLs = makeItems("untyped");
    job.destinationURL = path("untyped/o.bin");
    job.testAfterCreate = true;
    const Finished<QString> done = create(*coordinator, job);
    QVERIFY(done.outcome && !done.outcome->ok());
    QCOMPARE(done.outcome->errorDescription(), QString("unzip was not found."));
    QVERIFY(!QFileInfo::exists(job.destinationURL));
  }
};

QUILLORA_TEST_MAIN(ArchiverCoordinatorCreateTest)
#include "test_archiver_coordinator_create.moc"
