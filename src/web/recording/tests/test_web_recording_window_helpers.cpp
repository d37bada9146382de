// The recording window's frame keys and checks over a scratch defaults domain, and the tab
// thumbnail loader over plain widgets: its three slots, the width cap and stale generations.

#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "web/recording/views/web_recording_tab_thumbnail_loader.h"
#include "web/recording/web_recording_window_frame.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestWebRecordingWindowHelpers : public QObject {
  Q_OBJECT
 private slots:
  void storedFramesMustBeLargeEnoughAndOnAScreen_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("restored");
    const auto frame = [](double x, double y, double w, double h) {
      return WindowFrameString::encode(QRectF(x, y, w, h));
    };
    QTest::newRow("600x400 on the screen") << frame(100, 100, 600, 400) << true;
    QTest::newRow("599 wide") << frame(100, 100, 599, 400) << false;
    QTest::newRow("399 high") << frame(100, 100, 600, 399) << false;
    // Its edge overlaps the screen, but the part inset by 80 lies beyond it.
    QTest::newRow("edge only") << frame(-630, 100, 700, 400) << false;
    QTest::newRow("just inside the inset") << frame(-600, 100, 700, 400) << true;
    QTest::newRow("on the second screen") << frame(2000, 200, 800, 600) << true;
    QTest::newRow("off every screen") << frame(5000, 5000, 900, 700) << false;
    QTest::newRow("garbage") << QStringLiteral("garbage") << false;
  }
  void storedFramesMustBeLargeEnoughAndOnAScreen() {
    QFETCH(QString, stored);
    QFETCH(bool, restored);
    auto defaults = UserDefaults::makeScratch();
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)};
    defaults->set(QStringLiteral("WebRecordingWindowFrame"), stored);
    const auto frame = WebRecordingWindowFrame::storedWindowFrame(*defaults, QUuid::createUuid(), true, screens);
    QCOMPARE(frame.has_value(), restored);
    if (restored) QCOMPARE(WindowFrameString::encode(*frame), stored);
    QVERIFY(!WebRecordingWindowFrame::isFrameOnSomeScreen(QRectF(0, 0, 900, 700), {}));
  }

  void eachWindowKeepsItsOwnKey() {
    auto defaults = UserDefaults::makeScratch();
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080)};
    const QUuid primary = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    WebRecordingWindowFrame::saveWindowFrame(*defaults, primary, true, QRectF(10, 20, 800, 600));
    QCOMPARE(defaults->stringValue(QStringLiteral("WebRecordingWindowFrame")), QStringLiteral("{{10, 20}, {800, 600}}"));
    // Another window never reads the primary key, and writes under its own.
    QCOMPARE(WebRecordingWindowFrame::storedWindowFrame(*defaults, other, false, screens), std::nullopt);
    WebRecordingWindowFrame::saveWindowFrame(*defaults, other, false, QRectF(30, 40, 700, 500));
    const QString otherKey = QStringLiteral("WebRecordingWindowFrame.") + other.toString(QUuid::WithoutBraces).toUpper();
    QCOMPARE(WebRecordingWindowFrame::frameKey(other, false), otherKey);
    QCOMPARE(defaults->stringValue(otherKey), QStringLiteral("{{30, 40}, {700, 500}}"));
    QCOMPARE(defaults->stringValue(QStringLiteral("WebRecordingWindowFrame")), QStringLiteral("{{10, 20}, {800, 600}}"));
    QCOMPARE(WebRecordingWindowFrame::storedWindowFrame(*defaults, primary, true, screens), QRectF(10, 20, 800, 600));
  }

  void thumbnailsAreTakenThreeAtATimeAndCappedAt360() {
    WebRecordingTabThumbnailLoader loader;
    int taken = 0;
    loader.snapshotter = [&taken](QWidget* view) {
      ++taken;
      return WebRecordingTabThumbnailLoader::captureSnapshot(view);
    };
    QList<QWidget*> views;
    QList<QUuid> tabs;
    for (int i = 0; i < 5; ++i) {
      auto* view = new QWidget;
      view->resize(i == 0 ? 1200 : 300, i == 0 ? 800 : 200);
      views << view;
      tabs << QUuid::createUuid();
      loader.requestThumbnail(tabs.last(), view);
    }
    loader.requestThumbnail(tabs.first(), views.first());  // waits already: one picture
    QCOMPARE(loader.inFlightTabIDs().size(), 3);
    QCOMPARE(loader.pendingQueue().size(), 2);
    QVERIFY(loader.isLoading(tabs.at(4)));
    QSignalSpy arrived(&loader, &WebRecordingTabThumbnailLoader::thumbnailsChanged);
    // One picture per event-loop turn; the fourth starts once the first is done.
    QCoreApplication::processEvents();
    QCOMPARE(taken, 1);
    QCOMPARE(loader.inFlightTabIDs().size(), 3);
    QCOMPARE(loader.pendingQueue().size(), 1);
    QTRY_COMPARE(loader.thumbnails().size(), 5);
    QCOMPARE(taken, 5);
    QCOMPARE(arrived.size(), 5);
    QCOMPARE(loader.thumbnail(tabs.at(0))->width(), 360);
    QCOMPARE(loader.thumbnail(tabs.at(0))->height(), 240);
    QCOMPARE(loader.thumbnail(tabs.at(1))->width(), 300);  // never enlarged
    QVERIFY(!loader.isLoading(tabs.at(0)));
    loader.requestThumbnail(tabs.at(0), views.first());  // finished: not taken again
    QCoreApplication::processEvents();
    QCOMPARE(taken, 5);
    qDeleteAll(views);
  }

  void aResetDropsLatePicturesAndTinyViewsGiveNone() {
    WebRecordingTabThumbnailLoader loader;
    QWidget view;
    view.resize(400, 300);
    const QUuid tab = QUuid::createUuid();
    QCOMPARE(loader.thumbnail(tab), std::nullopt);
    QVERIFY(!loader.isLoading(tab));
    loader.requestThumbnail(tab, &view);
    loader.reset();
    QVERIFY(!loader.isLoading(tab));
    QTest::qWait(20);
    QCOMPARE(loader.thumbnail(tab), std::nullopt);

    // A picture being taken while the generation changes is dropped when it arrives.
    loader.snapshotter = [&loader](QWidget* widget) {
      loader.beginGeneration();
      return WebRecordingTabThumbnailLoader::captureSnapshot(widget);
    };
    loader.requestThumbnail(tab, &view);
    QTest::qWait(20);
    QCOMPARE(loader.thumbnail(tab), std::nullopt);
    QVERIFY(loader.inFlightTabIDs().isEmpty());

    loader.snapshotter = nullptr;
    QWidget thin;
    thin.resize(1, 300);
    loader.requestThumbnail(tab, &thin);
    QTest::qWait(20);
    QCOMPARE(loader.thumbnail(tab), std::nullopt);
    QVERIFY(!loader.isLoading(tab));  // a new request is accepted again
    loader.requestThumbnail(tab, &view);
    QTRY_VERIFY(loader.thumbnail(tab).has_value());
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingWindowHelpers)
#include "test_web_recording_window_helpers.moc"
