#include "platform/testing/test_registry.h"
#include "archiver/engine/zip_archive_extractor.h"
#include "archiver_runner_fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;
namespace Zip = ZipArchiveExtractor;
using ZipKind = ZipArchiveExtractorError::Kind;

class ZipArchiveExtractorTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  QString makeTree(const QString& name) const {
    writeFile(path(name + "/t/a/one.txt"), "one");
    writeFile(path(name + "/t/b/two.txt"), "two two");
    writeFile(path(name + "/other/c.txt"), "c");
    return path(name + "/t");
  }

  // The system tools with zipinfo taken away.
  ArchiverToolTable withoutZipinfo() const {
    ArchiverToolTable tools;
    tools.zipinfo = path("no-such-tool/zipinfo");
    return tools;
  }

 private slots:
  void argumentLists() {
    Zip::CreateRequest create;
    create.destinationPath = "/h/out.zip";
    create.level = ArchiveCompressionLevel::none;
    create.storeSymlinksAsLinks = true;
    create.password = "";
    QCOMPARE(Zip::createArguments(create, {"a", "-b"}), QStringList({"-r", "-y", "-0", "-nw", "/h/out.zip", "--", "a", "-b"}));
    create.password = "pw";
    create.storeSymlinksAsLinks = false;
    create.level = ArchiveCompressionLevel::high;
    // Links stay links without the option too; the password is asked for at the tool's terminal
    // ("-e"), never given as an argument.
    QCOMPARE(Zip::createArguments(create, {"a"}), QStringList({"-r", "-y", "-9", "-e", "-nw", "/h/out.zip", "--", "a"}));

    Zip::ExtractRequest extract;
    extract.archivePath = "/h/in.zip";
    extract.destinationFolder = "/h/out";
    extract.memberPaths = QStringList{"-oevil", " lead", "", "x[1].txt", "a*b?c", "\\back"};
    QCOMPARE(Zip::extractArguments(extract),
             QStringList({"-n", "/h/in.zip", "[-]oevil", " lead", "x[[]1].txt", "a[*]b[?]c", "\\\\back", "-d", "/h/out"}));
    extract.replaceExistingFiles = true;
    extract.password = "pw";
    extract.memberPaths.reset();
    QCOMPARE(Zip::extractArguments(extract), QStringList({"-o", "/h/in.zip", "-d", "/h/out"}));
  }

  void listingReaders() {
    // Names exactly as stored: a leading or trailing space and a backslash belong to them.
    QCOMPARE(Zip::readZipinfoNames("Archive:  x.zip\r\ncaution: odd\n a\\b.txt \n\nThere are 2 entries\nc d\u2028e\n"),
             QStringList({" a\\b.txt ", "c d", "e"}));

    const QHash<QString, Zip::ZipDetail> details = Zip::readZipinfoDetails(
        "Archive:  x.zip\nZip file size: 279 bytes, number of entries: 3\n"
        "-rw-r--r--  3.0 unx     1024 tx      300 defN 20240305.140709 dir\\two  spaces.txt\n"
        "-rw-r--r--  3.0 fat       12 tx       12 stor 20240305.140709 nounx.txt\n"
        "-rw-r--r--  3.0 unx        5 tx        5 stor 20240305.999999 dayonly.txt\n"
        "3 files, 1041 bytes uncompressed, 317 bytes compressed:  69.6%\n");
    QCOMPARE(details.size(), 2);
    QCOMPARE(details.value("dir\\two  spaces.txt").size, 1024);
    QCOMPARE(details.value("dir\\two  spaces.txt").modified,
             std::optional<QDateTime>(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
    QCOMPARE(details.value("dayonly.txt").modified, std::optional<QDateTime>(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));

    QCOMPARE(Zip::readUnzipShortListing("Archive:  x.zip\n  Length      Date    Time    Name\n"
                                        "---------  ---------- -----   ----\n"
                                        "        2  2026-12-16 09:57   -foo\n"
                                        "        2  2026-12-16 09:57   \"quoted name\"\n"
                                        "        2  2026-12-16 09:57   3 files\n"
                                        "---------                     -------\n"
                                        "        4                     3 files\n"),
             QStringList({"-foo", "quoted name"}));
  }

  void createTestAndListEncrypted() {
    const QString tree = makeTree("enc");
    Zip::CreateRequest create;
    create.itemPaths = {tree + "/a", tree + "/b", path("enc/other/c.txt")};
    create.destinationPath = path("enc/out.zip");
    create.password = "pw";
    auto made = Zip::createArchive(create);
    QVERIFY2(made.ok(), qPrintable(made.errorDescription()));
    QVERIFY(runCapturedTool("/usr/bin/unzip", {"-P", "pw", "-t", create.destinationPath}).succeeded());
    QStringList names = toolOutput("/usr/bin/zipinfo", {"-1", create.destinationPath}).split('\n', Qt::SkipEmptyParts);
    names.sort();
    QCOMPARE(names, QStringList({"a/", "a/one.txt", "b/", "b/two.txt", "c.txt"}));

    QVERIFY(Zip::testArchive(create.destinationPath, "pw").ok());
    const auto badTest = Zip::testArchive(create.destinationPath, "bad");
    QCOMPARE(badTest.errorDescription(), QString("Archive test failed."));

    for (const ArchiverToolTable& tools : {ArchiverToolTable::system(), withoutZipinfo()}) {
      const auto locked = Zip::listMembers(create.destinationPath, std::nullopt, tools);
      QVERIFY(locked.error());
      QCOMPARE(locked.errorDescription(), QString("This archive appears encrypted. Enter the password to view its contents."));
      const auto open = Zip::listMembers(create.destinationPath, "pw", tools);
      QVERIFY2(open.ok(), qPrintable(open.errorDescription()));
      QCOMPARE(open.value().size(), 5);
    }
    const auto detailed = Zip::listMembers(create.destinationPath, "pw");
    const ArchiveMemberPreview two = *std::find_if(detailed.value().begin(), detailed.value().end(),
                                                   [](const auto& member) { return member.path == "b/two.txt"; });
    QCOMPARE(two.uncompressedSize, std::optional<qint64>(7));
    QVERIFY(two.modified && qAbs(two.modified->secsTo(QDateTime::currentDateTime())) < 600);
    const auto bare = Zip::listMembers(create.destinationPath, "pw", withoutZipinfo());
    QCOMPARE(bare.value().first().uncompressedSize, std::nullopt);

    Zip::ExtractRequest extract;
    extract.archivePath = create.destinationPath;
    extract.destinationFolder = path("enc/wrong");
    extract.password = "bad";
    const auto wrong = Zip::extract(extract);
    QVERIFY(wrong.error());
    QCOMPARE(wrong.error()->kind, ZipKind::wrongPassword);
    QVERIFY(!QFileInfo::exists(extract.destinationFolder));
  }

  void extractionKeepsFilesAndTakesNamesLiterally() {
    const QString archive = path("guard/crafted.zip");
    QDir().mkpath(path("guard"));
    QVERIFY(craftZip(archive, {"-oevil", "x[1].txt", "x1.txt", "a.txt"}));
    const QString out = path("guard/out");
    writeFile(out + "/a.txt", "mine");
    Zip::ExtractRequest extract;
    extract.archivePath = archive;
    extract.destinationFolder = out;
    const auto kept = Zip::extract(extract);
    QVERIFY2(kept.ok(), qPrintable(kept.errorDescription()));
    QCOMPARE(readFile(out + "/a.txt"), QByteArray("mine"));

    extract.destinationFolder = path("guard/chosen");
    extract.memberPaths = QStringList{"-oevil", "x[1].txt"};
    QVERIFY(Zip::extract(extract).ok());
    QCOMPARE(folderEntries(extract.destinationFolder), QStringList({"-oevil", "x[1].txt"}));
    QVERIFY(!QFileInfo::exists(path("guard/evil")));

    extract.destinationFolder = out;
    extract.memberPaths.reset();
    extract.replaceExistingFiles = true;
    QVERIFY(Zip::extract(extract).ok());
    QCOMPARE(readFile(out + "/a.txt"), QByteArray("a.txt"));
  }

  void badArchivesAndNames() {
    const QString damaged = path("bad/damaged.zip");
    writeFile(damaged, "PK\x03\x04 this is no zip at all");
    for (const ArchiverToolTable& tools : {ArchiverToolTable::system(), withoutZipinfo()}) {
      const auto listed = Zip::listMembers(damaged, std::nullopt, tools);
      QVERIFY(listed.error());
      QCOMPARE(listed.error()->kind, ZipKind::listFailed);
      QVERIFY(!listed.error()->message.isEmpty());
    }
    // A name in Latin-1 is still one member, shown with a replacement character.
    const QString latin = path("bad/latin.zip");
    QVERIFY(runPython("import sys, zipfile\n"
                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                      "    z.writestr('cafX.txt', 'x')\n"
                      "    z.writestr('plain.txt', 'p')\n"
                      "data = open(sys.argv[1], 'rb').read().replace(b'cafX.txt', b'caf\\xe9.txt')\n"
                      "open(sys.argv[1], 'wb').write(data)\n",
                      {latin}));
    const auto names = Zip::listMembers(latin, std::nullopt);
    QVERIFY2(names.ok(), qPrintable(names.errorDescription()));
    QCOMPARE(names.value().size(), 2);
    QVERIFY(names.value().first().path.contains(QChar(0xFFFD)));

    ArchiverToolTable none;
    none.zip = none.unzip = none.zipinfo = path("no-such-tool/x");
    QCOMPARE(Zip::listMembers(latin, std::nullopt, none).errorDescription(),
             QString("The unzip tool was not found at /usr/bin/unzip."));
    QCOMPARE(*Zip::testArchive(latin, {}, none).error(), ArchiverEngineError::binaryMissing("unzip"));
    Zip::CreateRequest create;
    create.itemPaths = {latin};
    create.destinationPath = path("bad/new.zip");
    QCOMPARE(*Zip::createArchive(create, none).error(), ArchiverEngineError::binaryMissing("zip"));
    create.itemPaths.clear();
    QCOMPARE(*Zip::createArchive(create).error(), ArchiverEngineError::emptyItems());
  }

  void cancelledCreationLeavesNoArchive() {
    const QByteArray noise = noiseBytes(16 * 1024 * 1024);
    for (int i = 0; i < 4; ++i) writeFile(path(QString("cancel/in/n%1.bin").arg(i)), noise);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    Zip::CreateRequest create;
    create.itemPaths = {path("cancel/in")};
    create.destinationPath = path("cancel/out.zip");
    create.level = ArchiveCompressionLevel::high;
    create.isCancelled = [flag] { return flag->load(); };
    create.onOutputText = [flag](const QString&) { flag->store(true); };
    const auto result = Zip::createArchive(create);
    QVERIFY(result.error());
    QCOMPARE(result.error()->kind(), ArchiverEngineError::Kind::cancelled);
    QVERIFY(!QFileInfo::exists(create.destinationPath));
  }
};

QUILLORA_TEST_MAIN(ZipArchiveExtractorTest)
#include "test_zip_archive_extractor.moc"
