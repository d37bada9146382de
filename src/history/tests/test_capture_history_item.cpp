#include "platform/testing/test_registry.h"
#include "history/capture_history_item.h"
#include "history/capture_history_list_model.h"
#include "history/history_file_codec.h"
#include "history/log_manager.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/trash.h"
#include "fixtures/history_fixture.h"
#include "fixtures/web_capture_history_store_double.h"

#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

namespace {

using ItemType = LogManager::EventType;

LogManager::LogEvent recordFor(const QString& path, ItemType type, const QDateTime& date) {
  LogManager::LogEvent e;
  e.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  e.type = type;
  e.fileName = QFileInfo(path).fileName();
  e.saveLocation = QFileInfo(path).absolutePath();
  e.date = date;
  e.fileSize = QFileInfo(path).size();
  return e;
}

void writeHistory(const QString& store, const QList<LogManager::LogEvent>& events) {
  QDir().mkpath(QFileInfo(store).absolutePath());
  QSaveFile f(store);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(HistoryFileCodec::encode(events));
  QVERIFY(f.commit());
}

QStringList itemNames(LogManager& manager, WebCaptureHistoryStore* web, const QList<CaptureHistoryItem>& items) {
  QStringList names;
  for (const auto& item : items) names << item.displayName(manager, web);
  return names;
}

}  // namespace

class CaptureHistoryItemTest : public QObject {
  Q_OBJECT
 private slots:
  void combinedHistoryOrdersNewestFirstWithRecordsBeforeWebCapturesOfOneDate() {
    HistoryFixture f;
    const QDateTime noon = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    const QString shot = f.write("Screenshot A.png");
    const QString movie = f.write("Recording B.mp4");
    const QString trashed = f.write("Screenshot Trashed.png");
    const QString web = f.write("Page.png");
    const QString webLater = f.write("Later Page.png");
    writeHistory(f.store, {recordFor(shot, ItemType::screenshot, noon), recordFor(movie, ItemType::recording, noon.addSecs(-60)),
                           recordFor(trashed, ItemType::screenshot, noon.addSecs(60))});
    LogManager manager(f.store, f.access(), Scheduler::main());
    QVERIFY(Trash::moveToTrash(trashed));

    WebCaptureHistoryStoreDouble webStore;
    webStore.add(web, noon);
    webStore.add(webLater, noon.addSecs(3600));

    const auto all = CaptureHistoryItem::combinedHistory(manager, &webStore, true);
    QCOMPARE(itemNames(manager, &webStore, all),
             QStringList({"Later Page.png", "Screenshot A.png", "Page.png", "Recording B.mp4"}));
    const auto recordsOnly = CaptureHistoryItem::combinedHistory(manager, &webStore, false);
    QCOMPARE(itemNames(manager, &webStore, recordsOnly), QStringList({"Screenshot A.png", "Recording B.mp4"}));
    // No web store installed: only records.
    QCOMPARE(CaptureHistoryItem::combinedHistory(manager, nullptr, true).size(), 2);

    // Identity: "log:"/"web:" and the upper-case UUID; one record gives equal items.
    const CaptureHistoryItem a(manager.events().first()), b(manager.events().first());
    QCOMPARE(a, b);
    QCOMPARE(a.id(), "log:" + manager.events().first().id.toUpper());
    QVERIFY(all.first().id().startsWith("web:"));
    QCOMPARE(all.first().id().mid(4), all.first().id().mid(4).toUpper());
  }

  void searchMatchesKindNameOrDate_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("spaces: everything") << "   " << QStringList({"Café Notes.png", "Recording B.mp4", "Page.png"});
    QTest::newRow("rec: the recording by its kind") << "rec" << QStringList({"Recording B.mp4"});
    QTest::newRow("accents and case aside") << "CAFE" << QStringList({"Café Notes.png"});
    QTest::newRow("web capture by its kind") << "web capt" << QStringList({"Page.png"});
    QTest::newRow("part of the date") << "2031" << QStringList({"Page.png"});
    QTest::newRow("nothing") << "zzz" << QStringList();
  }
  void searchMatchesKindNameOrDate() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    HistoryFixture f;
    const QDateTime date = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    const QString shot = f.write("Café Notes.png");
    const QString movie = f.write("Recording B.mp4");
    writeHistory(f.store, {recordFor(shot, ItemType::screenshot, date), recordFor(movie, ItemType::recording, date.addSecs(-1))});
    LogManager manager(f.store, f.access(), Scheduler::main());
    // The web store writes its own dates: a year only it shows.
    struct FutureDates : WebCaptureHistoryStoreDouble {
      QString formattedDate(const QDateTime&) const override { return QStringLiteral("1 Jan 2031, 00:00"); }
    };
    FutureDates dated;
    dated.add(f.write("Page.png"), date.addSecs(-2));

    CaptureHistoryListModel model(manager, &dated);
    model.setIncludesWebCaptures(true);
    model.setQuery(query);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) names << model.rowData(row).displayName;
    QCOMPARE(names, expected);
  }

  void listFollowsTheStoresAndReadsRowStates() {
    HistoryFixture f;
    const QDateTime date = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    const QString shot = f.write("Shot.png", QByteArray(1500, 'x'));
    const QString notImage = f.write("Notes.txt", "plain text");
    writeHistory(f.store, {recordFor(shot, ItemType::screenshot, date), recordFor(notImage, ItemType::screenshot, date.addSecs(-5))});
    LogManager manager(f.store, f.access(), Scheduler::main());
    WebCaptureHistoryStoreDouble webStore;
    webStore.add(f.write("Page.pdf", "%PDF-1.4 x"), date.addSecs(-10));
    CaptureHistoryListModel model(manager, &webStore);
    model.setIncludesWebCaptures(true);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.rowData(0).sizeText, formattedFileSize(1500));
    QVERIFY(model.rowData(0).isAvailable);
    QVERIFY(model.rowData(0).canConvert);   // a PNG screenshot
    QVERIFY(!model.rowData(1).canConvert);  // a screenshot record that is not an image
    QVERIFY(!model.rowData(2).canConvert);  // a web capture that is a PDF

    // The web store changes: the list follows.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    webStore.stored.clear();
    webStore.changed();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 2);
  }
};

QUILLORA_TEST_MAIN(CaptureHistoryItemTest)
#include "test_capture_history_item.moc"
