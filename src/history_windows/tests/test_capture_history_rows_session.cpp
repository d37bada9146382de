#include "platform/testing/test_registry.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/capture_history_item.h"
#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history/tests/fixtures/web_capture_history_store_double.h"
#include "history_windows/capture_history_list_view.h"
#include "history/recent_capture_thumbnails.h"
#include "history_windows/capture_history_row_view.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/trash.h"
#include "platform/testing/test_environment.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QCursor>
#include <QTest>

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

QStringList menuTexts(QMenu* menu, bool enabledOnly = false) {
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!enabledOnly || action->isEnabled()) texts << action->text();
  return texts;
}

void closeGuideWindows() {
  const auto open = GuideWindowController::openControllers();
  for (GuideWindowController* controller : open) controller->close();
  QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
}

QImage rowsTestImage() {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::green);
  return image;
}

}  // namespace

class CaptureHistoryRowsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }
  void cleanup() { closeGuideWindows(); }

  void aRowOffersItsActionsAndOpensOneGuideWindowPerAction() {
    HistoryFixture f;
    const QString shot = f.captures + "/Screenshot One.png";
    QVERIFY(rowsTestImage().save(shot));
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(shot, LogManager::EventType::screenshot);
    const CaptureHistoryItem item(manager.events().first());

    CaptureHistoryRowView row(item, manager, nullptr);
    row.resize(480, 64);
    row.show();
    QVERIFY(row.previewButton()->isEnabled());
    QCOMPARE(row.previewButton()->toolTip(), QStringLiteral("Preview\u2026"));
    QCOMPARE(row.thumbnailButton()->toolTip(), QStringLiteral("Preview screenshot\u2026"));
    QCOMPARE(row.thumbnailButton()->accessibleName(), "Preview thumbnail for Screenshot One.png");
    QCOMPARE(menuTexts(row.moreMenu()), QStringList({"Rename\u2026", "Convert\u2026", "Move to Trash\u2026", "Show in File Manager"}));
    QCOMPARE(row.moreButton()->toolTip(), "Rename, convert, move to Trash, or show in File Manager");

    // Preview opens the preview guide window with the record; a second click raises the same one.
    QTest::mouseClick(row.previewButton(), Qt::LeftButton);
    QCOMPARE(GuideWindowController::openControllers().size(), 1);
    GuideWindowController* preview = GuideWindowController::openControllers().value(GuideWindowID::capturePreview);
    QVERIFY(preview);
    QTRY_VERIFY(preview->window()->isVisible());
    QCOMPARE(*preview->session().payload()->logEvent(), *item.logEvent());
    QCOMPARE(preview->session().payload()->kind, GuideWindowPayload::Case::capturePreview);
    QWidget* window = preview->window();
    QTest::mouseClick(row.thumbnailButton(), Qt::LeftButton);
    QCOMPARE(GuideWindowController::openControllers().size(), 1);
    QCOMPARE(GuideWindowController::openControllers().value(GuideWindowID::capturePreview)->window(), window);

    // The other actions each open their own window.
    row.moveToTrash();
    row.convert();
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::captureDelete));
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::captureConvertScreenshot));
    QVERIFY(QFileInfo::exists(shot));  // the row itself changes nothing on disk

    // Reveal: one ShowItems call for the file.
    clearDBusMockCalls(kFileManagerService, kFileManagerPath);
    row.reveal();
    QTRY_COMPARE(dbusMockCalls(kFileManagerService, kFileManagerPath, QStringLiteral("ShowItems")).size(), 1);
    const auto call = dbusMockCalls(kFileManagerService, kFileManagerPath, QStringLiteral("ShowItems")).first();
    QCOMPARE(dbusStringList(call.arguments.at(0)), QStringList({QUrl::fromLocalFile(shot).toString(QUrl::FullyEncoded)}));
  }

  // The "…" menu wears the row's colours: on a dark theme it is dark, its items light.
  void theMoreMenuWearsTheRowsColours() {
    HistoryFixture f;
    const QString shot = f.captures + "/Screenshot One.png";
    QVERIFY(rowsTestImage().save(shot));
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(shot, LogManager::EventType::screenshot);
    QWidget list;
    QPalette dark = list.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(24, 24, 26));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, QColor(44, 44, 46));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    list.setPalette(dark);
    auto* row = new CaptureHistoryRowView(CaptureHistoryItem(manager.events().first()), manager, nullptr);
    row->setParent(&list);
    list.resize(480, 64);
    row->resize(480, 64);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    row->moreButton()->click();
    QTRY_VERIFY(row->moreMenu()->isVisible());
    const QImage menu = row->moreMenu()->grab().toImage();
    const QColor middle = menu.pixelColor(menu.width() - 4, menu.height() / 2);
    row->moreMenu()->hide();
    QVERIFY2(middle.lightness() < 90, qPrintable(middle.name()));
  }

  void aTrashedRecordsRowIsDimmedAndOffersNoConversion() {
    HistoryFixture f;
    const QString movie = f.write("Recording Two.mp4", "not really a movie");
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(movie, LogManager::EventType::recording);
    const CaptureHistoryItem item(manager.events().first());
    QVERIFY(Trash::moveToTrash(movie));
    // What the output-folder watcher does after a move: a forced reconciliation.
    QSignalSpy reconciling(&manager, &LogManager::isReconcilingChanged);
    manager.requestReconcile(true);
    QTRY_VERIFY(!reconciling.isEmpty() && !manager.isReconcilingCaptureHistory());

    CaptureHistoryRowView row(item, manager, nullptr);
    row.resize(480, 64);
    row.show();
    QVERIFY(!row.rowData().isAvailable);
    QVERIFY(!row.previewButton()->isEnabled());
    QVERIFY(!row.trashButton()->isEnabled());
    QVERIFY(!row.thumbnailButton()->isEnabled());
    QCOMPARE(row.previewButton()->toolTip(), QStringLiteral("Preview recording\u2026"));
    QCOMPARE(menuTexts(row.moreMenu()), QStringList({"Rename\u2026", "Move to Trash\u2026", "Show in File Manager"}));
    QVERIFY(menuTexts(row.moreMenu(), true).isEmpty());
    QVERIFY(row.moreButton()->isEnabled());
    QTest::mouseClick(row.thumbnailButton(), Qt::LeftButton);
    QVERIFY(GuideWindowController::openControllers().isEmpty());
    // Gone from the list, which never shows trashed files.
    QVERIFY(CaptureHistoryItem::combinedHistory(manager, nullptr, true).isEmpty());
  }

  void aWebCaptureRowUsesTheWebStore() {
    HistoryFixture f;
    LogManager manager(f.store, f.access(), Scheduler::main());
    WebCaptureHistoryStoreDouble web;
    web.add(f.write("Article.pdf", "%PDF-1.4"), QDateTime::currentDateTimeUtc());
    const CaptureHistoryItem item(web.stored.first());
    CaptureHistoryRowView row(item, manager, &web);
    QCOMPARE(row.moreButton()->toolTip(), "Rename, move to Trash, or show in File Manager");
    QVERIFY(!menuTexts(row.moreMenu()).contains("Convert\u2026"));
    QCOMPARE(row.thumbnailButton()->toolTip(), QStringLiteral("Preview web capture\u2026"));
    row.preview();
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::webCapturePreview));
    row.reveal();
    QCOMPARE(web.revealed.size(), 1);
  }

  void theListHasOneLiveRowOverTheHoveredRow() {
    HistoryFixture f;
    LogManager manager(f.store, f.access(), Scheduler::main());
    for (int i = 0; i < 30; ++i) {
      const QString path = f.captures + QStringLiteral("/Screenshot %1.png").arg(i, 2, 10, QChar('0'));
      QVERIFY(rowsTestImage().save(path));
      manager.addEvent(path, LogManager::EventType::screenshot);
    }
    CaptureHistoryListView list(manager, nullptr);
    list.resize(520, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.model()->rowCount(), 30);
    // No widget per record: the live row is the only row widget.
    QCOMPARE(list.findChildren<CaptureHistoryRowView*>().size(), 1);

    const QRect second = list.listView()->visualRect(list.model()->index(1));
    // The server's own pointer is moved too: where it rested when the list appeared, the row beneath it was
    // entered first, and a late motion from it must not take the live row elsewhere.
    QCursor::setPos(list.listView()->viewport()->mapToGlobal(second.center()));
    QTest::mouseMove(list.listView()->viewport(), second.center());
    QTRY_VERIFY(list.liveRow()->isVisible());
    QTRY_COMPARE(list.liveRow()->item(), list.model()->item(1));
    QCOMPARE(list.liveRow()->geometry().top(), second.top());
    // Thumbnails of the rows on screen are made.
    QTRY_VERIFY(!RecentCaptureThumbnailLoader::shared().image(list.model()->item(0).id()).isNull());

    list.setQuery("Screenshot 2");
    QCOMPARE(list.model()->rowCount(), 10);
  }
};

QUILLORA_TEST_MAIN(CaptureHistoryRowsSessionTest)
#include "test_capture_history_rows_session.moc"
