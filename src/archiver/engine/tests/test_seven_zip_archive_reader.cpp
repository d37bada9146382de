#include "platform/testing/test_registry.h"
#include "archiver/engine/seven_zip_archive_reader.h"
#include "archiver/engine/seven_zip_locator.h"
#include "archiver_runner_fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;
namespace SZ = SevenZipArchiveReader;
using SZKind = SevenZipArchiveReaderError::Kind;

class SevenZipArchiveReaderTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  // A locator that finds only `tool` (nothing of this machine when it is empty).
  std::unique_ptr<SevenZipLocator> locatorFor(const QString& tool) const {
    SevenZipLocatorPlaces places;
    places.homeFolder = path("home");
    places.loginShell = "/bin/false";
    auto locator = std::make_unique<SevenZipLocator>(places);
    if (!tool.isEmpty()) locator->setCustomPath(tool);
    return locator;
  }

  // A 7-Zip that writes each argument and its own command line to `log`, then runs the real one.
  QString recordingTool(const QString& name) const {
    const QString tool = path(name + "/7zz");
    writeExecutable(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(path(name + "/log")) +
                              "'\ntr '\\0' '\\n' < /proc/$$/cmdline >> '" + QFile::encodeName(path(name + "/log")) +
                              "'\nexec /usr/bin/7zz \"$@\"\n");
    return tool;
  }

  QString makeTree(const QString& name) const {
    writeFile(path(name + "/t/a/one.txt"), "one");
    writeFile(path(name + "/t/b/two.txt"), "two two");
    writeFile(path(name + "/t/a.txt"), "a text");
    return path(name + "/t");
  }

 private slots:
  void argumentListsGuardNamesAndKeepFiles() {
    SZ::ExtractRequest extract;
    extract.archivePath = "/x/a.zip";
    extract.destinationFolder = "/out";
    // Names go after "--" exactly as listed: spaces at either end are part of them.
    extract.memberPaths = QStringList{"-oevil", " lead", "", "x[1].txt"};
    QCOMPARE(SZ::extractArguments(extract),
             QStringList({"x", "-y", "-bsp1", "-bso1", "-mmt=on", "-o/out/", "-aos", "-spd", "--", "/x/a.zip", "-oevil",
                          " lead", "x[1].txt"}));
    // When the coordinator makes the links itself, 7-Zip leaves them out.
    extract.linksByCaller = true;
    QVERIFY(SZ::extractArguments(extract).mid(0, SZ::extractArguments(extract).indexOf("--")).contains("-snl-"));
    extract.linksByCaller = false;
    extract.destinationFolder = "/out/";
    extract.replaceExistingFiles = true;
    extract.memberPaths = QStringList{};
    extract.password = "secret";
    const QStringList replacing = SZ::extractArguments(extract);
    QCOMPARE(replacing.mid(5, 2), QStringList({"-o/out/", "-aoa"}));
    QCOMPARE(replacing.last(), QString("/x/a.zip"));
    QVERIFY(!replacing.join(' ').contains("secret"));

    SZ::CreateRequest create;
    create.itemPaths = {"/h/t/a"};
    create.destinationPath = "/h/out.zip";
    create.archiveType = "zip";
    create.password = "secret";
    create.encryption = ZipEncryptionMethod::zipCrypto;
    create.volumeSpec = "  650m \n";
    QCOMPARE(SZ::createArguments(create), sevenZipAddArguments(ArchiveCompressionLevel::medium) +
                                              QStringList({"-tzip", "-v650m", "-p", "-mem=ZipCrypto", "-snl", "-spd",
                                                           "--", "/h/out.zip", "/h/t/a"}));
    create.archiveType = "7z";
    create.volumeSpec = "   ";
    QVERIFY(SZ::createArguments(create).contains("-mhe=on"));
    QVERIFY(!SZ::createArguments(create).join(' ').contains("-v"));
    create.password = "";
    const QStringList plain = SZ::createArguments(create);
    QVERIFY(!plain.contains("-p") && !plain.contains("-mhe=on") && !plain.contains("-mem=ZipCrypto"));
  }

  void technicalListingIsReadEntryByEntry() {
    const QString archive = "/data/x.7z";
    const QString text =
        "Listing archive: /data/x.7z\n\n--\nPath = /data/x.7z\nType = 7z\nPhysical Size = 900\n\n----------\n"
        "Path = dir/sub/file.txt\nSize = 1024\nModified = 2024-03-05 14:07:09.1234567\nFolder = -\n\n"
        "Path = dir\nSize = 4096\nFolder = +\nModified = 2024-03-05 14:07:09\n\n"
        "Path = dash\nSize = -\nModified = someday\n\n"
        "Path = huge\nSize = 99999999999999999999\n\n"
        "Path = dir/sub/file.txt\nSize = 7\n\n"
        "Path = plus\nSize = +12\n\n"
        // Unix names keep their leading spaces and backslashes (7-Zip itself turns the separators
        // of archives made on Windows into "/").
        "Path =  lead\\x.txt\nSize = 1\nAttributes = A -rw-r--r--\n\n"
        "Path = link\nSize = 5\nAttributes =  lrwxrwxrwx\n\n"
        "Path = made on windows\nAttributes = D\n\n";
    const QList<ArchiveMemberPreview> members = SZ::readTechnicalListing(text, archive);
    QCOMPARE(members.size(), 8);
    QCOMPARE(members[0].path, QString("dir/sub/file.txt"));
    QCOMPARE(members[0].uncompressedSize, std::optional<qint64>(1024));
    QCOMPARE(members[0].modified, std::optional<QDateTime>(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123))));
    QCOMPARE(members[1].path, QString("dir"));
    QCOMPARE(members[1].uncompressedSize, std::nullopt);
    QCOMPARE(members[2].uncompressedSize, std::nullopt);
    QCOMPARE(members[2].modified, std::nullopt);
    QCOMPARE(members[3].path, QString("huge"));
    QCOMPARE(members[3].uncompressedSize, std::nullopt);
    QCOMPARE(members[4].uncompressedSize, std::optional<qint64>(12));
    QCOMPARE(members[5].path, QString(" lead\\x.txt"));
    QCOMPARE(members[6].uncompressedSize, std::optional<qint64>(5));
    QCOMPARE(members[7].uncompressedSize, std::nullopt);  // a folder by its attributes

    // Without a separator every path line is a member, without sizes or dates.
    const QList<ArchiveMemberPreview> fallback =
        SZ::readTechnicalListing("Path = /data/x.7z\nPath = a/b\nSize = 3\nPath = a/b\nPath = c\n", archive);
    QCOMPARE(fallback, QList<ArchiveMemberPreview>({{"a/b", std::nullopt, std::nullopt}, {"c", std::nullopt, std::nullopt}}));
  }

  void listingDatesRead_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("seconds") << " 2021-12-31 23:59:58 " << QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58));
    QTest::newRow("milliseconds") << "2021-12-31 23:59:58.250" << QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58, 250));
    QTest::newRow("iso") << "2021-12-31T23:59:58Z" << QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58), Qt::UTC);
    QTest::newRow("unreadable") << "31/12/2021" << QDateTime();
  }
  void listingDatesRead() {
    QFETCH(QString, value);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> date = SZ::readListingDate(value);
    QCOMPARE(date.has_value(), expected.isValid());
    if (date) QCOMPARE(*date, expected);
  }

  void passwordsNeverReachTheCommandLine() {
    const QString tool = recordingTool("rec");
    auto locator = locatorFor(tool);
    const QString tree = makeTree("rec");
    for (const QString& type : {QString("7z"), QString("zip")}) {
      const QString archive = path("rec/enc." + type);
      SZ::CreateRequest create;
      create.itemPaths = {tree + "/a", tree + "/b"};
      create.destinationPath = archive;
      create.archiveType = type;
      create.password = "pw";
      QVERIFY2(SZ::createArchive(create, *locator).ok(), qPrintable(type));
      QVERIFY(toolOutput("/usr/bin/7zz", {"l", "-slt", "-ppw", archive}).contains("Encrypted = +"));

      SZ::ListRequest list;
      list.archivePath = archive;
      auto none = SZ::listMembers(list, *locator);
      QVERIFY(none.error());
      QCOMPARE(none.error()->kind, SZKind::requiresPassword);
      list.password = "bad";
      auto bad = SZ::listMembers(list, *locator);
      QVERIFY2(bad.error(), qPrintable(type));
      QCOMPARE(bad.error()->kind, SZKind::wrongPassword);
      list.password = "pw";
      auto good = SZ::listMembers(list, *locator);
      QVERIFY2(good.ok(), qPrintable(good.errorDescription()));
      QSet<QString> paths;
      for (const ArchiveMemberPreview& member : good.value().members) {
        paths.insert(member.path);
        QVERIFY(member.modified.has_value());
        if (member.path.endsWith(".txt")) QVERIFY(member.uncompressedSize.has_value());
      }
      QCOMPARE(paths, QSet<QString>({"a", "a/one.txt", "b", "b/two.txt"}));

      QVERIFY(SZ::testArchive(archive, "pw", *locator).ok());
      QCOMPARE(SZ::testArchive(archive, "bad", *locator).error()->kind(), ArchiverEngineError::Kind::operationFailed);

      SZ::ExtractRequest extract;
      extract.archivePath = archive;
      extract.destinationFolder = path("rec/out-" + type);
      extract.password = "bad";
      auto wrong = SZ::extract(extract, *locator);
      QVERIFY(wrong.error());
      QCOMPARE(wrong.error()->kind, SZKind::wrongPassword);
      QVERIFY2(!QFileInfo::exists(extract.destinationFolder), "a failed run removes the folder it made");
      extract.password = "pw";
      QVERIFY(SZ::extract(extract, *locator).ok());
      QCOMPARE(readFile(extract.destinationFolder + "/b/two.txt"), QByteArray("two two"));
    }
    // Every argument and command line the tool saw, with this test's own folder taken out.
    const QStringList seen = QString::fromUtf8(readFile(path("rec/log"))).remove(m_dir.path()).split('\n');
    QVERIFY(seen.contains("-p"));
    for (const QString& argument : seen) QVERIFY2(!argument.contains("pw") && !argument.contains("bad"), qPrintable(argument));
  }

  void storedNamesAreRelativeToEachItem() {
    auto locator = locatorFor("/usr/bin/7zz");
    const QString tree = makeTree("layout");
    SZ::CreateRequest create;
    create.itemPaths = {tree + "/a", tree + "/b"};
    create.destinationPath = path("layout/out.zip");
    create.archiveType = "zip";
    QVERIFY(SZ::createArchive(create, *locator).ok());
    QStringList names = toolOutput("/usr/bin/zipinfo", {"-1", create.destinationPath}).split('\n', Qt::SkipEmptyParts);
    names.sort();
    QCOMPARE(names, QStringList({"a/", "a/one.txt", "b/", "b/two.txt"}));
  }

  void memberLimitCutsTheListing() {
    auto locator = locatorFor("/usr/bin/7zz");
    for (int count : {500, 501}) {
      QStringList names;
      for (int i = 0; i < count; ++i) names << QString("m%1.txt").arg(i, 4, 10, QChar('0'));
      const QString archive = path(QString("limit/%1.zip").arg(count));
      QDir().mkpath(path("limit"));
      QVERIFY(craftZip(archive, names));
      SZ::ListRequest list;
      list.archivePath = archive;
      list.memberLimit = 500;
      auto result = SZ::listMembers(list, *locator);
      QVERIFY2(result.ok(), qPrintable(result.errorDescription()));
      QCOMPARE(result.value().members.size(), 500);
      QCOMPARE(result.value().truncated, count > 500);
      QCOMPARE(result.value().members.first().path, QString("m0000.txt"));
      QCOMPARE(result.value().members.first().uncompressedSize, std::optional<qint64>(9));
    }
  }

  void extractionKeepsFilesAndTakesNamesLiterally() {
    auto locator = locatorFor("/usr/bin/7zz");
    const QString archive = path("guard/crafted.zip");
    QDir().mkpath(path("guard"));
    QVERIFY(craftZip(archive, {"-oevil", "x[1].txt", "a.txt"}));
    const QString out = path("guard/out");
    writeFile(out + "/a.txt", "mine");

    SZ::ExtractRequest extract;
    extract.archivePath = archive;
    extract.destinationFolder = out;
    auto kept = SZ::extract(extract, *locator);
    QVERIFY2(kept.ok(), qPrintable(kept.errorDescription()));
    QCOMPARE(readFile(out + "/a.txt"), QByteArray("mine"));
    QCOMPARE(folderEntries(out), QStringList({"-oevil", "a.txt", "x[1].txt"}));

    const QString chosen = path("guard/chosen");
    extract.destinationFolder = chosen;
    extract.memberPaths = QStringList{"-oevil", "x[1].txt"};
    QVERIFY(SZ::extract(extract, *locator).ok());
    QCOMPARE(folderEntries(chosen), QStringList({"-oevil", "x[1].txt"}));
    QVERIFY(!QFileInfo::exists(path("guard/evil")) && !QFileInfo::exists("evil"));

    extract.destinationFolder = out;
    extract.memberPaths.reset();
    extract.replaceExistingFiles = true;
    QVERIFY(SZ::extract(extract, *locator).ok());
    QCOMPARE(readFile(out + "/a.txt"), QByteArray("a.txt"));
  }

  void failuresAndCancelsLeaveOnlyWhatWasThere() {
    auto locator = locatorFor("/usr/bin/7zz");
    const QString tree = makeTree("fail");
    // Something that is not an archive sits where the archive should go: 7-Zip refuses it, and
    // the file stays as it was.
    const QString occupied = path("fail/occupied.7z");
    writeFile(occupied, "not an archive");
    SZ::CreateRequest create;
    create.itemPaths = {tree + "/a"};
    create.destinationPath = occupied;
    create.archiveType = "7z";
    auto refused = SZ::createArchive(create, *locator);
    QVERIFY(refused.error());
    QCOMPARE(refused.error()->kind(), ArchiverEngineError::Kind::operationFailed);
    QCOMPARE(readFile(occupied), QByteArray("not an archive"));

    // A cancel while the tool writes removes the half-written archive.
    const QByteArray noise = noiseBytes(24 * 1024 * 1024);
    writeFile(path("fail/big/noise.bin"), noise);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    create.itemPaths = {path("fail/big")};
    create.destinationPath = path("fail/cancelled.7z");
    create.level = ArchiveCompressionLevel::high;
    create.isCancelled = [flag] { return flag->load(); };
    create.onOutputText = [flag](const QString&) { flag->store(true); };
    auto cancelled = SZ::createArchive(create, *locator);
    QVERIFY(cancelled.error());
    QCOMPARE(cancelled.error()->kind(), ArchiverEngineError::Kind::cancelled);
    QVERIFY(!QFileInfo::exists(create.destinationPath));

    SZ::ListRequest list;
    list.archivePath = occupied;
    auto damaged = SZ::listMembers(list, *locator);
    QVERIFY(damaged.error());
    QCOMPARE(damaged.error()->kind, SZKind::listFailed);
    QVERIFY(!damaged.errorDescription().isEmpty());
  }

  void missingToolIsReported() {
    auto locator = locatorFor({});
    SZ::ListRequest list;
    list.archivePath = path("none.7z");
    QCOMPARE(SZ::listMembers(list, *locator).error()->kind, SZKind::sevenZipBinaryMissing);
    QCOMPARE(SZ::listMembers(list, *locator).errorDescription(),
             QString("7-Zip command-line tool not found. Install the 7zip or p7zip-full package (for example: sudo apt "
                     "install 7zip)."));
    SZ::CreateRequest create;
    create.itemPaths = {path("x")};
    create.destinationPath = path("x.7z");
    QCOMPARE(*SZ::createArchive(create, *locator).error(), ArchiverEngineError::binaryMissing("7-Zip"));
    create.itemPaths.clear();
    QCOMPARE(*SZ::createArchive(create, *locator).error(), ArchiverEngineError::emptyItems());
    QCOMPARE(*SZ::testArchive(path("x.7z"), {}, *locator).error(), ArchiverEngineError::binaryMissing("7-Zip"));
  }
};

QUILLORA_TEST_MAIN(SevenZipArchiveReaderTest)
#include "test_seven_zip_archive_reader.moc"
