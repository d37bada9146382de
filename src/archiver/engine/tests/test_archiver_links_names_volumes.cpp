// Archives whose contents are out of the ordinary: symbolic links of every kind, names that begin
// with a space or a backslash, numbered volumes, and passwords the tools treat differently.
#include "platform/testing/test_registry.h"

#include "archiver/engine/archiver_coordinator.h"
#include "archiver_coordinator_fixtures.h"
#include "platform/testing/test_build_paths.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace ArchiverCoordinatorFixtures;
using namespace ArchiverRunnerFixtures;

namespace {

// Every entry of a tree without following a link: a link as its target exactly as stored.
QMap<QString, QByteArray> rawTree(const QString& folder) {
  QMap<QString, QByteArray> entries;
  QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString entry = walk.next();
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(entry).constData(), target, sizeof target);
    const QString relative = QDir(folder).relativeFilePath(entry);
    if (length >= 0) entries.insert(relative, "-> " + QByteArray(target, length));
    else if (QFileInfo(entry).isDir()) entries.insert(relative + "/", {});
    else entries.insert(relative, readFile(entry));
  }
  return entries;
}

}  // namespace

class ArchiverLinksNamesVolumesTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  std::unique_ptr<ArchiverCoordinator> makeCoordinator(SevenZipLocator& locator, ArchiverToolTable tools = {}) {
    ArchiverCoordinator::Collaborators collaborators;
    collaborators.locator = &locator;
    collaborators.tools = tools;
    return std::make_unique<ArchiverCoordinator>(collaborators);
  }
  static Finished<QString> create(ArchiverCoordinator& coordinator, const ArchiverCreateJob& job) {
    return runToEnd<QString>([&](auto onProgress, auto completion) { coordinator.createArchive(job, onProgress, completion); });
  }
  static Finished<ArchiverCoordinator::Done> extract(ArchiverCoordinator& coordinator, const ArchiverExtractJob& job,
                                                    int timeoutMs = 60000) {
    return runToEnd<ArchiverCoordinator::Done>(
        [&](auto onProgress, auto completion) { coordinator.extractArchive(job, onProgress, completion); }, timeoutMs);
  }

  // A tree with a link to a file beside it, one up a folder, a dangling one, a loop, a link back
  // up to its own parent (followed, it would be walked again and again), a link to a folder and a
  // link to a file outside the tree: twelve entries with the tree itself.
  QString makeLinkTree(const QString& root) const {
    writeFile(root + "/outside.txt", "OUTSIDE-SECRET-TEXT");
    writeFile(root + "/tree/a.txt", "a");
    writeFile(root + "/tree/sub/b.txt", "b");
    QFile::link("a.txt", root + "/tree/beside");
    QFile::link("../a.txt", root + "/tree/sub/up");
    QFile::link("nowhere", root + "/tree/dangling");
    QFile::link("loop2", root + "/tree/loop1");
    QFile::link("loop1", root + "/tree/loop2");
    QFile::link("sub", root + "/tree/folder");
    QFile::link("..", root + "/tree/sub/parent");
    QFile::link(root + "/outside.txt", root + "/tree/outside");
    return root + "/tree";
  }

 private slots:
  void linksAreStoredAsLinksAndComeBackAsArchived_data() {
    QTest::addColumn<ArchiveFormat>("format");
    QTest::addColumn<bool>("sevenZip");
    QTest::addColumn<bool>("storeLinks");
    QTest::addColumn<QString>("name");
    QTest::newRow("zip, 7-Zip") << ArchiveFormat::zip << true << false << "t.zip";
    QTest::newRow("zip, 7-Zip, links as links") << ArchiveFormat::zip << true << true << "t.zip";
    QTest::newRow("7z") << ArchiveFormat::sevenZip << true << false << "t.7z";
    QTest::newRow("zip, Info-ZIP") << ArchiveFormat::zip << false << false << "t.zip";
    QTest::newRow("zip, Info-ZIP, links as links") << ArchiveFormat::zip << false << true << "t.zip";
    QTest::newRow("tar.gz") << ArchiveFormat::tar << true << false << "t.tar.gz";
  }
  void linksAreStoredAsLinksAndComeBackAsArchived() {
    QFETCH(ArchiveFormat, format);
    QFETCH(bool, sevenZip);
    QFETCH(bool, storeLinks);
    QFETCH(QString, name);
    const QString root = path(QString("links/%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    const QString tree = makeLinkTree(root);
    auto locator = makeLocator(root + "/home", sevenZip);
    auto coordinator = makeCoordinator(*locator);

    ArchiverCreateJob job;
    job.itemURLs = {tree};
    job.destinationURL = root + "/" + name;
    job.format = format;
    job.storeSymlinksAsLinks = storeLinks;
    job.compressionLevel = ArchiveCompressionLevel::none;  // stored: packed text would show as it is
    const auto created = create(*coordinator, job);
    QVERIFY2(created.outcome && created.outcome->ok(), qPrintable(created.outcome->errorDescription()));
    // Nothing outside the tree was packed through a link.
    const QByteArray archive = readFile(job.destinationURL);
    QVERIFY(!archive.isEmpty());
    QVERIFY(archive.contains("/outside.txt"));  // the outside link's target, stored as the link
    QVERIFY(!archive.contains("OUTSIDE-SECRET-TEXT"));
    if (format == ArchiveFormat::zip) {
      const QString zipinfo = toolOutput("/usr/bin/zipinfo", {job.destinationURL});
      for (const char* link : {"tree/dangling", "tree/loop1", "tree/outside", "tree/sub/up", "tree/sub/parent"})
        QVERIFY2(QRegularExpression(QString("^l\\S+ .* %1$").arg(link), QRegularExpression::MultilineOption).match(zipinfo).hasMatch(),
                 qPrintable(zipinfo));
      QVERIFY2(zipinfo.contains("number of entries: 12"), qPrintable(zipinfo));
      // What unzip hands out for the outside link is where it points, never that file's text.
      QCOMPARE(toolOutput("/usr/bin/unzip", {"-p", job.destinationURL, "tree/outside"}), root + "/outside.txt");
    }

    // Back through the same tools: every link points where it pointed, nothing into a working
    // folder that no longer exists.
    ArchiverExtractJob back;
    back.archiveURL = job.destinationURL;
    back.destinationDirectory = root + "/out";
    const auto extracted = extract(*coordinator, back);
    QVERIFY2(extracted.outcome && extracted.outcome->ok(), qPrintable(extracted.outcome->errorDescription()));
    QCOMPARE(rawTree(root + "/out/tree"), rawTree(tree));
    QCOMPARE(rawTree(root + "/out/tree").value("outside"), "-> " + QFile::encodeName(root + "/outside.txt"));
  }

  void anEntryWrittenThroughALinkIsLeftOutByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sevenZip");
    QTest::newRow("zip, 7-Zip") << "e.zip" << true;
    QTest::newRow("zip, unzip") << "e.zip" << false;
    QTest::newRow("tar.gz, 7-Zip found") << "e.tar.gz" << true;
    QTest::newRow("tar.gz") << "e.tar.gz" << false;
  }
  void anEntryWrittenThroughALinkIsLeftOutByName() {
    QFETCH(QString, name);
    QFETCH(bool, sevenZip);
    QVERIFY2(QFileInfo::exists("/usr/bin/bsdtar"), "bsdtar (libarchive-tools) is needed to compare with");
    const QString root = path(QString("through/%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    QDir().mkpath(root + "/outside");
    // A link out of the destination, then an entry below it; the same through a relative link.
    QVERIFY(writeEntriesArchive(root + "/" + name,
                                "[('safe.txt', b'safe'), ('evil', 'OUT'), ('evil/pwn.txt', b'pwned'),"
                                " ('up', '../..'), ('up/escaped.txt', b'escaped'), ('sub/after.txt', b'after')]",
                                root + "/outside"));
    QDir().mkpath(root + "/peer");
    runCapturedTool("/usr/bin/bsdtar", {"-xf", root + "/" + name, "-C", root + "/peer"});
    QVERIFY(folderEntries(root + "/outside").isEmpty());

    auto locator = makeLocator(root + "/home", sevenZip);
    auto coordinator = makeCoordinator(*locator);
    ArchiverExtractJob job;
    job.archiveURL = root + "/" + name;
    job.destinationDirectory = root + "/box/out";
    const auto done = extract(*coordinator, job);
    QVERIFY(done.outcome);
    QVERIFY2(done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    const QString summary = done.outcome->value().warningMessage;
    qInfo().noquote() << summary;
    QVERIFY2(summary.contains("“evil/pwn.txt” tries to write outside the destination folder."), qPrintable(summary));
    QVERIFY2(summary.contains("“up/escaped.txt” tries to write outside the destination folder."), qPrintable(summary));
    QVERIFY2(!summary.contains("damaged"), qPrintable(summary));
    // What the peer extracts, we extract, byte for byte (links as links); nothing escaped.
    QMap<QString, QByteArray> peer = rawTree(root + "/peer");
    QCOMPARE(rawTree(root + "/box/out"), peer);
    QVERIFY(peer.contains("safe.txt") && peer.contains("sub/after.txt"));
    QVERIFY(folderEntries(root + "/outside").isEmpty());
    QCOMPARE(folderEntries(root + "/box"), QStringList({"out"}) + QStringList(folderEntries(root + "/box/out")).replaceInStrings(QRegularExpression("^"), "out/"));
  }

  // Entries tar refuses or drops on its own: each is named in the summary and everything else is
  // extracted, as GNU tar and bsdtar extract it. "OUT" stands for a folder beside the destination.
  void aHostileTarIsRefusedEntryByEntry_data() {
    QTest::addColumn<QString>("entries");  // Python: (name, bytes) | (name, ('sym'|'hard', target))
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("extracted");
    QTest::addColumn<QString>("reason");
    const QString out = "tries to write outside the destination folder.";
    QTest::newRow("hard link to an absolute path")
        << "[('safe.txt', b'safe'), ('hl', ('hard', '/etc/passwd'))]" << QStringList{"hl"} << QStringList{"safe.txt"} << out;
    QTest::newRow("hard link upwards")
        << "[('safe.txt', b'safe'), ('hl', ('hard', '../../etc/passwd'))]" << QStringList{"hl"} << QStringList{"safe.txt"} << out;
    // GNU tar and bsdtar extract the rest and name the link.
    QTest::newRow("hard link to a name the archive lacks")
        << "[('safe.txt', b'safe'), ('hl', ('hard', 'nothere')), ('z.txt', b'z')]" << QStringList{"hl"}
        << QStringList{"safe.txt", "z.txt"} << "is a special entry (a device, a pipe or a link without a target), which is not extracted.";
    QTest::newRow("hard link inside") << "[('safe.txt', b'safe'), ('hl', ('hard', 'safe.txt'))]" << QStringList{}
                                      << QStringList{"hl", "safe.txt"} << out;
    QTest::newRow("all at once")
        << "[('safe.txt', b'safe'), ('a', ('sym', 'b')), ('b', ('sym', 'OUT')), ('a/pwn.txt', b'pwned'),"
           " ('../dotdot.txt', b'dd'), ('OUT/abs.txt', b'abs'), ('hl', ('hard', '/etc/passwd')), ('ok/after.txt', b'after')]"
        << QStringList{"a/pwn.txt", "../dotdot.txt", "hl"} << QStringList{"a", "b", "ok/", "ok/after.txt", "safe.txt"} << out;
    // tar never writes through the link: the last file replaces it, as the peers give it.
    QTest::newRow("a file over a link of its name")
        << "[('f', b'first'), ('f', ('sym', 'OUT/victim')), ('f', b'through-the-link')]" << QStringList{}
        << QStringList{"f"} << out;
  }
  void aHostileTarIsRefusedEntryByEntry() {
    QFETCH(QString, entries);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, extracted);
    QFETCH(QString, reason);
    const QString root = path(QString("hostile/%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    QDir().mkpath(root + "/outside");
    QVERIFY(runPython("import io, sys, tarfile\n"
                      "path, outside = sys.argv[1], sys.argv[2]\n"
                      "with tarfile.open(path, 'w:gz') as t:\n"
                      "    for n, d in eval(sys.argv[3].replace('OUT', outside)):\n"
                      "        info = tarfile.TarInfo(n); info.mtime = 1700000000\n"
                      "        if isinstance(d, tuple):\n"
                      "            info.type = tarfile.SYMTYPE if d[0] == 'sym' else tarfile.LNKTYPE; info.linkname = d[1]; t.addfile(info)\n"
                      "        else: info.size = len(d); t.addfile(info, io.BytesIO(d))\n",
                      {root + "/h.tar.gz", root + "/outside", entries}));
    auto locator = makeLocator(root + "/home", false);
    auto coordinator = makeCoordinator(*locator);
    ArchiverExtractJob job;
    job.archiveURL = root + "/h.tar.gz";
    job.destinationDirectory = root + "/box/out";
    const auto done = extract(*coordinator, job);
    QVERIFY(done.outcome);
    QVERIFY2(done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    const QString summary = done.outcome->value().warningMessage;
    qInfo().noquote() << summary;
    for (const QString& name : refused)
      QVERIFY2(summary.contains(QString("“%1” %2").arg(name, reason)), qPrintable(summary));
    if (refused.isEmpty()) QVERIFY2(summary.isEmpty(), qPrintable(summary));
    else QVERIFY2(summary.startsWith(refused.size() == 1 ? QString("One item was left out")
                                                        : QString("%1 items were left out").arg(refused.size())),
                  qPrintable(summary));
    // What was safe is there (an absolute name lands inside, its leading "/" taken off); nothing
    // reached the folder outside, and the links are what the archive says.
    QMap<QString, QByteArray> tree = rawTree(root + "/box/out");
    for (const QString& name : extracted) QVERIFY2(tree.contains(name), qPrintable(QStringList(tree.keys()).join(' ')));
    if (entries.contains("OUT/abs.txt"))
      QCOMPARE(tree.value(QString(root + "/outside/abs.txt").mid(1)), QByteArray("abs"));
    QVERIFY(folderEntries(root + "/outside").isEmpty());
    if (tree.contains("hl")) QCOMPARE(tree.value("hl"), QByteArray("safe"));
  }

  // Through archiver-cli, as a user's run goes, with each build of 7-Zip this machine has and
  // without 7-Zip: a name the archive holds more than once gives its newest copy, an entry refused
  // does not fail the rest, a link superseded by a file of its name is no link, and a name that
  // changes kind costs only the entry that cannot be placed; what the peer (bsdtar) extracts, we
  // extract.
  void repeatedNamesGiveTheNewestCopy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("sevenZip");  // the 7-Zip executable; empty: none
    QTest::addColumn<QString>("warning");  // what the summary says, when anything
    QTest::addColumn<QString>("existing");  // a file the destination holds before, kept (bsdtar -k)
    const QString appended = "[('f.txt', b'old'), ('g.txt', b'g'), ('f.txt', b'new')]";
    const QString coAE = "[('a.txt', b'old'), ('evil', 'OUT'), ('evil/pwn.txt', b'pwned'), ('a.txt', b'new'), ('e.txt', b'e')]";
    const QString refused = "“evil/pwn.txt” tries to write outside the destination folder.";
    const QString overFolder = "“%1” would take the place of the folder of that name, which holds other items.";
    const QStringList tools = sevenZipBuilds() << QString();
    for (const QString& sevenZip : tools) {
      const QString tool = sevenZip.isEmpty() ? ", --no-7zip" : ", " + QFileInfo(sevenZip).fileName();
      QTest::newRow(qPrintable("dup.tar" + tool)) << "dup.tar" << appended << sevenZip << "" << "";
      QTest::newRow(qPrintable("dup.zip" + tool)) << "dup.zip" << appended << sevenZip << "" << "";
      QTest::newRow(qPrintable("coAE.tar.gz" + tool)) << "coAE.tar.gz" << coAE << sevenZip << refused << "";
      for (const QString kind : {"zip", "tar.gz"}) {
        // tar makes a link last from a placeholder it knows by its inode number: where the file
        // system hands that number on to the later file (ext4), the old link came back over it;
        // p7zip's 7z failed the whole archive over the placeholder it made itself.
        QTest::newRow(qPrintable("linkfile." + kind + tool))
            << "linkfile." + kind << "[('f', 'OUT/victim'), ('f', b'file over its link'), ('safe.txt', b'safe')]" << sevenZip
            << "" << "";
        // Written through the link while it was one, before a file of its name replaced it.
        QTest::newRow(qPrintable("linkthrough." + kind + tool))
            << "linkthrough." + kind << "[('l', 'OUT'), ('l/x', b'pwned'), ('l', b'newest'), ('ok', b'ok')]" << sevenZip
            << "“l/x” tries to write outside the destination folder." << "";
        // A folder of the link's name replaces it, and what goes into the folder goes through nothing.
        QTest::newRow(qPrintable("linkfolder." + kind + tool))
            << "linkfolder." + kind << "[('l', 'OUT'), ('l', None), ('l/x', b'inside'), ('ok', b'ok')]" << sevenZip << ""
            << "";
        // The newest entry of each name is what stands, a link or a file (one after a file, one
        // between two links).
        QTest::newRow(qPrintable("linklatest." + kind + tool))
            << "linklatest." + kind
            << "[('f', b'first'), ('f', 'OUT/victim'), ('f', b'newest'), ('g', b'g'), ('g', 'OUT/other'), ('h', 'OUT/one'),"
               " ('h', b'between'), ('h', 'OUT/two')]"
            << sevenZip << "" << "";
        // A name that changes kind: a file over a folder that holds something stays out, named; a
        // folder takes the place of a file or a link; a link that of an empty folder.
        QTest::newRow(qPrintable("dirthenfile." + kind + tool))
            << "dirthenfile." + kind << "[('d/', None), ('d/x', b'x'), ('d', b'file d'), ('ok', b'ok')]" << sevenZip
            << overFolder.arg("d") << "";
        QTest::newRow(qPrintable("filethendir." + kind + tool))
            << "filethendir." + kind << "[('d', b'file d'), ('d/', None), ('d/x', b'x'), ('ok', b'ok')]" << sevenZip << ""
            << "";
        QTest::newRow(qPrintable("linkdirlink." + kind + tool))
            << "linkdirlink." + kind << "[('l', 'OUT/one'), ('l/', None), ('l', 'OUT/two'), ('ok', b'ok')]" << sevenZip << ""
            << "";
        QTest::newRow(qPrintable("linkdirfilledlink." + kind + tool))
            << "linkdirfilledlink." + kind << "[('l', 'OUT/one'), ('l/', None), ('l/x', b'x'), ('l', 'OUT/two'), ('ok', b'ok')]"
            << sevenZip << overFolder.arg("l") << "";
        QTest::newRow(qPrintable("intoafile." + kind + tool))
            << "intoafile." + kind << "[('d', b'file d'), ('d/x', b'x'), ('d/y/z', b'z'), ('ok', b'ok')]" << sevenZip
            << "2 items were left out, everything else was extracted. “d/x” would go inside “d”, which the archive makes a "
               "file. “d/y/z” would go inside “d”, which the archive makes a file."
            << "";
      }
      // A name that holds tar's own arrow.
      QTest::newRow(qPrintable("arrowname.tar.gz" + tool))
          << "arrowname.tar.gz" << "[('a -> b', 'OUT/v'), ('a -> b', b'newest'), ('ok', b'ok')]" << sevenZip << "" << "";
      // Both entries of "d/l" are under the link "d": one item left out, named once.
      QTest::newRow(qPrintable("twicethrough.tar.gz" + tool))
          << "twicethrough.tar.gz" << "[('d', 'OUT'), ('d/l', 'OUT/x'), ('d/l', b'pwned'), ('ok', b'ok')]" << sevenZip
          << "One item was left out, everything else was extracted. “d/l” tries to write outside the destination folder."
          << "";
      // Kept: the destination's own a.txt (named), whichever copy of the archive's came last;
      // the refused entry costs only itself.
      for (const char* kind : {"coAE.tar.gz", "coAE.zip"})
        QTest::newRow(qPrintable(QString(kind) + tool + ", a.txt kept"))
            << kind << coAE << sevenZip
            << refused + " One item was already in the destination and was kept as it was; the archive's copy was not "
                         "placed: “a.txt”."
            << "a.txt";
    }
  }
  void repeatedNamesGiveTheNewestCopy() {
    QFETCH(QString, name);
    QFETCH(QString, entries);
    QFETCH(QString, sevenZip);
    QFETCH(QString, warning);
    QFETCH(QString, existing);
    const QString root = path(QString("repeated/%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    QDir().mkpath(root + "/outside");
    QVERIFY(writeEntriesArchive(root + "/" + name, entries, root + "/outside"));
    QDir().mkpath(root + "/peer");
    QStringList peer{"-xf", root + "/" + name, "-C", root + "/peer"};
    if (!existing.isEmpty()) {
      writeFile(root + "/peer/" + existing, "mine");
      writeFile(root + "/out/" + existing, "mine");
      peer.prepend("-k");
    }
    runCapturedTool("/usr/bin/bsdtar", peer);

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root + "/home");
    environment.insert("XDG_DATA_HOME", root + "/home/.local/share");
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{"extract", root + "/" + name, "--dest", root + "/out"};
    arguments << (sevenZip.isEmpty() ? QStringList{"--no-7zip"} : QStringList{"--7zip", sevenZip});
    run.start(testBuildPath(ARCHIVER_CLI_PATH), arguments);
    QVERIFY(run.waitForFinished(60000));
    const QString output = QString::fromUtf8(run.readAll());
    QVERIFY2(run.exitCode() == 0 && output.contains("result: "), qPrintable(output));
    if (warning.isEmpty()) QVERIFY2(!output.contains("warning: "), qPrintable(output));
    else QVERIFY2(output.contains(warning), qPrintable(output));
    QVERIFY2(!output.contains("disk is full") && !output.contains("damaged"), qPrintable(output));
    QCOMPARE(rawTree(root + "/out"), rawTree(root + "/peer"));
    QVERIFY(folderEntries(root + "/outside").isEmpty());
  }

  // 7-Zip puts "sub/../../up2.txt" inside as "sub/up2.txt" without a word; unzip warns, and the
  // same warning is given whichever tool ran. unzip also writes a name without its control
  // characters (7-Zip and bsdtar keep them): the entry is there all the same, under the name the
  // summary gives.
  void aNameThatClimbsOutIsWarnedAboutWhateverTheTool_data() {
    QTest::addColumn<QString>("sevenZip");
    for (const QString& build : sevenZipBuilds()) QTest::newRow(qPrintable(QFileInfo(build).fileName())) << build;
    QTest::newRow("unzip") << QString();
  }
  void aNameThatClimbsOutIsWarnedAboutWhateverTheTool() {
    QFETCH(QString, sevenZip);
    const QString root = path(QString("climb/%1").arg(QTest::currentDataTag()));
    QDir().mkpath(root);
    QVERIFY(runPython("import sys, zipfile\n"
                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                      "    z.writestr('sub/../../up2.txt', 'up'); z.writestr('ctl\\x01name.txt', 'c'); z.writestr('ok.txt', 'ok')\n",
                      {root + "/up.zip"}));
    auto locator = makeLocator(root + "/home", sevenZip);
    auto coordinator = makeCoordinator(*locator);
    ArchiverExtractJob job;
    job.archiveURL = root + "/up.zip";
    job.destinationDirectory = root + "/box/out";
    const auto done = extract(*coordinator, job);
    QVERIFY2(done.outcome && done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    const QString climbed = "Some entries had names that lead outside the destination folder; they were extracted inside it instead.";
    if (sevenZip.isEmpty()) {
      QCOMPARE(done.outcome->value().warningMessage, climbed + " Control characters were left out of some names (unzip does "
                                                               "not write them): “ctl^Aname.txt” was extracted as “ctlname.txt”.");
      QCOMPARE(readFile(root + "/box/out/ctlname.txt"), QByteArray("c"));
    } else {
      QCOMPARE(done.outcome->value().warningMessage, climbed);
      QCOMPARE(readFile(root + "/box/out/ctl\x01name.txt"), QByteArray("c"));
    }
    QCOMPARE(readFile(root + "/box/out/sub/up2.txt"), QByteArray("up"));
    QCOMPARE(readFile(root + "/box/out/ok.txt"), QByteArray("ok"));
    QCOMPARE(folderEntries(root + "/box"), QStringList({"out"}) + QStringList(folderEntries(root + "/box/out")).replaceInStrings(QRegularExpression("^"), "out/"));
  }

  // Thousands of links, and thousands of names that change kind: every link is made and every
  // clash costs only its entry, with each build (the names 7-Zip must leave alone go to it in a list
  // file where its command line would not hold them).
  void thousandsOfLinksAndClashesAreAllPlaced_data() {
    QTest::addColumn<QString>("sevenZip");
    for (const QString& build : sevenZipBuilds()) QTest::newRow(qPrintable(QFileInfo(build).fileName())) << build;
  }
  void thousandsOfLinksAndClashesAreAllPlaced() {
    QFETCH(QString, sevenZip);
    const QString root = path(QString("many/%1").arg(QTest::currentDataTag()));
    QDir().mkpath(root);
    QVERIFY(runPython("import stat, sys, zipfile\n"
                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                      "    z.writestr('target.txt', 't')\n"
                      "    for i in range(4000):\n"
                      "        info = zipfile.ZipInfo('links/a-rather-long-link-name-%05d' % i); info.create_system = 3\n"
                      "        info.external_attr = (stat.S_IFLNK | 0o777) << 16; z.writestr(info, '../target.txt')\n"
                      "    for i in range(3000):\n"
                      "        name = 'clashes/a-folder-and-then-a-file-of-its-name-%05d' % i\n"
                      "        z.writestr(name + '/', b''); z.writestr(name + '/x', b'x'); z.writestr(name, b'file')\n",
                      {root + "/many.zip"}));
    auto locator = makeLocator(root + "/home", sevenZip);
    auto coordinator = makeCoordinator(*locator);
    ArchiverExtractJob job;
    job.archiveURL = root + "/many.zip";
    job.destinationDirectory = root + "/out";
    const auto done = extract(*coordinator, job, 300000);
    QVERIFY2(done.outcome && done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    QVERIFY2(done.outcome->value().warningMessage.startsWith("3000 items were left out, everything else was extracted. "
                                                             "“clashes/a-folder-and-then-a-file-of-its-name-00000” would take "
                                                             "the place of the folder of that name"),
             qPrintable(done.outcome->value().warningMessage.left(300)));
    const QStringList links = QDir(root + "/out/links").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(links.size(), 4000);
    for (const QString& link : {links.first(), links.last()})
      QCOMPARE(QFile::symLinkTarget(root + "/out/links/" + link), root + "/out/target.txt");
    QCOMPARE(QDir(root + "/out/clashes").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3000);
    QCOMPARE(readFile(root + "/out/clashes/a-folder-and-then-a-file-of-its-name-02999/x"), QByteArray("x"));
  }

  void aVolumeSetIsExtractedFromItsFirstVolume() {
    const QString root = path("volumes");
    writeFile(root + "/src/d/noise.bin", noiseBytes(12 * 1024 * 1024));
    writeFile(root + "/src/d/small.txt", "small");
    QDir().mkpath(root + "/set");
    const QString cli = testBuildPath(ARCHIVER_CLI_PATH);
    QProcess made;
    made.start(cli, {"create", "--format", "7z", "--level", "none", "--volume", "5m", "--dest", root + "/set/v.7z",
                     "--items", root + "/src/d"});
    QVERIFY(made.waitForFinished(120000));
    QVERIFY2(made.exitCode() == 0, made.readAll().constData());
    const QStringList volumes = QDir(root + "/set").entryList(QDir::Files);
    QCOMPARE(volumes, QStringList({"v.7z.001", "v.7z.002", "v.7z.003"}));

    QProcess opened;
    opened.start(cli, {"extract", root + "/set/v.7z.001", "--dest", root + "/out"});
    QVERIFY(opened.waitForFinished(120000));
    QVERIFY2(opened.exitCode() == 0, opened.readAll().constData());
    QCOMPARE(treeContents(root + "/out/d"), treeContents(root + "/src/d"));
    // Read from the set itself: no joined copy beside it or in the destination.
    QCOMPARE(QDir(root + "/set").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), volumes);
    QCOMPARE(QDir(root + "/out").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"d"}));
  }

  void membersAreChosenByTheirExactNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sevenZip");
    QTest::newRow("zip, 7-Zip") << "n.zip" << true;
    QTest::newRow("zip, unzip") << "n.zip" << false;
    QTest::newRow("7z") << "n.7z" << true;
    QTest::newRow("tar.gz") << "n.tar.gz" << false;
  }
  void membersAreChosenByTheirExactNames() {
    QFETCH(QString, name);
    QFETCH(bool, sevenZip);
    const QString root = path(QString("names/%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    const QStringList names{" lead.txt", "\\back.txt", "mid\\dle.txt", "plain.txt"};
    for (const QString& file : names) writeFile(root + "/src/" + file, file.toUtf8());
    const QString archive = root + "/" + name;
    if (name.endsWith(".tar.gz")) {
      QVERIFY(runCapturedTool("/usr/bin/tar", QStringList{"--no-unquote", "-czf", archive, "-C", root + "/src", "--"} + names).succeeded());
    } else {
      QStringList arguments{"a", "-bd", "-spd", name.endsWith(".zip") ? "-tzip" : "-t7z", archive, "--"};
      for (const QString& file : names) arguments << root + "/src/" + file;
      QVERIFY(runCapturedTool("/usr/bin/7zz", arguments).succeeded());
    }
    auto locator = makeLocator(root + "/home", sevenZip);
    auto coordinator = makeCoordinator(*locator);

    // The names as the listing gives them are the names extraction takes.
    const auto listed = runToEnd<ArchiverArchiveInfo>([&](auto, auto done) { coordinator->inspectArchive(archive, {}, done); });
    QVERIFY(listed.outcome && listed.outcome->ok());
    QStringList shown;
    for (const ArchiveMemberPreview& member : listed.outcome->value().members) shown << member.path;
    shown.sort();
    QCOMPARE(shown, QStringList({" lead.txt", "\\back.txt", "mid\\dle.txt", "plain.txt"}));
    QCOMPARE(listed.outcome->value().memberCount, std::optional<int>(4));

    ArchiverExtractJob job;
    job.archiveURL = archive;
    job.destinationDirectory = root + "/out";
    job.memberPaths = QStringList{" lead.txt", "\\back.txt"};
    const auto chosen = extract(*coordinator, job);
    QVERIFY2(chosen.outcome && chosen.outcome->ok(), qPrintable(chosen.outcome->errorDescription()));
    QCOMPARE(folderEntries(root + "/out"), QStringList({" lead.txt", "\\back.txt"}));
    QCOMPARE(readFile(root + "/out/ lead.txt"), QByteArray(" lead.txt"));

    // A name the archive does not hold is a failure, never "Extraction complete" with nothing.
    job.destinationDirectory = root + "/none";
    job.memberPaths = QStringList{"lead.txt"};
    const auto missing = extract(*coordinator, job);
    QVERIFY(missing.outcome && !missing.outcome->ok());
    QVERIFY(std::none_of(missing.reports.begin(), missing.reports.end(),
                         [](const ArchiverProgress& report) { return report.statusMessage == "Extraction complete"; }));
    QVERIFY(!QFileInfo::exists(root + "/none"));
  }

  void zipPasswordsAreCheckedFirstAndNeverShownInTheProcessList() {
    const QString root = path("passwords");
    writeFile(root + "/t/a.txt", "secret contents");
    const QString recorder = root + "/tools/zip";
    // Records its own command line, as anyone listing processes would see it.
    writeExecutable(recorder, "#!/bin/sh\ntr '\\0' ' ' < /proc/$$/cmdline >> '" + QFile::encodeName(root + "/seen") +
                                  "'\nexec /usr/bin/zip \"$@\"\n");

    // 7-Zip cannot encrypt a ZIP under a password beyond ASCII: said before anything is written.
    auto withSevenZip = makeLocator(root + "/home", true);
    auto coordinator = makeCoordinator(*withSevenZip);
    ArchiverCreateJob job;
    job.itemURLs = {root + "/t"};
    job.destinationURL = root + "/out/a.zip";
    QDir().mkpath(root + "/out");
    job.format = ArchiveFormat::zip;
    job.password = QStringLiteral("pässwörd");
    const auto refused = create(*coordinator, job);
    QVERIFY(refused.outcome && !refused.outcome->ok());
    QVERIFY(refused.outcome->errorDescription().contains("This password cannot encrypt a ZIP archive"));
    QVERIFY(QDir(root + "/out").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    job.format = ArchiveFormat::sevenZip;  // 7Z takes it
    job.destinationURL = root + "/out/a.7z";
    const auto sevenZ = create(*coordinator, job);
    QVERIFY2(sevenZ.outcome && sevenZ.outcome->ok(), qPrintable(sevenZ.outcome->errorDescription()));

    // Info-ZIP: the password is typed at its own terminal, never an argument.
    auto without = makeLocator(root + "/home", false);
    ArchiverToolTable tools;
    tools.zip = recorder;
    auto plain = makeCoordinator(*without, tools);
    job.format = ArchiveFormat::zip;
    job.zipEncryptionMethod = ZipEncryptionMethod::zipCrypto;
    job.destinationURL = root + "/out/b.zip";
    job.password = QStringLiteral("Top-Secret 42");
    const auto written = create(*plain, job);
    QVERIFY2(written.outcome && written.outcome->ok(), qPrintable(written.outcome->errorDescription()));
    QVERIFY(readFile(root + "/seen").contains(" -e "));
    QVERIFY(!readFile(root + "/seen").contains("Top-Secret"));
    QVERIFY(runCapturedTool("/usr/bin/unzip", {"-t", "-P", "Top-Secret 42", job.destinationURL}).succeeded());
    QVERIFY(!runCapturedTool("/usr/bin/unzip", {"-t", "-P", "other", job.destinationURL}).succeeded());

    ArchiverExtractJob back;
    back.archiveURL = job.destinationURL;
    back.destinationDirectory = root + "/back";
    back.password = QStringLiteral("Top-Secret 42");
    const auto opened = extract(*plain, back);
    QVERIFY2(opened.outcome && opened.outcome->ok(), qPrintable(opened.outcome->errorDescription()));
    QCOMPARE(readFile(root + "/back/t/a.txt"), QByteArray("secret contents"));
    back.password = QStringLiteral("not it");
    back.destinationDirectory = root + "/wrong";
    const auto wrong = extract(*plain, back);
    QVERIFY(wrong.outcome && !wrong.outcome->ok());
    QVERIFY(wrong.outcome->error()->isWrongPassword());
    QVERIFY(!QFileInfo::exists(root + "/wrong"));
  }
};

QUILLORA_TEST_MAIN(ArchiverLinksNamesVolumesTest)
#include "test_archiver_links_names_volumes.moc"
