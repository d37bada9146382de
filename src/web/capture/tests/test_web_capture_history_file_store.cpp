// The web-capture library over real files in a temporary home: its file, its log lines, the two
// folders' access, and the operations the library's sheets use.

#include "platform/testing/test_registry.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/trash.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "web/capture/web_capture_history_file_store.h"
#include "web/capture/web_capture_output_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {

// A home with the web-capture folder set up as at launch and the library in its data folder.
struct WebLibraryRig {
  TestEnvironment::IsolatedHome home;
  RecordingAlertPresenter alerts;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  std::unique_ptr<WebCaptureOutputFolder> folder;
  QString storePath = home.filePath(".local/share/QuilloraWebCapture/history.json");

  // `chosen`: the custom web-capture folder, with a bookmark when `bookmarked`.
  explicit WebLibraryRig(const QString& chosen = {}, bool bookmarked = false) {
    if (!chosen.isEmpty()) {
      QDir().mkpath(chosen);
      defaults->set("WebCaptureOutputDirectoryPath", chosen);
      if (bookmarked) defaults->set("WebCaptureOutputDirectoryBookmark", FolderBookmark::create(chosen));
    }
    folder = std::make_unique<WebCaptureOutputFolder>(*defaults);
    folder->prepareAtLaunch();
    QCoreApplication::processEvents();
  }

  std::unique_ptr<WebCaptureHistoryFileStore> open() const {
    return std::make_unique<WebCaptureHistoryFileStore>(storePath, WebCaptureHistoryFileStore::standardAccess(*folder),
                                                        Scheduler::main());
  }

  static QString write(const QString& path, const QByteArray& bytes = "png") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

bool waitForReconcile(WebCaptureHistoryFileStore& store, QSignalSpy& finished, int runs) {
  return QTest::qWaitFor([&] { return finished.count() >= runs && !store.isReconciling(); }, 5000);
}

}  // namespace

class TestWebCaptureHistoryFileStore : public QObject {
  Q_OBJECT
 private slots:
  void addEntryWritesUntypedRecordsAndNotifies() {
    WebLibraryRig rig;
    const QString shot = WebLibraryRig::write(rig.home.filePath("Captures/Page.png"), "12345");
    auto store = rig.open();
    int notified = 0;
    store->addObserver([&] { ++notified; });
    store->addEntry(shot);
    QCOMPARE(notified, 1);

    const QJsonArray stored = QJsonDocument::fromJson(WebLibraryRig::read(rig.storePath)).array();
    QCOMPARE(stored.size(), 1);
    const QJsonObject o = stored[0].toObject();
    QStringList keys = o.keys();
    keys.sort();
    QCOMPARE(keys, QStringList({"bookmarkData", "date", "fileName", "fileSize", "id", "saveLocation"}));
    QCOMPARE(o["id"].toString().size(), 36);
    QCOMPARE(o["id"].toString(), o["id"].toString().toUpper());
    const double expected = double(QDateTime::currentSecsSinceEpoch() - 978307200);
    QVERIFY(qAbs(o["date"].toDouble() - expected) < 5);
    QCOMPARE(o["fileSize"].toInteger(), 5);

    const QList<WebCaptureHistoryStore::Entry> entries = store->availableEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].id.toString(QUuid::WithoutBraces).toUpper(), o["id"].toString());
    QCOMPARE(store->availableFileURLs(), QStringList{shot});

    // Read back by a new store: the same entry, bookmark included.
    auto reopened = rig.open();
    QCOMPARE(reopened->entries(), store->entries());
  }

  // Linux keeps no folder of the home private: a page saved in Documents or Downloads is listed,
  // with or without the web folder's access held.
  void capturesInTheUsersFoldersAreListed() {
    {
      WebLibraryRig rig;
      const QString shot = WebLibraryRig::write(StandardFolders::documents() + "/Page.png");
      auto store = rig.open();
      store->addEntry(shot);
      QCOMPARE(store->availableFileURLs(), QStringList{shot});
    }
    WebLibraryRig rig;
    const QString chosen = StandardFolders::downloads() + "/Web";
    QVERIFY(QDir().mkpath(chosen));
    rig.defaults->set("WebCaptureOutputDirectoryPath", chosen);
    rig.defaults->set("WebCaptureOutputDirectoryBookmark", FolderBookmark::create(chosen));
    rig.folder = std::make_unique<WebCaptureOutputFolder>(*rig.defaults);
    rig.folder->prepareAtLaunch();
    const QString shot = WebLibraryRig::write(chosen + "/Page.png");
    auto store = rig.open();
    store->addEntry(shot);
    QCOMPARE(store->availableFileURLs(), QStringList{shot});

    // Once the folder's access is given up, the entry is still found.
    rig.folder->stopAccessingScope();
    store->scheduleReconcile(true);
    QSignalSpy finished(&store->store(), &HistoryFileStore::isReconcilingChanged);
    QVERIFY(waitForReconcile(*store, finished, 2));
    QCOMPARE(store->entries().size(), 1);
    QCOMPARE(store->availableFileURLs(), QStringList{shot});
  }

  void renameTrashAndReconcileThroughTheSlot() {
    WebLibraryRig rig;
    const QString a = WebLibraryRig::write(rig.home.filePath("Captures/a.png"));
    WebLibraryRig::write(rig.home.filePath("Captures/b.png"));
    auto store = rig.open();
    store->addEntry(a);
    const WebCaptureHistoryStore::Entry entry = store->entries().first();

    QCOMPARE(store->rename(entry, "b").error->description(), "A file named “b.png” already exists in this folder.");
    QCOMPARE(store->rename(entry, "   ").error->description(), "Enter a valid name (without extension).");
    const CaptureHistoryFileRenamer::Result renamed = store->rename(entry, "x/a:b");
    QVERIFY(renamed.ok());
    QCOMPARE(QFileInfo(renamed.path).fileName(), "a-b.png");
    const WebCaptureHistoryStore::Entry after = store->entries().first();
    QCOMPARE(after.id, entry.id);
    QCOMPARE(after.date, entry.date);
    QCOMPARE(after.fileName, "a-b.png");

    // Moved outside the application: a forced reconciliation follows it and keeps id and date.
    QSignalSpy finished(&store->store(), &HistoryFileStore::isReconcilingChanged);
    QVERIFY(waitForReconcile(*store, finished, 2));  // the rename's own run
    QVERIFY(QFile::rename(renamed.path, rig.home.filePath("Captures/moved.png")));
    LogCapture log;
    store->scheduleReconcile(true);
    QVERIFY(waitForReconcile(*store, finished, 4));
    QVERIFY(log.hasLine("[QuilloraTCC:WebCapture] WebCaptureHistoryStore.reconcileEntries end kept=1 changed=true"));
    QCOMPARE(store->entries().first().fileName, "moved.png");
    QCOMPARE(store->entries().first().id, entry.id);

    QVERIFY(!store->moveToTrash(store->entries().first()));
    QVERIFY(waitForReconcile(*store, finished, 6));  // the entry follows its file into the Trash
    QCOMPARE(store->entries().size(), 1);
    QVERIFY(store->availableEntries().isEmpty());
    QVERIFY(QFileInfo::exists(rig.home.filePath(".local/share/Trash/files/moved.png")));
    QVERIFY(QFileInfo::exists(rig.home.filePath(".local/share/Trash/info/moved.png.trashinfo")));
    QCOMPARE(store->moveToTrash(store->entries().first())->description(), "The file could not be found on disk.");

    store->clearAll();
    QCOMPARE(WebLibraryRig::read(rig.storePath), QByteArray("[]"));

    // A sheet still holding an entry the library has since forgotten: the file is renamed, and
    // that is what the user is told.
    WebCaptureHistoryStore::Entry forgotten = entry;
    forgotten.fileName = "c.png";
    forgotten.bookmarkData.clear();
    WebLibraryRig::write(rig.home.filePath("Captures/c.png"));
    const CaptureHistoryFileRenamer::Result late = store->rename(forgotten, "d");
    QVERIFY(late.ok());
    QCOMPARE(late.path, rig.home.filePath("Captures/d.png"));
    QVERIFY(QFileInfo::exists(late.path));
  }

  // What another program does to a listed page, with the library open (a forced run, as the list
  // does when shown) and after a restart: the file is followed by what it is wherever the library
  // looks for it; one saved over and then moved, or moved where the library does not look, is a
  // new file and leaves the list. The rename sheet says exactly this.
  void anOutsideRenameIsFollowedByWhatTheFileIs_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("to");  // under home; empty: the entry leaves
    QTest::addColumn<bool>("restart");
    for (const bool restart : {false, true}) {
      const QString when = restart ? QStringLiteral(", after a restart") : QString();
      const auto row = [&](const char* name) { return qPrintable(QString::fromLatin1(name) + when); };
      QTest::newRow(row("renamed in its folder")) << "rename" << "Captures/Renamed.png" << restart;
      QTest::newRow(row("moved into a folder inside it")) << "rename" << "Captures/Kept/Page.png" << restart;
      QTest::newRow(row("moved to Documents")) << "rename" << "Documents/Page.png" << restart;
      QTest::newRow(row("moved to Downloads, renamed")) << "rename" << "Downloads/Other.png" << restart;
      QTest::newRow(row("saved over in place")) << "save over" << "Captures/Page.png" << restart;
      QTest::newRow(row("saved over, then renamed")) << "save over, rename" << "" << restart;
      QTest::newRow(row("moved to a folder it does not look in")) << "move away" << "" << restart;
    }
  }
  void anOutsideRenameIsFollowedByWhatTheFileIs() {
    QFETCH(QString, change);
    QFETCH(QString, to);
    QFETCH(bool, restart);
    WebLibraryRig rig;
    const QString page = WebLibraryRig::write(rig.home.filePath("Captures/Page.png"), "first");
    auto store = rig.open();
    store->addEntry(page);
    QCOMPARE(store->entries().size(), 1);
    const QUuid id = store->entries().first().id;
    if (change.startsWith("save over")) {
      const QString staged = WebLibraryRig::write(rig.home.filePath("Captures/.staged.png"), "saved over by another");
      QVERIFY(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(page).constData()) == 0);
    }
    const QString renamed = change.endsWith("rename") && to.isEmpty() ? rig.home.filePath("Captures/Renamed.png")
                            : change == "move away"                   ? rig.home.filePath("Elsewhere/Deep/Page.png")
                                                                      : rig.home.filePath(to);
    QVERIFY(QDir().mkpath(QFileInfo(renamed).absolutePath()));
    if (renamed != page) QVERIFY(QFile::rename(page, renamed));
    if (restart) store = rig.open();
    QSignalSpy finished(&store->store(), &HistoryFileStore::isReconcilingChanged);
    store->scheduleReconcile(true);
    QVERIFY(waitForReconcile(*store, finished, 2));
    if (to.isEmpty()) {
      QCOMPARE(store->entries().size(), 0);
      return;
    }
    QCOMPARE(store->entries().size(), 1);
    const WebCaptureHistoryStore::Entry entry = store->entries().first();
    QCOMPARE(entry.id, id);
    QCOMPARE(QDir(entry.saveLocation).filePath(entry.fileName), renamed);
    QCOMPARE(entry.fileSize, QFileInfo(renamed).size());
  }

  void aDamagedLibraryLoadsWhatItCanAndKeepsTheOriginal() {
    WebLibraryRig rig;
    const QString shot = WebLibraryRig::write(rig.home.filePath("Captures/good.png"));
    const QByteArray original =
        "[{\"id\":\"B621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"fileName\":\"good.png\",\"saveLocation\":\"" +
        QFileInfo(shot).absolutePath().toUtf8() +
        "\",\"date\":800000000,\"fileSize\":3},"
        "{\"id\":\"C621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"fileName\":\"x.png\",\"saveLocation\":\"/tmp\","
        "\"fileSize\":3}]";
    WebLibraryRig::write(rig.storePath, original);
    LogCapture log;
    auto store = rig.open();
    QCOMPARE(store->entries().size(), 1);
    QVERIFY(log.contains("Failed to load web capture history: "));

    store->addEntry(WebLibraryRig::write(rig.home.filePath("Captures/next.png")));
    const QStringList aside = QDir(QFileInfo(rig.storePath).absolutePath())
                                  .entryList({"history.json.damaged-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(WebLibraryRig::read(QFileInfo(rig.storePath).absolutePath() + "/" + aside.first()), original);
    QCOMPARE(store->entries().size(), 2);
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureHistoryFileStore)
#include "test_web_capture_history_file_store.moc"
