#include "platform/testing/test_registry.h"
#include "platform/foundation/window_frame_geometry.h"
#include "platform/foundation/window_frame_string.h"

#include <QTest>

namespace {
// Two side-by-side 1920 × 1080 monitors, a panel taking 40 at the top of the first.
const QList<QRectF> kTwoMonitorAreas{QRectF(0, 40, 1920, 1040), QRectF(1920, 0, 1920, 1080)};
}  // namespace

class WindowFrameGeometryTest : public QObject {
  Q_OBJECT
 private slots:
  void restorableFrame_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("restored");
    QTest::newRow("on the first monitor") << "{{100, 100}, {600, 520}}" << true;
    QTest::newRow("across both monitors") << "{{1700, 200}, {600, 520}}" << true;
    QTest::newRow("garbage") << "garbage" << false;
    QTest::newRow("smaller than the minimum") << "{{100, 100}, {100, 100}}" << false;
    QTest::newRow("narrower than the minimum") << "{{100, 100}, {559, 520}}" << false;
    // Only a 60-wide strip lies on the second monitor: the 80 inset misses both.
    QTest::newRow("strip beyond the right edge") << "{{3780, 100}, {600, 520}}" << false;
    QTest::newRow("above every monitor") << "{{100, -500}, {600, 520}}" << false;
    QTest::newRow("negative size") << "{{100, 100}, {-600, 520}}" << false;
  }
  void restorableFrame() {
    QFETCH(QString, stored);
    const auto frame = WindowFrameGeometry::restorableFrame(stored, QSizeF(560, 400), kTwoMonitorAreas);
    QTEST(frame.has_value(), "restored");
    if (frame) QCOMPARE(*frame, *WindowFrameString::decode(stored));
  }

  void nothingStoredOrNoScreenRestoresNothing() {
    QVERIFY(!WindowFrameGeometry::restorableFrame(std::nullopt, QSizeF(1, 1), kTwoMonitorAreas));
    QVERIFY(!WindowFrameGeometry::restorableFrame(QStringLiteral("{{100, 100}, {600, 520}}"), QSizeF(1, 1), {}));
  }

  void centredFrameSitsInTheMiddleOfTheScreen() {
    QCOMPARE(WindowFrameGeometry::centredFrame(QSizeF(600, 520), kTwoMonitorAreas.first()),
             QRectF(660, 300, 600, 520));
    QCOMPARE(WindowFrameGeometry::centredFrame(QSizeF(600, 520), std::nullopt), QRectF(0, 0, 600, 520));
  }

  // A 760 × 620 window on a 1920 × 1080 screen at twice the scale (960 × 540 wide, a panel of 20
  // at the top): shrunk to fit, never below its minimum; what still cannot fit keeps its top-left
  // corner, and the title bar with it, on the screen.
  void newFramesFitTheirScreen_data() {
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSizeF>("minimum");
    QTest::addColumn<QRectF>("frame");
    QTest::newRow("fits") << QSizeF(600, 400) << QSizeF(300, 200) << QRectF(180, 80, 600, 400);
    QTest::newRow("too tall") << QSizeF(760, 620) << QSizeF(640, 500) << QRectF(100, 20, 760, 520);
    QTest::newRow("minimum too tall") << QSizeF(760, 620) << QSizeF(640, 600) << QRectF(100, 20, 760, 600);
    QTest::newRow("minimum too wide") << QSizeF(1040, 640) << QSizeF(1000, 520) << QRectF(0, 20, 1000, 520);
  }
  void newFramesFitTheirScreen() {
    QFETCH(QSizeF, size);
    QFETCH(QSizeF, minimum);
    const QRectF screen(0, 20, 960, 520);
    QTEST(WindowFrameGeometry::fittedCentredFrame(size, minimum, screen), "frame");
    const QRectF centred = WindowFrameGeometry::centredFrame(size, screen);
    QVERIFY(centred.top() >= screen.top() && centred.left() >= screen.left());
  }
};

QUILLORA_TEST_MAIN(WindowFrameGeometryTest)
#include "test_window_frame_geometry.moc"
