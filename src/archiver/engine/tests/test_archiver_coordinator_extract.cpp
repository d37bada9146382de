#include "platform/testing/test_registry.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver_coordinator_fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;
using namespace ArchiverCoordinatorFixtures;

namespace {

// An archive that tries every way out of its folder: a parent path, an absolute path, a link to
// the outside followed by a member through it, a member under a folder name the destination
// holds as a link to the outside, and a file the destination already has.
const char* const kHostileArchiveScript =
    "import io, sys, tarfile, zipfile\n"
    "path, outside = sys.argv[1], sys.argv[2]\n"
    "members = [('../e.txt', b'E'), ('/abs/e.txt', b'A'), ('link/in.txt', b'IN'), ('docs/x.txt', b'X'),\n"
    "           ('readme.txt', b'from the archive'), ('fresh/new.txt', b'N')]\n"
    "if path.endswith('.zip'):\n"
    "    with zipfile.ZipFile(path, 'w') as z:\n"
    "        link = zipfile.ZipInfo('link'); link.create_system = 3; link.external_attr = 0o120777 << 16\n"
    "        z.writestr(link, outside)\n"
    "        for name, data in members: z.writestr(name, data)\n"
    "else:\n"
    "    with tarfile.open(path, 'w', format=tarfile.GNU_FORMAT) as t:\n"
    "        link = tarfile.TarInfo('link'); link.type = tarfile.SYMTYPE; link.linkname = outside; t.addfile(link)\n"
    "        for name, data in members:\n"
    "            info = tarfile.TarInfo(name); info.size = len(data); t.addfile(info, io.BytesIO(data))\n";

}  // namespace

class ArchiverCoordinatorExtractTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  std::unique_ptr<ArchiverCoordinator> makeCoordinator(SevenZipLocator& locator, Scheduler* scheduler = nullptr) {
    ArchiverCoordinator::Collaborators collaborators;
    collaborators.locator = &locator;
    collaborators.scheduler = scheduler;
    return std::make_unique<ArchiverCoordinator>(collaborators);
  }

  Finished<ArchiverCoordinator::Done> extract(ArchiverCoordinator& coordinator, const ArchiverExtractJob& job) {
    return runToEnd<ArchiverCoordinator::Done>(
        [&](auto onProgress, auto completion) { coordinator.extractArchive(job, onProgress, completion); });
  }

  ArchiverOutcome<ArchiverArchiveInfo> inspect(ArchiverCoordinator& coordinator, const QString& archive,
                                               const std::optional<QString>& password = std::nullopt) {
    return *runToEnd<ArchiverArchiveInfo>([&](auto, auto completion) {
              coordinator.inspectArchive(archive, password, completion);
            }).outcome;
  }

  static QStringList hiddenWork(const QString& folder) {
    QStringList found;
    for (const QString& entry : folderEntries(folder))
      if (entry.contains(".quillora-")) found << entry;
    return found;
  }

 private slots:
  void roundTrip_data() {
    QTest::addColumn<ArchiveFormat>("format");
    QTest::addColumn<bool>("sevenZip");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("name");
    QTest::newRow("zip, 7-Zip") << ArchiveFormat::zip << true << "" << "o.zip";
    QTest::newRow("zip, Info-ZIP") << ArchiveFormat::zip << false << "" << "o.zip";
    QTest::newRow("7z, password") << ArchiveFormat::sevenZip << true << "pw 1" << "o.7z";
    QTest::newRow("tar.gz, tar") << ArchiveFormat::tar << false << "" << "o.tar.gz";
    QTest::newRow("tar.gz, 7-Zip") << ArchiveFormat::tar << true << "" << "o.tar.gz";
  }
  void roundTrip() {
    QFETCH(ArchiveFormat, format);
    QFETCH(bool, sevenZip);
    QFETCH(QString, password);
    QFETCH(QString, name);
    const QString root = path(QString("trip/%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    writeFile(root + "/src/a/one.txt", "one");
    writeFile(root + "/src/a/deep/.hidden", "hidden");
    writeFile(root + "/src/b/noise.bin", noiseBytes(300000));
    auto locator = makeLocator(root + "/home", sevenZip);
    auto coordinator = makeCoordinator(*locator);
    ArchiverCreateJob create;
    create.itemURLs = {root + "/src/a", root + "/src/b"};
    create.destinationURL = root + "/" + name;
    create.format = format;
    if (!password.isEmpty()) create.password = password;
    const auto created = runToEnd<QString>([&](auto p, auto c) { coordinator->createArchive(create, p, c); });
    QVERIFY2(created.outcome && created.outcome->ok(), qPrintable(created.outcome->errorDescription()));

    ArchiverExtractJob job;
    job.archiveURL = create.destinationURL;
    job.destinationDirectory = root + "/out";
    if (!password.isEmpty()) job.password = password;
    const auto done = extract(*coordinator, job);
    QVERIFY2(done.outcome && done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    QCOMPARE(done.completions, 1);
    QVERIFY(reportsRunForward(done.reports, "Extracting…", "Extraction complete"));
    QCOMPARE(treeContents(root + "/out"), treeContents(root + "/src"));
    if (format == ArchiveFormat::tar && !sevenZip)
      QVERIFY(std::any_of(done.reports.begin(), done.reports.end() - 1,
                          [](const ArchiverProgress& report) { return report.fraction == 0.475; }));

    if (!password.isEmpty()) {
      job.password = QStringLiteral("not it");
      job.destinationDirectory = root + "/wrong";
      const auto refused = extract(*coordinator, job);
      QVERIFY(refused.outcome && !refused.outcome->ok());
      QVERIFY(refused.outcome->error()->isWrongPassword());
      QVERIFY(!QFileInfo::exists(root + "/wrong"));
    }
  }

  // A gzip tar is read through pigz where it is installed; another compressor's stream under the
  // name, or a machine without pigz, goes through GNU tar's own choice. The same files either way.
  void aGzipTarIsReadThroughPigzWhereInstalled_data() {
    QTest::addColumn<QString>("compressor");  // what made the ".tar.gz"
    QTest::addColumn<bool>("pigz");           // pigz installed
    QTest::addColumn<int>("pigzRuns");
    // Plain files and folders are inflated in our own process: pigz is not run.
    QTest::newRow("gzip") << "gzip" << true << 0;
    QTest::newRow("gzip, no pigz") << "gzip" << false << 0;
    QTest::newRow("zstd named .tar.gz") << "zstd" << true << 0;
    // Bytes after the stream: pigz ignores them, gzip says so and exits 2; the peers extract all.
    QTest::newRow("gzip, trailing bytes") << "gzip+" << true << 1;
    QTest::newRow("gzip, trailing bytes, no pigz") << "gzip+" << false << 0;
    // A link, then a file of its name: tar's run, the listing that shows the order, and the run
    // that writes out the entries placed one by one, each read through pigz.
    QTest::newRow("gzip, a link then a file") << "entries" << true << 3;
  }
  void aGzipTarIsReadThroughPigzWhereInstalled() {
    QFETCH(QString, compressor);
    QFETCH(bool, pigz);
    QFETCH(int, pigzRuns);
    const QString root = path(QString("pigz/%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    writeFile(root + "/src/d/one.txt", "one");
    const QString archive = root + "/d.tar.gz";
    if (compressor == "entries") {
      QVERIFY(writeEntriesArchive(archive, "[('d/', None), ('d/one.txt', 'elsewhere'), ('d/one.txt', b'one')]"));
    } else {
      writeFile(root + "/src/d/noise.bin", noiseBytes(200000));
      QVERIFY(runCapturedTool("/usr/bin/tar", {"-cf", archive, "-I", QString(compressor).remove('+'), "-C", root + "/src", "d"})
                  .succeeded());
      if (compressor.endsWith('+')) {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::Append) && file.write(noiseBytes(300)) == 300);
      }
    }
    // A pigz that says it was run.
    const QString recorder = root + "/tools/pigz";
    writeExecutable(recorder, "#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(root + "/pigz-runs") + "'\nexec /usr/bin/pigz \"$@\"\n");
    ArchiverCoordinator::Collaborators collaborators;
    auto locator = makeLocator(root + "/home", false);
    collaborators.locator = locator.get();
    collaborators.tools.pigz = pigz ? recorder : root + "/tools/none";
    ArchiverCoordinator coordinator(collaborators);
    ArchiverExtractJob job;
    job.archiveURL = archive;
    job.destinationDirectory = root + "/out";
    const auto done = extract(coordinator, job);
    QVERIFY2(done.outcome && done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    QCOMPARE(treeContents(root + "/out"), treeContents(root + "/src"));
    QCOMPARE(readFile(root + "/pigz-runs"), QByteArray("-d\n").repeated(pigzRuns));
  }

  // A gzip tar cut anywhere says the same with pigz as with GNU tar's gzip: in its header, in
  // its data, in its last eight bytes (the trailer).
  void aGzipTarCutShortSaysSoWithOrWithoutPigz_data() {
    QTest::addColumn<int>("keep");  // bytes kept; below zero: that many taken off the end
    QTest::newRow("magic only") << 2;
    QTest::newRow("header cut") << 5;
    QTest::newRow("data cut") << 3000;
    QTest::newRow("trailer cut") << -4;
    QTest::newRow("one byte short") << -1;
  }
  void aGzipTarCutShortSaysSoWithOrWithoutPigz() {
    QFETCH(int, keep);
    const QString root = path(QString("pigzcut/%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    writeFile(root + "/src/d/noise.bin", noiseBytes(20000));
    const QString archive = root + "/d.tar.gz";
    QVERIFY(runCapturedTool("/usr/bin/tar", {"-czf", archive, "-C", root + "/src", "d"}).succeeded());
    QVERIFY(QFile::resize(archive, keep >= 0 ? keep : QFileInfo(archive).size() + keep));
    QStringList said;
    for (const QString& pigz : {QStringLiteral("/usr/bin/pigz"), root + "/none"}) {
      ArchiverCoordinator::Collaborators collaborators;
      auto locator = makeLocator(root + "/home", false);
      collaborators.locator = locator.get();
      collaborators.tools.pigz = pigz;
      ArchiverCoordinator coordinator(collaborators);
      ArchiverExtractJob job;
      job.archiveURL = archive;
      job.destinationDirectory = root + "/out";
      const auto done = extract(coordinator, job);
      QVERIFY(done.outcome && !done.outcome->ok());
      said << done.outcome->errorDescription();
    }
    QVERIFY2(said.first() == said.last() && said.first().startsWith("The archive is incomplete"), qPrintable(said.join(" | ")));
  }

  void hostileArchivesStayInside_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sevenZip");
    QTest::addColumn<bool>("replace");
    QTest::newRow("zip, 7-Zip") << "h.zip" << true << false;
    QTest::newRow("zip, unzip") << "h.zip" << false << false;
    QTest::newRow("zip, unzip, replace") << "h.zip" << false << true;
    QTest::newRow("tar, tar") << "h.tar" << false << false;
    QTest::newRow("tar, tar, replace") << "h.tar" << false << true;
    QTest::newRow("tar, 7-Zip, replace") << "h.tar" << true << true;
  }
  void hostileArchivesStayInside() {
    QFETCH(QString, name);
    QFETCH(bool, sevenZip);
    QFETCH(bool, replace);
    const QString root = path(QString("hostile/%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    writeFile(root + "/outside/keep.txt", "outside");
    QVERIFY(runPython(kHostileArchiveScript, {root + "/" + name, root + "/outside"}));
    writeFile(root + "/box/dest/readme.txt", "mine");
    QVERIFY(QFile::link(root + "/outside", root + "/box/dest/docs"));
    const QStringList outsideBefore = folderEntries(root + "/outside");
    auto locator = makeLocator(root + "/home", sevenZip);
    auto coordinator = makeCoordinator(*locator);

    ArchiverExtractJob job;
    job.archiveURL = root + "/" + name;
    job.destinationDirectory = root + "/box/dest";
    job.replaceExistingFiles = replace;
    const auto done = extract(*coordinator, job);
    QVERIFY(done.outcome);
    QCOMPARE(done.completions, 1);

    QCOMPARE(folderEntries(root + "/outside"), outsideBefore);
    QCOMPARE(readFile(root + "/outside/keep.txt"), QByteArray("outside"));
    QCOMPARE(QDir(root + "/box").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"dest"});
    QVERIFY(QFileInfo(root + "/box/dest/docs").isSymLink());
    QVERIFY(hiddenWork(root + "/box").isEmpty());
    // The members that would leave the destination are left out by name, the others extracted.
    QVERIFY2(done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    const QString summary = done.outcome->value().warningMessage;
    QVERIFY2(summary.contains("“link/in.txt” tries to write outside the destination folder."), qPrintable(summary));
    // GNU tar (which every plain tar goes to) refuses a name with ".."; the others extract it inside, as "e.txt".
    if (name.endsWith(".tar"))
      QVERIFY2(summary.contains("“../e.txt” tries to write outside the destination folder."), qPrintable(summary));
    QVERIFY2(!summary.contains("damaged"), qPrintable(summary));
    if (done.outcome->ok()) {
      QCOMPARE(readFile(root + "/box/dest/readme.txt"), replace ? QByteArray("from the archive") : QByteArray("mine"));
      QCOMPARE(readFile(root + "/box/dest/fresh/new.txt"), QByteArray("N"));
    } else {
      QVERIFY(!done.outcome->errorDescription().isEmpty());
      QCOMPARE(readFile(root + "/box/dest/readme.txt"), QByteArray("mine"));
      QCOMPARE(QDir(root + "/box/dest").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
               QStringList({"docs", "readme.txt"}));
    }
  }

  void inspection() {
    auto locator = makeLocator(path("inspect/home"), true);
    auto coordinator = makeCoordinator(*locator);

    writeFile(path("inspect/notes.txt"), "not an archive");
    const auto unsupported = inspect(*coordinator, path("inspect/notes.txt"));
    QVERIFY(!unsupported.ok());
    QCOMPARE(unsupported.errorDescription(), QString("Unsupported archive format."));

    writeFile(path("inspect/src/secret.txt"), "secret");
    QVERIFY(runCapturedTool("/usr/bin/7zz", {"a", "-t7z", "-mhe=on", "-ppw", path("inspect/enc.7z"), path("inspect/src/secret.txt")})
                .succeeded());
    const auto locked = inspect(*coordinator, path("inspect/enc.7z"));
    QVERIFY(locked.ok());
    QVERIFY(locked.value().needsPassword);
    QVERIFY(locked.value().members.isEmpty());
    QCOMPARE(locked.value().kind, ArchiverSupportedArchive::Kind::sevenZip);
    QCOMPARE(locked.value().byteCount, std::optional<qint64>(QFileInfo(path("inspect/enc.7z")).size()));
    const auto wrong = inspect(*coordinator, path("inspect/enc.7z"), QString("nope"));
    QVERIFY(!wrong.ok());
    QCOMPARE(wrong.errorDescription(), QString("Wrong password. Try again."));
    const auto opened = inspect(*coordinator, path("inspect/enc.7z"), QString("pw"));
    QVERIFY(opened.ok());
    QCOMPARE(opened.value().memberCount, std::optional<int>(1));

    writeFile(path("inspect/damaged.7z"), QByteArray("7z\xBC\xAF\x27\x1C", 6) + noiseBytes(4000));
    const auto damaged = inspect(*coordinator, path("inspect/damaged.7z"));
    QVERIFY(damaged.ok());
    QVERIFY(damaged.value().members.isEmpty());
    QCOMPARE(damaged.value().warningMessage,
             std::optional<QString>("This archive could not be fully verified. You can still try extracting it."));

    QStringList many;
    for (int i = 0; i < 2000; ++i) many << QString("m%1.txt").arg(i);
    QVERIFY(craftZip(path("inspect/many.zip"), many));
    const auto truncated = inspect(*coordinator, path("inspect/many.zip"));
    QVERIFY(truncated.ok());
    QCOMPARE(truncated.value().members.size(), 500);
    QCOMPARE(truncated.value().memberCount, std::optional<int>(2000));  // every entry is counted
    QCOMPARE(truncated.value().warningMessage, std::optional<QString>("Listing truncated for display."));

    // Without 7-Zip: ZIP and TAR are listed by the system tools, other kinds need 7-Zip.
    auto bare = makeLocator(path("inspect/home"), false);
    auto plain = makeCoordinator(*bare);
    const auto listed = inspect(*plain, path("inspect/many.zip"));
    QVERIFY(listed.ok());
    QCOMPARE(listed.value().memberCount, std::optional<int>(2000));
    const auto needsTool = inspect(*plain, path("inspect/enc.7z"));
    QCOMPARE(needsTool.errorDescription(), QString("7-Zip was not found."));
  }

  void extractionWithoutSevenZip() {
    auto bare = makeLocator(path("bare/home"), false);
    auto coordinator = makeCoordinator(*bare);
    writeFile(path("bare/x.tar.xz"), "whatever");
    ArchiverExtractJob job;
    job.archiveURL = path("bare/x.tar.xz");
    job.destinationDirectory = path("bare/out");
    const auto done = extract(*coordinator, job);
    QVERIFY(done.outcome && !done.outcome->ok());
    QCOMPARE(done.outcome->errorDescription(), QString("7-Zip was not found."));
    QVERIFY(done.reports.isEmpty() || done.reports.last().statusMessage != "Extraction complete");
    QVERIFY(hiddenWork(path("bare")).isEmpty());
  }

  void unzipsWarningWithEveryEntryInPlaceIsASuccessWithAWarning() {
    // unzip strips the leading "/" and says so (its status 1); bsdtar does the same.
    QDir().mkpath(path("absolute"));
    QVERIFY(craftZip(path("absolute/a.zip"), {"good.txt", "/abs/evil.txt", "dir/other.txt"}));
    auto bare = makeLocator(path("absolute/home"), false);
    auto coordinator = makeCoordinator(*bare);
    ArchiverExtractJob job;
    job.archiveURL = path("absolute/a.zip");
    job.destinationDirectory = path("absolute/out");
    const auto done = extract(*coordinator, job);
    QVERIFY(done.outcome);
    QVERIFY2(done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    QCOMPARE(done.outcome->value().warningMessage,
             QString("Some entries had names that lead outside the destination folder; they were extracted inside it instead."));
    QCOMPARE(treeContents(path("absolute/out")),
             (QMap<QString, QByteArray>{{"abs/", {}}, {"abs/evil.txt", "/abs/evil.txt"}, {"dir/", {}},
                                        {"dir/other.txt", "dir/other.txt"}, {"good.txt", "good.txt"}}));
    QVERIFY(!QFileInfo::exists("/abs/evil.txt"));
    QCOMPARE(done.reports.last().statusMessage, QString("Extraction complete"));
  }

  void unzipsProgressMovesThroughOneBigEntry() {
    // One entry of 256 MiB (zeros, read from holes): unzip names it before its data and ends the
    // line after it, so only what it has written can move the bar meanwhile.
    QDir().mkpath(path("bigentry/src"));
    QFile sparse(path("bigentry/src/big.bin"));
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(256) << 20));
    sparse.close();
    QVERIFY(runCapturedTool("/usr/bin/zip", {"-q", "-1", "-j", path("bigentry/big.zip"), path("bigentry/src/big.bin")}).succeeded());
    QFile::remove(path("bigentry/src/big.bin"));
    auto bare = makeLocator(path("bigentry/home"), false);
    auto coordinator = makeCoordinator(*bare);
    ArchiverExtractJob job;
    job.archiveURL = path("bigentry/big.zip");
    job.destinationDirectory = path("bigentry/out");
    const auto done = extract(*coordinator, job);
    QVERIFY(done.outcome && done.outcome->ok());
    QCOMPARE(QFileInfo(path("bigentry/out/big.bin")).size(), qint64(256) << 20);
    QSet<double> midway;
    for (const ArchiverProgress& report : done.reports)
      if (report.stage == ArchiverProgress::Stage::processing && report.fraction > 0.02 && report.fraction < 0.95)
        midway.insert(report.fraction);
    QVERIFY2(midway.size() >= 2, qPrintable(QString("%1 reports on the way").arg(midway.size())));
    QFile::remove(path("bigentry/out/big.bin"));
  }

  void cancelledExtractionLeavesNoStaging() {
    auto locator = makeLocator(path("stop/home"), true);
    InlineScheduler inlineScheduler;
    auto coordinator = makeCoordinator(*locator, &inlineScheduler);
    QDir().mkpath(path("stop"));
    QVERIFY(craftZip(path("stop/a.zip"), {"x.txt"}));
    ArchiverExtractJob job;
    job.archiveURL = path("stop/a.zip");
    job.destinationDirectory = path("stop/out");
    QStringList texts;
    const auto outcome = coordinator->runExtractArchive(job, [&](const ArchiverProgress& report) {
      texts << report.statusMessage;
      if (report.statusMessage == "Extracting…") coordinator->cancel();
    });
    QVERIFY(!outcome.ok());
    QVERIFY(outcome.error()->isCancelled());
    QVERIFY(!texts.contains("Extraction complete"));
    QCOMPARE(folderEntries(path("stop/out")), QStringList());
  }

  void combining() {
    writeFile(path("join/p.001"), "0123456789");
    writeFile(path("join/p.002"), "abcdefghij");
    writeFile(path("join/p.003"), "ABCDE");
    const QStringList parts{path("join/p.001"), path("join/p.002"), path("join/p.003")};
    QList<double> fractions;
    const auto direct = archiverCombineParts(parts, path("join/direct.bin"), 25, {},
                                             [&fractions](double fraction) { fractions << fraction; });
    QVERIFY(direct.ok());
    QCOMPARE(fractions.size(), 3);
    QVERIFY(qFuzzyCompare(fractions[0], 0.38) && qFuzzyCompare(fractions[1], 0.76) && qFuzzyCompare(fractions[2], 0.95));
    QCOMPARE(readFile(direct.value()), QByteArray("0123456789abcdefghijABCDE"));

    auto locator = makeLocator(path("join/home"), false);
    auto coordinator = makeCoordinator(*locator);
    writeFile(path("join/out/p"), "an existing file");
    const auto set = ArchiverSplitFileSupport::splitFileSets({parts[2], parts[0], parts[1]});
    QVERIFY(set);
    const auto done = runToEnd<QString>(
        [&](auto p, auto c) { coordinator->combineSplitFiles(*set, path("join/out/p"), p, c); });
    QVERIFY2(done.outcome && done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    QCOMPARE(done.outcome->value(), path("join/out/p 2"));
    QCOMPARE(readFile(path("join/out/p 2")), QByteArray("0123456789abcdefghijABCDE"));
    QCOMPARE(readFile(path("join/out/p")), QByteArray("an existing file"));
    QVERIFY(reportsRunForward(done.reports, "Combining split files…", "Combine complete"));
    QCOMPARE(done.reports.last().operation, ArchiveOperation::extract);

    int asked = 0;
    const auto cancelled = archiverCombineParts(parts, path("join/out/c.bin"), 25, [&asked] { return ++asked > 1; }, {});
    QVERIFY(!cancelled.ok() && cancelled.error()->isCancelled());
    QCOMPARE(QDir(path("join/out")).entryList(QDir::Files | QDir::Hidden), QStringList({"p", "p 2"}));
  }
};

QUILLORA_TEST_MAIN(ArchiverCoordinatorExtractTest)
#include "test_archiver_coordinator_extract.moc"
