#include "platform/testing/test_registry.h"
#include "platform/foundation/user_defaults.h"
#include "tools/floating_toolkit/floating_panel_position_store.h"

#include <QTest>

namespace {

// Two side-by-side 1920 × 1080 screens, the first primary, each with 30 pixels of panel on top.
QList<FloatingPanelScreen> twoScreens() {
  return {{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050), true},
          {QRect(1920, 0, 1920, 1080), QRect(1920, 30, 1920, 1050), false}};
}

}  // namespace

class FloatingPanelPositionStoreTest : public QObject {
  Q_OBJECT
 private slots:
  // A drop 340 × 52 at a point; where the panel ends and whether that was stored.
  void dropAlignsWithinThreshold_data() {
    QTest::addColumn<QPoint>("dropped");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<bool>("stored");
    QTest::newRow("20 from the left") << QPoint(20, 500) << QPoint(0, 500) << true;
    QTest::newRow("33 from every edge") << QPoint(900, 500) << QPoint(900, 500) << false;
    QTest::newRow("33 from the left") << QPoint(33, 500) << QPoint(33, 500) << false;
    QTest::newRow("exactly 32 from the left") << QPoint(32, 500) << QPoint(0, 500) << true;
    QTest::newRow("10 from top and right: the corner") << QPoint(1920 - 340 - 10, 40) << QPoint(1580, 30) << true;
    QTest::newRow("bottom edge") << QPoint(600, 1080 - 52 - 5) << QPoint(600, 1028) << true;
    QTest::newRow("second screen's left edge") << QPoint(1930, 500) << QPoint(1920, 500) << true;
    // A panel as wide as the area minus 10: left 5 and right 5 tie, and the right edge wins.
    QTest::newRow("tie: right wins") << QPoint(5, 500) << QPoint(1920 - 1910, 500) << true;
  }
  void dropAlignsWithinThreshold() {
    QFETCH(QPoint, dropped);
    QFETCH(QPoint, expected);
    QFETCH(bool, stored);
    auto defaults = UserDefaults::makeScratch();
    FloatingPanelPositionStore store(*defaults);
    const QSize size = QString::fromLatin1(QTest::currentDataTag()).startsWith("tie") ? QSize(1910, 52) : QSize(340, 52);
    const std::optional<QPoint> aligned = store.alignToNearestEdge(QRect(dropped, size), twoScreens());
    QCOMPARE(aligned.value_or(dropped), expected);
    QCOMPARE(aligned.has_value(), stored);
    QCOMPARE(store.savedOrigin().has_value(), stored);
    if (stored) QCOMPARE(*store.savedOrigin(), expected);
  }

  void movesAreIgnoredWhileHandlingIsOff() {
    auto defaults = UserDefaults::makeScratch();
    FloatingPanelPositionStore store(*defaults);
    store.windowMoveHandlingEnabled = false;
    QVERIFY(!store.alignToNearestEdge(QRect(5, 500, 340, 52), twoScreens()));
    QVERIFY(!store.savedOrigin());
  }

  void savedOriginReading() {
    auto defaults = UserDefaults::makeScratch();
    FloatingPanelPositionStore store(*defaults);
    QVERIFY(!store.savedOrigin());
    defaults->set(FloatingPanelPositionStore::originYKey(), 400.0);
    QVERIFY(!store.savedOrigin());  // only X says an origin was saved
    defaults->remove(FloatingPanelPositionStore::originYKey());
    defaults->set(FloatingPanelPositionStore::originXKey(), 120.0);
    QCOMPARE(*store.savedOrigin(), QPoint(120, 0));  // a missing Y reads 0: the top edge once clamped
    QCOMPARE(FloatingPanelPositionStore::clampedOrigin(*store.savedOrigin(), QSize(340, 52), twoScreens()), QPoint(120, 30));
    defaults->set(FloatingPanelPositionStore::originYKey(), QStringLiteral("abc"));
    QCOMPARE(*store.savedOrigin(), QPoint(120, 0));
  }

  void clamping_data() {
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("inside stays") << QPoint(500, 500) << QSize(340, 52) << QPoint(500, 500);
    QTest::newRow("gone display: into the main screen") << QPoint(9000, 9000) << QSize(340, 52) << QPoint(1580, 1028);
    QTest::newRow("under the top panel") << QPoint(2500, 5) << QSize(340, 52) << QPoint(2500, 30);
    QTest::newRow("past the right edge") << QPoint(1800, 500) << QSize(340, 52) << QPoint(1580, 500);
    QTest::newRow("larger than the area: right and top win") << QPoint(100, 100) << QSize(2000, 1200) << QPoint(-80, 30);
  }
  void clamping() {
    QFETCH(QPoint, origin);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(FloatingPanelPositionStore::clampedOrigin(origin, size, twoScreens()), expected);
  }

  void initialPlacement() {
    QList<FloatingPanelScreen> screens = twoScreens();
    std::swap(screens[0], screens[1]);  // the primary screen, wherever it is listed
    QCOMPARE(*FloatingPanelPositionStore::initialOrigin(QSize(340, 52), screens), QPoint(1920 - 20 - 340, 1080 - 60 - 52));
    QVERIFY(!FloatingPanelPositionStore::initialOrigin(QSize(340, 52), {}));
    QCOMPARE(FloatingPanelPositionStore::clampedOrigin(QPoint(7, 8), QSize(10, 10), {}), QPoint(7, 8));
  }
};

QUILLORA_TEST_MAIN(FloatingPanelPositionStoreTest)
#include "test_floating_panel_position_store.moc"
