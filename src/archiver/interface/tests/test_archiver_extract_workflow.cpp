#include "platform/testing/test_registry.h"
#include "archiver/interface/archiver_extract_workflow.h"

#include "archiver/interface/archiver_options.h"
#include "platform/foundation/trash.h"
#include "archiver/engine/tests/archiver_runner_fixtures.h"
#include "fixtures/archiver_workflow_fixture.h"

#include <QDirIterator>
#include <QtTest>

namespace {

ArchiverDropViewState extractStep(ArchiverComposeStep step) {
  return ArchiverDropViewState::composing(ArchiverComposeMode::extract, step);
}

QByteArray extractFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A zip of one file named after the archive, made by the real zip tool in "in/".
QString makeExtractZip(ArchiverWorkflowFixture& f, const QString& stem) {
  f.makeFile("in/" + stem + ".txt", stem.toUtf8());
  const QString archive = f.home.filePath("in/" + stem + ".zip");
  if (!ArchiverWorkflowFixture::runTool("/usr/bin/zip", {"-q", archive, stem + ".txt"}, f.home.filePath("in"))) return {};
  return archive;
}

// Takes `archive` alone through the window's two steps and waits for its extraction to end.
bool extractThroughTheSteps(ArchiverWorkflowFixture& f, const QString& archive) {
  f.extractWorkflow->loadArchive(archive);
  if (!f.waitUntilInspected()) return false;
  f.extractWorkflow->advance();
  f.extractWorkflow->advance();
  return f.waitUntilExtractNotOperating();
}

}  // namespace

class ArchiverExtractWorkflowTest : public QObject {
  Q_OBJECT

 private slots:
  void passwordRetryThenExtractStraightIntoTheDestination() {
    ArchiverWorkflowFixture f;
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    f.makeFile("src/hello.txt", "hello");
    f.makeFile("src/docs/readme.md", "readme");
    const QString archive = f.home.filePath("in/locked.7z");
    QDir().mkpath(f.home.filePath("in"));
    QVERIFY(ArchiverWorkflowFixture::runTool("/usr/bin/7zz", {"a", "-ppw", "-mhe=on", archive, "hello.txt", "docs"},
                                             f.home.filePath("src")));
    f.defaults->set(ArchiverOptionKeys::deleteArchiveAfterExtract, true);

    w.loadArchive(archive);
    QCOMPARE(w.viewState(), extractStep(ArchiverComposeStep::options));
    QVERIFY(!w.canAdvance());  // still inspecting
    QVERIFY(f.waitUntilInspected());
    QVERIFY(f.extractSession.needsPassword());
    QVERIFY(!f.extractSession.passwordError());
    QVERIFY(!w.canAdvance());

    f.extractSession.setPassword("bad");
    w.inspect();
    QVERIFY(f.waitUntilInspected());
    QCOMPARE(f.extractSession.passwordError(), std::optional<QString>("Incorrect password."));
    QVERIFY(!w.canAdvance());

    f.extractSession.setPassword("pw");
    w.inspect();
    QVERIFY(f.waitUntilInspected());
    QVERIFY(!f.extractSession.passwordError());
    QVERIFY(!f.extractSession.needsPassword());
    QVERIFY(f.extractSession.archiveInfo() && f.extractSession.archiveInfo()->members.size() >= 2);
    QVERIFY(w.canAdvance());

    w.advance();
    QCOMPARE(w.viewState(), extractStep(ArchiverComposeStep::review));
    w.advance();
    QVERIFY(w.viewState().isOperating());
    QVERIFY(f.waitUntilExtractNotOperating());
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join("|")));
    QCOMPARE(w.viewState().successMessage(), QString("Extraction complete."));
    // Straight into the folder: no subfolder named after the archive.
    QCOMPARE(extractFileBytes(f.downloads("hello.txt")), QByteArray("hello"));
    QCOMPARE(extractFileBytes(f.downloads("docs/readme.md")), QByteArray("readme"));
    QCOMPARE(f.sounds, 1);
    QCOMPARE(f.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(f.downloads())}}));
    QVERIFY(!f.extractSession.archiveURL());  // reset after the success

    QCOMPARE(f.history->entries().size(), 1);
    const ArchiveHistoryEntry entry = f.history->entries().first();
    QCOMPARE(entry.operation, ArchiveOperation::extract);
    QCOMPARE(entry.archiveName, QString("locked.7z"));
    QCOMPARE(entry.archivePath, std::optional<QString>(archive));
    QCOMPARE(entry.destinationPath, f.downloads());
    QVERIFY(!entry.byteCount && !entry.sourceItemPaths);

    QVERIFY(!QFileInfo::exists(archive));
    QVERIFY(QFileInfo::exists(Trash::homeTrashFolder() + "/files/locked.7z"));

    f.clock.advance(ArchiverExtractWorkflow::kSuccessResetMs);
    QVERIFY(w.viewState().isIdle());
  }

  void aToolsWarningIsShownBesideTheSuccess() {
    // Without 7-Zip, unzip takes the leading "/" off a member and says so: every entry arrives.
    ArchiverWorkflowFixture f(false);
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    const QString archive = f.home.filePath("in/absolute.zip");
    QDir().mkpath(f.home.filePath("in"));
    QVERIFY(ArchiverWorkflowFixture::runTool(
        "/usr/bin/python3",
        {"-c", "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
               "    z.writestr('good.txt', 'good'); z.writestr('/abs/evil.txt', 'evil')\n",
         archive},
        f.home.path()));
    QVERIFY(extractThroughTheSteps(f, archive));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join("|")));
    QCOMPARE(w.viewState().successMessage(), QString("Extraction complete."));
    QCOMPARE(f.warnings, QStringList{"Some entries had names that lead outside the destination folder; they were "
                                     "extracted inside it instead."});
    QCOMPARE(extractFileBytes(f.downloads("good.txt")), QByteArray("good"));
    QCOMPARE(extractFileBytes(f.downloads("abs/evil.txt")), QByteArray("evil"));
  }

  // An archive that holds a name twice (a newer copy appended) gives the newest, as every peer
  // does, also when existing files are kept: keeping is about what the destination held.
  void aRepeatedNameGivesTheNewestCopy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sevenZip");
    for (const char* name : {"dup.tar", "dup.zip"})
      for (const bool sevenZip : {true, false})
        QTest::newRow(qPrintable(QString("%1%2").arg(name, sevenZip ? ", 7-Zip" : ""))) << name << sevenZip;
  }
  void aRepeatedNameGivesTheNewestCopy() {
    QFETCH(QString, name);
    QFETCH(bool, sevenZip);
    ArchiverWorkflowFixture f(sevenZip);
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    f.defaults->set(ArchiverOptionKeys::replaceExistingFiles, false);
    f.makeFile("Downloads/g.txt", "mine");
    const QString archive = f.home.filePath("in/" + name);
    QDir().mkpath(f.home.filePath("in"));
    QVERIFY(ArchiverWorkflowFixture::runTool(
        "/usr/bin/python3",
        {"-c",
         "import io, sys, tarfile, warnings, zipfile\n"
         "warnings.simplefilter('ignore')\n"
         "entries = [('f.txt', b'old'), ('g.txt', b'g'), ('f.txt', b'new')]\n"
         "if sys.argv[1].endswith('.zip'):\n"
         "    with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
         "        for n, d in entries: z.writestr(n, d)\n"
         "else:\n"
         "    with tarfile.open(sys.argv[1], 'w') as t:\n"
         "        for n, d in entries:\n"
         "            info = tarfile.TarInfo(n); info.size = len(d); t.addfile(info, io.BytesIO(d))\n",
         archive},
        f.home.path()));
    QVERIFY(extractThroughTheSteps(f, archive));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join("|")));
    QCOMPARE(w.viewState().successMessage(), QString("Extraction complete."));
    QCOMPARE(extractFileBytes(f.downloads("f.txt")), QByteArray("new"));
    QCOMPARE(extractFileBytes(f.downloads("g.txt")), QByteArray("mine"));
    QCOMPARE(f.warnings.size(), 1);
    QVERIFY2(f.warnings.first().contains("“g.txt”"), qPrintable(f.warnings.first()));
  }

  // Through the window's steps, with each build of 7-Zip this machine has and without 7-Zip: a
  // name that is a link and then a file or a folder, or a folder and then a file, extracts as
  // bsdtar extracts it; what cannot be placed is named, and nothing fails.
  void aNameThatChangesKindExtractsAsThePeerDoes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entries");  // as writeEntriesArchive takes them
    QTest::addColumn<QString>("sevenZip");
    QTest::addColumn<QString>("warning");
    QStringList tools{"/usr/bin/7zz", QString()};
    if (QFileInfo("/usr/bin/7z").isExecutable()) tools.insert(1, "/usr/bin/7z");
    for (const QString& tool : tools) {
      const QString label = tool.isEmpty() ? ", no 7-Zip" : ", " + QFileInfo(tool).fileName();
      QTest::newRow(qPrintable("linkfile.zip" + label))
          << "linkfile.zip" << "[('f', '/nowhere/victim'), ('f', b'file over its link'), ('safe.txt', b'safe')]" << tool << "";
      QTest::newRow(qPrintable("linkthrough.zip" + label))
          << "linkthrough.zip" << "[('l', '/nowhere'), ('l/x', b'pwned'), ('l', b'newest'), ('ok', b'ok')]" << tool
          << "One item was left out, everything else was extracted. “l/x” tries to write outside the destination folder.";
      QTest::newRow(qPrintable("linklatest.zip" + label))
          << "linklatest.zip"
          << "[('f', b'first'), ('f', '/nowhere/victim'), ('f', b'newest'), ('g', b'g'), ('g', '/nowhere/other'),"
             " ('h', '/nowhere/one'), ('h', b'between'), ('h', '/nowhere/two')]"
          << tool << "";
      QTest::newRow(qPrintable("linkfolder.zip" + label))
          << "linkfolder.zip" << "[('l', '/nowhere'), ('l/', None), ('l/x', b'inside'), ('ok', b'ok')]" << tool << "";
      QTest::newRow(qPrintable("dirthenfile.tar.gz" + label))
          << "dirthenfile.tar.gz" << "[('d/', None), ('d/x', b'x'), ('d', b'file d'), ('ok', b'ok')]" << tool
          << "One item was left out, everything else was extracted. “d” would take the place of the folder of that name, "
             "which holds other items.";
      QTest::newRow(qPrintable("filethendir.zip" + label))
          << "filethendir.zip" << "[('d', b'file d'), ('d/', None), ('d/x', b'x'), ('ok', b'ok')]" << tool << "";
    }
  }
  void aNameThatChangesKindExtractsAsThePeerDoes() {
    QFETCH(QString, name);
    QFETCH(QString, entries);
    QFETCH(QString, sevenZip);
    QFETCH(QString, warning);
    ArchiverWorkflowFixture f(sevenZip);
    const QString archive = f.home.filePath("in/" + name);
    QDir().mkpath(f.home.filePath("in"));
    QDir().mkpath(f.home.filePath("peer"));
    QVERIFY(ArchiverRunnerFixtures::writeEntriesArchive(archive, entries));
    // bsdtar fails what it leaves out: what it extracted is what counts.
    ArchiverWorkflowFixture::runTool("/usr/bin/bsdtar", {"-xf", archive, "-C", f.home.filePath("peer")}, f.home.path());
    QVERIFY(extractThroughTheSteps(f, archive));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join("|")));
    QCOMPARE(f.extractWorkflow->viewState().successMessage(), QString("Extraction complete."));
    QCOMPARE(f.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    // Every entry as the peer left it, links as links.
    const auto tree = [](const QString& folder) {
      QMap<QString, QByteArray> entries;
      QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
      while (walk.hasNext()) {
        const QFileInfo info(walk.next());
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink()) entries.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir()) entries.insert(relative + "/", {});
        else entries.insert(relative, extractFileBytes(info.filePath()));
      }
      return entries;
    };
    QCOMPARE(tree(f.downloads()), tree(f.home.filePath("peer")));
  }

  // Only a password problem asks for a password; anything else is the step's warning.
  void inspectionFailuresThatAreNoPasswordMatter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("withSevenZip");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("canGoOn");
    // Without its tool the archive cannot be listed at all: the step cannot go on.
    QTest::newRow("rar without 7-Zip") << "film.rar" << QByteArray("Rar!\x1a\x07\x00 not really", 18) << false
                                       << "7-Zip was not found." << false;
    // The engine lists what it can and marks the listing unverified; extracting then says why.
    QTest::newRow("damaged zip") << "broken.zip" << QByteArray("PK\x03\x04 garbage garbage garbage", 30) << true
                                 << QString() << true;
  }
  void inspectionFailuresThatAreNoPasswordMatter() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, withSevenZip);
    QFETCH(QString, warning);
    QFETCH(bool, canGoOn);
    ArchiverWorkflowFixture f(withSevenZip);
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    const QString archive = f.makeFile("in/" + name, bytes);
    w.loadArchive(archive);
    QVERIFY(f.waitUntilInspected());
    QVERIFY(!f.extractSession.needsPassword());
    QVERIFY(!f.extractSession.passwordError());
    QVERIFY(f.extractSession.assessWarning());
    if (!warning.isEmpty()) QCOMPARE(*f.extractSession.assessWarning(), warning);
    QCOMPARE(w.canAdvance(), canGoOn);
    // A second try with some password still does not turn it into a password question.
    f.extractSession.setPassword("x");
    w.inspect();
    QVERIFY(f.waitUntilInspected());
    QVERIFY(!f.extractSession.passwordError());
  }

  void stepsAndRefusedStarts() {
    ArchiverWorkflowFixture f;
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    const QString archive = makeExtractZip(f, "a");
    QVERIFY(!archive.isEmpty());
    w.loadArchive(archive);
    QVERIFY(f.waitUntilInspected());
    w.advance();
    QCOMPARE(w.viewState(), extractStep(ArchiverComposeStep::review));

    // Nothing selected for a partial extraction: the review's button is on, the start refused.
    f.extractSession.setExtractAllMembers(false);
    f.extractSession.setSelectedMemberPaths({});
    QVERIFY(w.canAdvance());
    w.advance();
    QCOMPARE(w.viewState(), extractStep(ArchiverComposeStep::review));

    // The create side runs: the start is dropped silently.
    f.extractSession.setExtractAllMembers(true);
    w.setSiblingOperatingQuery([] { return true; });
    w.advance();
    QCOMPARE(w.viewState(), extractStep(ArchiverComposeStep::review));
    QCOMPARE(w.operationGeneration(), quint64(0));
    w.setSiblingOperatingQuery([] { return false; });

    w.goBack();
    QCOMPARE(w.viewState(), extractStep(ArchiverComposeStep::options));
    w.goBack();
    QVERIFY(w.viewState().isIdle());
    QVERIFY(!f.extractSession.archiveURL());
  }

  void aBatchWithAFailureSummarisesOnce() {
    ArchiverWorkflowFixture f;
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    f.defaults->set(ArchiverOptionKeys::deleteArchiveAfterExtract, true);
    const QString a = makeExtractZip(f, "a");
    const QString b = f.makeFile("in/b.zip", "PK\x03\x04 this is not a zip at all");
    const QString c = makeExtractZip(f, "c");
    w.extractArchives({a, b, c});
    QVERIFY(f.waitUntilExtractNotOperating());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.first().startsWith("Some archives failed:\nb.zip: "), qPrintable(f.errors.first()));
    QVERIFY(!f.errors.first().contains("\na.zip: ") && !f.errors.first().contains("\nc.zip: "));
    QVERIFY(w.viewState().isIdle());
    QCOMPARE(f.sounds, 0);
    QCOMPARE(f.reveals.size(), 1);
    QVERIFY(QFileInfo::exists(f.downloads("a.txt")) && QFileInfo::exists(f.downloads("c.txt")));
    // Only the extracted ones went to the Trash and into the history.
    QVERIFY(!QFileInfo::exists(a) && QFileInfo::exists(b) && !QFileInfo::exists(c));
    QCOMPARE(f.history->entries().size(), 2);

    // Every archive failing: the lines alone, nothing revealed.
    f.errors.clear();
    f.reveals.clear();
    w.extractArchives({b});
    QVERIFY(f.waitUntilExtractNotOperating());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.first().startsWith("b.zip: "));
    QVERIFY(f.reveals.isEmpty());
  }

  // Every archive of a batch tells what it left out or kept, as it would alone: a link, then a
  // file through it; then an archive holding a file of the link's name, which is not placed.
  void aBatchTellsWhatEachArchiveLeftOutOrKept() {
    ArchiverWorkflowFixture f;
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    const QString outside = f.home.filePath("outside");
    QDir().mkpath(outside);
    QDir().mkpath(f.home.filePath("in"));
    QVERIFY(ArchiverWorkflowFixture::runTool(
        "/usr/bin/python3",
        {"-c",
         "import io, sys, tarfile\n"
         "def tar(path, entries):\n"
         "    with tarfile.open(path, 'w:gz') as t:\n"
         "        for n, d in entries:\n"
         "            info = tarfile.TarInfo(n); info.mtime = 1700000000\n"
         "            if isinstance(d, str): info.type = tarfile.SYMTYPE; info.linkname = d; t.addfile(info)\n"
         "            else: info.size = len(d); t.addfile(info, io.BytesIO(d))\n"
         "tar(sys.argv[1], [('safe.txt', b'safe'), ('evil', sys.argv[3]), ('evil/pwn.txt', b'pwned')])\n"
         "tar(sys.argv[2], [('a.txt', b'a'), ('evil', b'E')])\n",
         f.home.filePath("in/biA.tar.gz"), f.home.filePath("in/coAE.tar.gz"), outside},
        f.home.path()));
    w.extractArchives({f.home.filePath("in/biA.tar.gz"), f.home.filePath("in/coAE.tar.gz")});
    QVERIFY(f.waitUntilExtractNotOperating());
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join("|")));
    QCOMPARE(w.viewState().successMessage(), QString("Extracted 2 archives."));
    QCOMPARE(f.warnings.size(), 1);
    const QStringList lines = f.warnings.first().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("biA.tar.gz: One item was left out") &&
                 lines[0].contains("“evil/pwn.txt” tries to write outside the destination folder."),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("coAE.tar.gz: One item was already in the destination and was kept") &&
                 lines[1].contains("“evil”"),
             qPrintable(lines[1]));
    QVERIFY(QFileInfo(f.downloads("evil")).isSymLink());
    QCOMPARE(extractFileBytes(f.downloads("a.txt")), QByteArray("a"));
    QVERIFY(QDir(outside).isEmpty());
  }

  void aCleanBatchCountsItsArchives() {
    ArchiverWorkflowFixture f;
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    QStringList archives;
    for (const char* stem : {"one", "two", "three", "four", "five"}) archives.append(makeExtractZip(f, stem));
    QStringList statuses;
    double lastFraction = -1;
    bool fractionsRise = true;
    connect(&w, &ArchiverExtractWorkflow::viewStateChanged, this, [&] {
      if (const ArchiverProgress* p = w.viewState().progress()) {
        if (statuses.isEmpty() || statuses.last() != p->statusMessage) statuses.append(p->statusMessage);
        if (p->statusMessage.startsWith("Extracting archive")) {
          fractionsRise = fractionsRise && p->fraction >= lastFraction - 1e-9;
          lastFraction = p->fraction;
        }
      }
    });
    w.extractArchives(archives);
    QVERIFY(f.waitUntilExtractNotOperating());
    QVERIFY(statuses.contains("Extracting archive 1 of 5…"));
    QVERIFY(statuses.contains("Extracting archive 5 of 5…"));
    QVERIFY(fractionsRise);
    QCOMPARE(w.viewState().successMessage(), QString("Extracted 5 archives."));
    QCOMPARE(f.sounds, 1);
    QCOMPARE(f.reveals.size(), 1);
    QVERIFY(f.errors.isEmpty());
    for (const QString& archive : archives) QVERIFY(QFileInfo::exists(archive));  // Trash option off
  }

  void combiningJoinsThePartsAndLeavesThemInPlace() {
    ArchiverWorkflowFixture f;
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    const QStringList parts{f.makeFile("in/backup.zip.001", "0123456789"), f.makeFile("in/backup.zip.002", "abcdefghij"),
                            f.makeFile("in/backup.zip.003", "XYZ!?")};
    const QString output = f.downloads("backup 2.zip");
    w.combineSplitFiles(parts, "backup.zip", output);
    QCOMPARE(w.viewState().progress()->statusMessage, QString("Combining split files…"));
    QVERIFY(f.waitUntilExtractNotOperating());
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join("|")));
    QCOMPARE(w.viewState().successMessage(), QString("Split files combined successfully."));
    QCOMPARE(extractFileBytes(output), QByteArray("0123456789abcdefghijXYZ!?"));
    QCOMPARE(f.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(output)}}));
    for (const QString& part : parts) QVERIFY(QFileInfo::exists(part));
    QVERIFY(f.history->entries().isEmpty());
  }

  void aCancelledBatchDropsItsLateOutcome() {
    ArchiverWorkflowFixture f;
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    const QString a = makeExtractZip(f, "a");
    w.extractArchives({a, a, a});
    QVERIFY(w.viewState().isOperating());
    w.cancel();
    QVERIFY(w.viewState().isIdle());  // no archive in the session: back to the drop zone
    f.settle(1500);
    QVERIFY(w.viewState().isIdle());
    QCOMPARE(f.sounds, 0);
    QVERIFY(f.errors.isEmpty());
  }

  // Cancelled while its second archive is extracted, a batch still tells what its first one,
  // extracted and kept, left out.
  void aCancelledBatchStillTellsWhatItsDoneArchivesLeftOut() {
    ArchiverWorkflowFixture f;
    ArchiverExtractWorkflow& w = *f.extractWorkflow;
    QDir().mkpath(f.home.filePath("in"));
    QDir().mkpath(f.home.filePath("outside"));
    QVERIFY(ArchiverWorkflowFixture::runTool(
        "/usr/bin/python3",
        {"-c",
         "import io, sys, tarfile\n"
         "with tarfile.open(sys.argv[1], 'w:gz') as t:\n"
         "    for n, d in [('safe.txt', b'safe'), ('evil', sys.argv[2]), ('evil/pwn.txt', b'pwned')]:\n"
         "        info = tarfile.TarInfo(n)\n"
         "        if isinstance(d, str): info.type = tarfile.SYMTYPE; info.linkname = d; t.addfile(info)\n"
         "        else: info.size = len(d); t.addfile(info, io.BytesIO(d))\n",
         f.home.filePath("in/first.tar.gz"), f.home.filePath("outside")},
        f.home.path()));
    QVERIFY(ArchiverWorkflowFixture::runTool(
        "/bin/sh", {"-c", "head -c 1G /dev/zero > big.bin && tar czf big.tar.gz big.bin && rm big.bin"}, f.home.filePath("in")));
    // The cancel is posted the moment the second archive starts: a test loop that polls could
    // come back only once a busy machine has the second archive at its closing steps, which a
    // cancel rightly no longer stops.
    bool secondStarted = false;
    bool operatingAtCancel = false;
    bool idleAfterCancel = false;
    bool cancelRan = false;
    connect(&w, &ArchiverExtractWorkflow::viewStateChanged, this, [&] {
      const ArchiverProgress* p = w.viewState().progress();
      if (secondStarted || !p || p->statusMessage != QString("Extracting archive 2 of 2…")) return;
      secondStarted = true;
      QMetaObject::invokeMethod(
          this,
          [&] {
            operatingAtCancel = w.viewState().isOperating();
            w.cancel();
            idleAfterCancel = w.viewState().isIdle();
            cancelRan = true;
          },
          Qt::QueuedConnection);
    });
    w.extractArchives({f.home.filePath("in/first.tar.gz"), f.home.filePath("in/big.tar.gz")});
    QTRY_VERIFY_WITH_TIMEOUT(cancelRan, 60000);
    QVERIFY(operatingAtCancel);
    QVERIFY(idleAfterCancel);
    QCOMPARE(extractFileBytes(f.downloads("safe.txt")), QByteArray("safe"));
    QCOMPARE(f.warnings.size(), 1);
    QVERIFY2(f.warnings.first().startsWith("first.tar.gz: One item was left out"), qPrintable(f.warnings.first()));
    f.settle(1500);
    QCOMPARE(f.warnings.size(), 1);
    QVERIFY(f.errors.isEmpty());
    QVERIFY(QDir(f.home.filePath("outside")).isEmpty());
  }
};

QUILLORA_TEST_MAIN(ArchiverExtractWorkflowTest)
#include "test_archiver_extract_workflow.moc"
