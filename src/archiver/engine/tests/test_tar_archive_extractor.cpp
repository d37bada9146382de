#include "platform/testing/test_registry.h"
#include "archiver/engine/tar_archive_extractor.h"
#include "archiver/engine/tar_listing_parsers.h"
#include "archiver_runner_fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;
namespace Tar = TarArchiveExtractor;
using TarKind = TarArchiveExtractorError::Kind;

class TarArchiveExtractorTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  QString makeTree(const QString& name) const {
    writeFile(path(name + "/t/a/one.txt"), "one");
    writeFile(path(name + "/t/b/two.txt"), "two two");
    return path(name + "/t");
  }

 private slots:
  void verboseLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");  // empty: no member
    QTest::addColumn<qint64>("size");   // -1: none
    QTest::addColumn<QDateTime>("modified");
    const QDateTime gnuTime(QDate(2026, 12, 16), QTime(10, 2, 42));
    QTest::newRow("gnu file") << "-rw-r--r-- root/root      1024 2026-12-16 10:02:42 dir/two  spaces\r" << "dir/two  spaces"
                              << qint64(1024) << gnuTime;
    QTest::newRow("gnu escapes") << "-rw-r--r-- u/g 1 2026-12-16 10:02:42 caf\\303\\251\\nx\\\\y" << "café\nx\\y" << qint64(1)
                                 << gnuTime;
    QTest::newRow("gnu link") << "lrwxrwxrwx u/g 0 2026-12-16 10:02:42 lnk -> target" << "lnk -> target" << qint64(0)
                              << gnuTime;
    QTest::newRow("bsd time") << "-rw-r--r--  1 user  staff  1024 Mar  5 14:07 two  spaces.txt" << "two spaces.txt"
                              << qint64(1024) << QDateTime(QDate(1900, 3, 5), QTime(14, 7));
    QTest::newRow("bsd year") << "drwxr-xr-x  0 user  staff  0 Jan 31 2021 folder/" << "folder/" << qint64(0)
                              << QDateTime(QDate(2021, 1, 31), QTime(0, 0));
    QTest::newRow("bsd link") << "lrwxr-xr-x  0 u  g  0 Mar  5 14:07 link -> target" << "link -> target" << qint64(0)
                              << QDateTime(QDate(1900, 3, 5), QTime(14, 7));
    QTest::newRow("pax folder member") << "-rw-r--r--  0 u  g  5 Mar  5 14:07 PaxHeaders.123/file" << "PaxHeaders.123/file"
                                       << qint64(5) << QDateTime(QDate(1900, 3, 5), QTime(14, 7));
    QTest::newRow("pax entry") << "-rw-r--r--  0 u  g  5 Mar  5 14:07 dir/@PaxHeader" << "" << qint64(-1) << QDateTime();
    QTest::newRow("eight fields") << "-rw-r--r--  0 u  g  5 Mar  5 14:07" << "" << qint64(-1) << QDateTime();
    QTest::newRow("message") << "tar: Removing leading '/'" << "" << qint64(-1) << QDateTime();
    QTest::newRow("empty") << "" << "" << qint64(-1) << QDateTime();
  }
  void verboseLines() {
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QDateTime, modified);
    const std::optional<ArchiveMemberPreview> member = TarListingParsers::readVerboseLine(line);
    QCOMPARE(member.has_value(), !name.isEmpty());
    if (!member) return;
    QCOMPARE(member->path, name);
    QCOMPARE(member->uncompressedSize, size < 0 ? std::nullopt : std::optional<qint64>(size));
    QCOMPARE(member->modified, std::optional<QDateTime>(modified));
  }

  void plainListing() {
    const QStringList expected{"a.txt", "dir/b c", "nl\nx"};
    QCOMPARE(TarListingParsers::readPlainListing("a.txt\r\ndir/b c\r\nnl\\nx\r\na.txt\r\ntar: odd\r\nx/@LongLink\r\n"), expected);
    QCOMPARE(TarListingParsers::readPlainListing("a.txt\ndir/b c\nnl\\nx\n"), expected);
  }

  void createListAndTest() {
    const QString tree = makeTree("make");
    for (ArchiveCompressionLevel level : {ArchiveCompressionLevel::high, ArchiveCompressionLevel::none}) {
      Tar::CreateRequest create;
      create.itemPaths = {tree + "/a", tree + "/b"};
      create.destinationPath = path("make/out-" + rawValue(level));
      create.level = level;
      QStringList listed;
      create.onOutputText = [&listed](const QString& text) { listed << text; };
      const auto made = Tar::createArchive(create);
      QVERIFY2(made.ok(), qPrintable(made.errorDescription()));
      QVERIFY(listed.join("").contains("b/two.txt"));
      const QString kind = toolOutput("/usr/bin/file", {"-b", create.destinationPath});
      QVERIFY2(kind.contains(level == ArchiveCompressionLevel::high ? "gzip compressed data, max compression" : "POSIX tar"),
               qPrintable(kind));
      QStringList names = toolOutput("/usr/bin/tar", {"-tf", create.destinationPath}).split('\n', Qt::SkipEmptyParts);
      names.sort();
      QCOMPARE(names, QStringList({"a/", "a/one.txt", "b/", "b/two.txt"}));

      const auto members = Tar::listMembers(create.destinationPath);
      QVERIFY2(members.ok(), qPrintable(members.errorDescription()));
      QCOMPARE(members.value().size(), 4);
      for (const ArchiveMemberPreview& member : members.value()) {
        QVERIFY(member.uncompressedSize.has_value());
        QVERIFY(member.modified && qAbs(member.modified->secsTo(QDateTime::currentDateTime())) < 600);
      }
      QVERIFY(Tar::testArchive(create.destinationPath).ok());
    }
  }

  void extractionKeepsFilesAndTakesNamesLiterally() {
    const QString archive = path("guard/crafted.tar");
    QDir().mkpath(path("guard"));
    QVERIFY(craftTar(archive, {"-oevil", "x[1].txt", "x1.txt", "a.txt", "b.txt", " lead.txt", "\\back.txt"}));
    const QString out = path("guard/out");
    writeFile(out + "/a.txt", "mine");
    Tar::ExtractRequest extract;
    extract.archivePath = archive;
    extract.destinationFolder = out;
    const auto kept = Tar::extract(extract);
    QVERIFY2(kept.ok(), qPrintable(kept.errorDescription()));
    QCOMPARE(readFile(out + "/a.txt"), QByteArray("mine"));
    QCOMPARE(readFile(out + "/b.txt"), QByteArray("b.txt"));

    extract.destinationFolder = path("guard/chosen");
    extract.memberPaths = QStringList{"-oevil", "x[1].txt"};
    QVERIFY(Tar::extract(extract).ok());
    QCOMPARE(folderEntries(extract.destinationFolder), QStringList({"-oevil", "x[1].txt"}));
    QVERIFY(!QFileInfo::exists(path("guard/evil")));

    // Names as listed: a leading space and a backslash are part of them.
    extract.destinationFolder = path("guard/one");
    extract.memberPaths = QStringList{" lead.txt", "\\back.txt"};
    QVERIFY(Tar::extract(extract).ok());
    QCOMPARE(folderEntries(extract.destinationFolder), QStringList({" lead.txt", "\\back.txt"}));

    extract.destinationFolder = out;
    extract.memberPaths.reset();
    extract.replaceExistingFiles = true;
    QVERIFY(Tar::extract(extract).ok());
    QCOMPARE(readFile(out + "/a.txt"), QByteArray("a.txt"));
  }

  void damagedArchivesAndMissingTool() {
    // A tar that records each run, so the test sees that the plain listing was tried.
    const QString tool = path("bad/tar");
    writeExecutable(tool, "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(path("bad/runs")) + "'\nexec /usr/bin/tar \"$@\"\n");
    ArchiverToolTable tools;
    tools.tar = tool;
    const QString damaged = path("bad/damaged.tar");
    writeFile(damaged, QByteArray(700, 'x'));
    const auto listed = Tar::listMembers(damaged, tools);
    QVERIFY(listed.error());
    QCOMPARE(listed.error()->kind, TarKind::listFailed);
    QVERIFY2(listed.errorDescription().contains("tar:"), qPrintable(listed.errorDescription()));
    QCOMPARE(QString::fromUtf8(readFile(path("bad/runs"))), QString("-tvf\n-tf\n"));
    QCOMPARE(Tar::testArchive(damaged, tools).error()->kind(), ArchiverEngineError::Kind::operationFailed);

    Tar::ExtractRequest extract;
    extract.archivePath = damaged;
    extract.destinationFolder = path("bad/out");
    const auto failed = Tar::extract(extract, tools);
    QVERIFY(failed.error());
    QCOMPARE(failed.error()->kind, TarKind::extractFailed);
    QVERIFY2(!QFileInfo::exists(extract.destinationFolder), "a failed run removes the folder it made");

    QCOMPARE(TarArchiveExtractorError({TarKind::listFailed, 1, {}}).errorDescription(),
             QString("Could not read archive contents (exit code 1)."));
    tools.tar = path("no-such-tool/tar");
    QCOMPARE(Tar::listMembers(damaged, tools).errorDescription(), QString("The tar tool was not found at /usr/bin/tar."));
    Tar::CreateRequest create;
    create.itemPaths = {damaged};
    create.destinationPath = path("bad/new.tar");
    QCOMPARE(*Tar::createArchive(create, tools).error(), ArchiverEngineError::binaryMissing("tar"));
    create.itemPaths.clear();
    QCOMPARE(*Tar::createArchive(create).error(), ArchiverEngineError::emptyItems());
  }

  // What the window shows is read once: a listing that ran to the end is never run again, also
  // when the archive's end is damaged (a second read finds no more).
  void theFirstMembersAreReadOnce_data() {
    QTest::addColumn<QByteArray>("cut");  // how much of a whole tar.gz of 300 entries is kept
    QTest::addColumn<bool>("listed");
    QTest::newRow("whole") << QByteArray() << true;
    QTest::newRow("cut short") << QByteArray("1500") << true;
    QTest::newRow("not an archive") << QByteArray("x") << false;
  }
  void theFirstMembersAreReadOnce() {
    QFETCH(QByteArray, cut);
    QFETCH(bool, listed);
    const QString folder = path(QString("once/%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    QDir().mkpath(folder + "/src");
    const QString tool = folder + "/tar";
    writeExecutable(tool, "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(folder + "/runs") + "'\nexec /usr/bin/tar \"$@\"\n");
    ArchiverToolTable tools;
    tools.tar = tool;
    for (int i = 0; i < 300; ++i) writeFile(folder + QString("/src/f%1.txt").arg(i, 3, 10, QChar('0')), noiseBytes(64));
    const QString archive = folder + "/a.tar.gz";
    QVERIFY(runCapturedTool("/usr/bin/tar", {"-czf", archive, "-C", folder + "/src", "."}).succeeded());
    if (cut == "x") writeFile(archive, QByteArray(700, 'x'));
    else if (!cut.isEmpty()) QVERIFY(QFile::resize(archive, cut.toLongLong()));
    const auto first = Tar::listFirstMembers(archive, 500, tools);
    QCOMPARE(QString::fromUtf8(readFile(folder + "/runs")), QString("-tvf\n"));
    QCOMPARE(first.ok(), listed);
    if (!listed) {
      QCOMPARE(first.error()->kind, TarKind::listFailed);
      return;
    }
    QVERIFY(first.value().complete);
    QVERIFY(first.value().members.size() > 10);
    QCOMPARE(first.value().members.size() == 301, cut.isEmpty());
  }

  void cancelledOrFailedCreationLeavesOnlyWhatWasThere() {
    const QByteArray noise = noiseBytes(16 * 1024 * 1024);
    for (int i = 0; i < 4; ++i) writeFile(path(QString("cancel/in/n%1.bin").arg(i)), noise);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    Tar::CreateRequest create;
    create.itemPaths = {path("cancel/in")};
    create.destinationPath = path("cancel/out.tar.gz");
    create.level = ArchiveCompressionLevel::high;
    create.isCancelled = [flag] { return flag->load(); };
    create.onOutputText = [flag](const QString&) { flag->store(true); };
    const auto result = Tar::createArchive(create);
    QVERIFY(result.error());
    QCOMPARE(result.error()->kind(), ArchiverEngineError::Kind::cancelled);
    QVERIFY(!QFileInfo::exists(create.destinationPath));

    // tar fails on a missing item; an archive that was there before stays.
    writeFile(path("cancel/old.tar"), "old bytes");
    create.isCancelled = {};
    create.onOutputText = {};
    create.itemPaths = {path("cancel/missing")};
    create.destinationPath = path("cancel/new.tar");
    QCOMPARE(Tar::createArchive(create).error()->kind(), ArchiverEngineError::Kind::operationFailed);
    QVERIFY(!QFileInfo::exists(create.destinationPath));
  }
};

QUILLORA_TEST_MAIN(TarArchiveExtractorTest)
#include "test_tar_archive_extractor.moc"
