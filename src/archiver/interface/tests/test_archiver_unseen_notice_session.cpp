// An extraction or a creation keeps running when the window that shows it is closed or minimised;
// its end is then told by one desktop notice (where the result went, or why it stopped) in place
// of the pane's alerts, which nobody would see.
#include "platform/testing/test_registry.h"

#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/extract_session.h"
#include "archiver/interface/views/archiver_workspace_view.h"
#include "fixtures/archiver_view_rig.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/testing/test_environment.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QtTest>

namespace {

const QString kDaemon = QStringLiteral("org.freedesktop.Notifications");
const QString kDaemonPath = QStringLiteral("/org/freedesktop/Notifications");


bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A folder of a few megabytes of words: long enough to archive that it runs when the window goes.
QString makeWordsFolder(ArchiverViewRig& rig, const QString& name) {
  const QString folder = rig.home.filePath("src/" + name);
  QDir().mkpath(folder);
  QProcess python;
  python.start("/usr/bin/python3", {"-c",
                                    "import random, sys\n"
                                    "rng = random.Random(3)\n"
                                    "words = [('w%d' % i).encode() for i in range(2000)]\n"
                                    "for n in range(8):\n"
                                    "    with open('%s/part%d.txt' % (sys.argv[1], n), 'wb') as out:\n"
                                    "        out.write(b' '.join(rng.choice(words) for _ in range(400000)))\n",
                                    folder});
  python.waitForFinished(60000);
  return folder;
}

// A tar.gz of that folder: long enough to be running when the window goes.
QString makeWordsArchive(ArchiverViewRig& rig, const QString& name) {
  makeWordsFolder(rig, name);
  const QString archive = rig.home.filePath("in/" + name + ".tar.gz");
  QDir().mkpath(rig.home.filePath("in"));
  QProcess tar;
  tar.start("/usr/bin/tar", {"-czf", archive, "-C", rig.home.filePath("src"), name});
  tar.waitForFinished(60000);
  return tar.exitCode() == 0 ? archive : QString();
}

}  // namespace

class ArchiverUnseenNoticeSessionTest : public QObject {
  Q_OBJECT

  // Takes the archive through the extract steps up to its start (`inspected` runs between).
  static bool startExtraction(ArchiverViewRig& rig, const QString& archive, const std::function<void()>& inspected = {}) {
    rig.store->openArchiveForExtraction(archive);
    if (!spinUntil([&] { return !rig.store->extractSession().isInspecting() && rig.store->extractSession().archiveInfo(); }))
      return false;
    if (inspected) inspected();
    rig.store->extractWorkflow().advance();
    rig.store->extractWorkflow().advance();
    return rig.store->extractWorkflow().viewState().isOperating();
  }

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }
  void init() { clearDBusMockCalls(kDaemon, kDaemonPath); }

  // Closed or minimised while it runs: one notice naming the folder, no alert; shown to its end:
  // the pane says it, and no notice.
  void anExtractionThatEndsUnseenIsToldByOneNotice_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("closed") << "closed";
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("shown") << "shown";
  }
  void anExtractionThatEndsUnseenIsToldByOneNotice() {
    QFETCH(QString, how);
    ArchiverViewRig rig;
    rig.show(new ArchiverWorkspaceView(*rig.store, Qt::blue));
    const QString archive = makeWordsArchive(rig, "words");
    QVERIFY(!archive.isEmpty());
    QVERIFY(startExtraction(rig, archive));
    if (how == "closed") rig.window.close();
    if (how == "minimised") rig.window.showMinimized();
    QVERIFY(spinUntil([&] { return !rig.store->extractWorkflow().viewState().isOperating(); }));
    QVERIFY(QFileInfo(rig.home.filePath("Downloads/words/part7.txt")).isFile());
    if (how == "shown") {
      QTest::qWait(300);
      QCOMPARE(dbusMockNotices(), QStringList());
      QCOMPARE(rig.store->extractWorkflow().viewState().successMessage(), QString("Extraction complete."));
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(dbusMockNotices().size(), 1, 10000);
    QCOMPARE(dbusMockNotices().first(),
             QString("Extraction Complete\n“words.tar.gz” was extracted into %1.").arg(rig.home.filePath("Downloads")));
    QTest::qWait(300);
    QCOMPARE(dbusMockNotices().size(), 1);
    QCOMPARE(rig.alerts.titles(), QStringList());
  }

  // What a run left out comes with its notice; a failure says why it stopped.
  void theNoticeSaysWhatWasLeftOutOrWhyItStopped() {
    ArchiverViewRig rig;
    rig.show(new ArchiverWorkspaceView(*rig.store, Qt::blue));
    QDir().mkpath(rig.home.filePath("in"));
    const QString leftOut = rig.home.filePath("in/kinds.zip");
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    z.writestr('d/', b''); z.writestr('d/x', b'x'); z.writestr('d', b'file'); z.writestr('ok', b'ok')\n",
                                      leftOut});
    QVERIFY(python.waitForFinished(30000) && python.exitCode() == 0);
    QVERIFY(startExtraction(rig, leftOut));
    rig.window.close();
    QVERIFY(spinUntil([&] { return !rig.store->extractWorkflow().viewState().isOperating(); }));
    QTRY_COMPARE_WITH_TIMEOUT(dbusMockNotices().size(), 1, 10000);
    QCOMPARE(dbusMockNotices().first(), QString("Extraction Complete\n“kinds.zip” was extracted into %1. One item was left out, "
                                        "everything else was extracted. “d” would take the place of the folder of that "
                                        "name, which holds other items.")
                                    .arg(rig.home.filePath("Downloads")));

    // Damaged after it was inspected: the run fails while nobody looks.
    clearDBusMockCalls(kDaemon, kDaemonPath);
    rig.window.show();
    const QString damaged = makeWordsArchive(rig, "damaged");
    QVERIFY(startExtraction(rig, damaged, [&] { QFile(damaged).resize(QFileInfo(damaged).size() / 2); }));
    rig.window.close();
    QVERIFY(spinUntil([&] { return !rig.store->extractWorkflow().viewState().isOperating(); }));
    QTRY_COMPARE_WITH_TIMEOUT(dbusMockNotices().size(), 1, 10000);
    QVERIFY2(dbusMockNotices().first().startsWith("Archive Operation Failed\nThe archive is incomplete"), qPrintable(dbusMockNotices().first()));
    QCOMPARE(rig.alerts.titles(), QStringList());
  }

  // A quit while no window shows the operation stops it as a cancel does (nothing of it in the
  // destination) and says so in one notice once it has ended; shown, the quit leaves it alone.
  void aQuitStopsWhatRunsUnseenAndSaysSo_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("how");
    QTest::newRow("extraction, closed") << "extraction" << "closed";
    QTest::newRow("extraction, shown") << "extraction" << "shown";
    QTest::newRow("creation, minimised") << "creation" << "minimised";
  }
  void aQuitStopsWhatRunsUnseenAndSaysSo() {
    QFETCH(QString, operation);
    QFETCH(QString, how);
    ArchiverViewRig rig;
    rig.show(new ArchiverWorkspaceView(*rig.store, Qt::blue));
    if (operation == "extraction") {
      const QString archive = makeWordsArchive(rig, "words");
      QVERIFY(!archive.isEmpty());
      QVERIFY(startExtraction(rig, archive));
    } else {
      rig.store->beginCreate({makeWordsFolder(rig, "words")});
      rig.store->createWorkflow().advance();
      rig.store->createWorkflow().advance();
      QVERIFY(rig.store->createWorkflow().viewState().isOperating());
    }
    if (how == "closed") rig.window.close();
    if (how == "minimised") rig.window.showMinimized();
    const QString downloads = rig.home.filePath("Downloads");
    const auto entries = [&] { return QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    if (how == "shown") {
      QCOMPARE(ArchiverStore::stopUnseenOperationsForQuit(), 0);
      QVERIFY(rig.store->isOperating());
      rig.store->cancelActiveOperation();
      QVERIFY(spinUntil([&] { return entries().isEmpty(); }, 10000));
      QTest::qWait(300);
      QCOMPARE(dbusMockNotices(), QStringList());
      return;
    }
    QCOMPARE(ArchiverStore::stopUnseenOperationsForQuit(), 1);
    QCOMPARE(ArchiverStore::operationsStoppingForQuit(), 1);
    QVERIFY(spinUntil([] { return ArchiverStore::operationsStoppingForQuit() == 0; }, 10000));
    QVERIFY(!rig.store->isOperating());
    QTRY_COMPARE_WITH_TIMEOUT(dbusMockNotices().size(), 1, 10000);
    QCOMPARE(dbusMockNotices().first(),
             operation == "extraction"
                 ? QString("Extraction Stopped\nThe extraction of “words.tar.gz” was stopped because Quillora quit. "
                           "Nothing was written to %1.").arg(downloads)
                 : QString("Archive Not Created\nThe creation of “words.zip” was stopped because Quillora quit. "
                           "Nothing was saved in %1.").arg(downloads));
    QCOMPARE(entries(), QStringList());
    QCOMPARE(rig.alerts.titles(), QStringList());
  }

  // A creation ends unseen the same way: where the archive was saved.
  void aCreationThatEndsUnseenSaysWhereTheArchiveIs() {
    ArchiverViewRig rig;
    rig.show(new ArchiverWorkspaceView(*rig.store, Qt::blue));
    const QString item = rig.file("src/notes.txt", QByteArray(4 << 20, 'n'));
    rig.store->beginCreate({item});
    rig.store->createWorkflow().advance();
    rig.store->createWorkflow().advance();
    QVERIFY(rig.store->createWorkflow().viewState().isOperating());
    rig.window.close();
    QVERIFY(spinUntil([&] { return !rig.store->createWorkflow().viewState().isOperating(); }));
    QTRY_COMPARE_WITH_TIMEOUT(dbusMockNotices().size(), 1, 10000);
    QCOMPARE(dbusMockNotices().first(), QString("Archive Created\n“notes.txt.zip” was saved in %1.").arg(rig.home.filePath("Downloads")));
    QCOMPARE(rig.alerts.titles(), QStringList());
  }
};

QUILLORA_TEST_MAIN(ArchiverUnseenNoticeSessionTest)
#include "test_archiver_unseen_notice_session.moc"
