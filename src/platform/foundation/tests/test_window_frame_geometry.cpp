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
};

QUILLORA_TEST_MAIN(WindowFrameGeometryTest)
#include "test_window_frame_geometry.moc"
