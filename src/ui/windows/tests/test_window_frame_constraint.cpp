#include "platform/testing/test_registry.h"

#include "ui/windows/window_frame_constraint.h"

#include <QtTest>

class WindowFrameConstraintTest : public QObject {
  Q_OBJECT

 private slots:
  void keepsEnoughOfTheFrameOnScreen_data() {
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QList<QRectF>>("screens");
    QTest::addColumn<QRectF>("expected");
    const QRectF m1(0, 0, 1920, 1080), m2(1920, 0, 1920, 1080);
    const QList<QRectF> one{m1}, two{m1, m2};

    QTest::newRow("wholly on screen") << QRectF(100, 100, 400, 300) << one << QRectF(100, 100, 400, 300);
    QTest::newRow("80 px showing is enough") << QRectF(-320, 100, 400, 300) << one << QRectF(-320, 100, 400, 300);
    QTest::newRow("50 px left showing stops at 80") << QRectF(-350, 100, 400, 300) << one << QRectF(-320, 100, 400, 300);
    QTest::newRow("a 60 px window shows whole") << QRectF(-40, 100, 60, 300) << one << QRectF(0, 100, 60, 300);
    QTest::newRow("off the right edge") << QRectF(1900, 100, 400, 300) << one << QRectF(1840, 100, 400, 300);
    QTest::newRow("above the top: 28 px") << QRectF(100, -290, 400, 300) << one << QRectF(100, -272, 400, 300);
    QTest::newRow("below the bottom") << QRectF(100, 1070, 400, 300) << one << QRectF(100, 1052, 400, 300);
    QTest::newRow("on a screen now gone") << QRectF(2500, 100, 400, 300) << one << QRectF(1840, 100, 400, 300);
    QTest::newRow("across two screens stays") << QRectF(1800, 100, 400, 300) << two << QRectF(1800, 100, 400, 300);
    QTest::newRow("beyond both: nearest screen") << QRectF(4000, 100, 400, 300) << two << QRectF(3760, 100, 400, 300);
    QTest::newRow("largest overlap wins") << QRectF(1850, -295, 400, 300) << two << QRectF(1850, -272, 400, 300);
    QTest::newRow("no screens") << QRectF(5000, 5000, 10, 10) << QList<QRectF>{} << QRectF(5000, 5000, 10, 10);
    QTest::newRow("degenerate screens ignored") << QRectF(2500, 100, 400, 300) << QList<QRectF>{QRectF(0, 0, 1, 1), m1}
                                                << QRectF(1840, 100, 400, 300);
    QTest::newRow("empty frame unchanged") << QRectF(5000, 100, 0, 300) << one << QRectF(5000, 100, 0, 300);
  }
  void keepsEnoughOfTheFrameOnScreen() {
    QFETCH(QRectF, frame);
    QFETCH(QList<QRectF>, screens);
    QFETCH(QRectF, expected);
    QCOMPARE(constrainedFrame(frame, screens), expected);
  }

  void equalOverlapsGoToTheNearerScreen() {
    // Wholly off both screens, below the seam between them but nearer the right one's centre.
    const QList<QRectF> screens{QRectF(0, 0, 1000, 1000), QRectF(1000, 0, 1000, 1000)};
    const QRectF moved = constrainedFrame(QRectF(1100, 2000, 100, 100), screens);
    QCOMPARE(moved, QRectF(1100, 972, 100, 100));
  }
};

QUILLORA_TEST_MAIN(WindowFrameConstraintTest)
#include "test_window_frame_constraint.moc"
