#include "platform/testing/test_registry.h"

#include "guide/magnifier/mini_magnifier_layout.h"
#include "guide/magnifier/mini_magnifier_session.h"

#include <QSignalSpy>
#include <QtTest>
#include <limits>

// The lens state's normalisation and the geometry every part of the lens shares.
class MiniMagnifierLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void zoomNormalisation_data() {
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("stored");
    QTest::newRow("2.6 down") << 2.6 << 2.5;
    QTest::newRow("2.7 up") << 2.7 << 2.75;
    QTest::newRow("halfway takes the lower") << 1.625 << 1.5;
    QTest::newRow("below range") << 0.5 << 1.5;
    QTest::newRow("above range") << 9.0 << 5.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.5;
    QTest::newRow("a step stays") << 4.25 << 4.25;
  }
  void zoomNormalisation() {
    QFETCH(double, written);
    QFETCH(double, stored);
    MiniMagnifierSession session;
    session.setMagnification(written);
    QCOMPARE(session.magnification(), stored);
  }

  void diameterNormalisation_data() {
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("stored");
    QTest::newRow("below") << 100.0 << 120.0;
    QTest::newRow("above") << 300.0 << 224.0;
    QTest::newRow("inside") << 150.0 << 150.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 224.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 224.0;
  }
  void diameterNormalisation() {
    QFETCH(double, written);
    QFETCH(double, stored);
    MiniMagnifierSession session;
    session.setLensDiameter(130);
    session.setLensDiameter(written);
    QCOMPARE(session.lensDiameter(), stored);
  }

  // Observers see only normalised values, and a write that normalises to the value held is silent.
  void observersSeeNormalisedValues() {
    MiniMagnifierSession session;
    QSignalSpy zoom(&session, &MiniMagnifierSession::magnificationChanged);
    session.setMagnification(2.6);
    QCOMPARE(zoom.count(), 0);
    session.setMagnification(3.1);
    QCOMPARE(zoom.count(), 1);
    QCOMPARE(zoom.first().first().toDouble(), 3.0);
  }

  void labels_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("label");
    QTest::newRow("3") << 3.0 << QStringLiteral("3×");
    QTest::newRow("1.75") << 1.75 << QStringLiteral("1.75×");
    QTest::newRow("2.5") << 2.5 << QStringLiteral("2.5×");
    QTest::newRow("5") << 5.0 << QStringLiteral("5×");
  }
  void labels() {
    QFETCH(double, zoom);
    QFETCH(QString, label);
    QCOMPARE(MiniMagnifierSession::magnificationLabel(zoom), label);
  }

  void layouts_data() {
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("lens");
    QTest::addColumn<double>("barWidth");
    QTest::addColumn<double>("barHeight");
    QTest::addColumn<double>("gap");
    QTest::addColumn<QPointF>("center");
    QTest::newRow("300x200") << QSizeF(300, 200) << 110.0 << 252.0 << 60.0 << 6.0 << QPointF(150, 67);
    QTest::newRow("200x90: the bar gives way") << QSizeF(200, 90) << 8.0 << 198.0 << 52.0 << 6.0 << QPointF(100, 16);
    QTest::newRow("1x500: nothing") << QSizeF(1, 500) << 0.0 << 0.0 << 0.0 << 0.0 << QPointF(0.5, 250);
  }
  void layouts() {
    QFETCH(QSizeF, size);
    QFETCH(double, lens);
    QFETCH(double, barWidth);
    QFETCH(double, barHeight);
    QFETCH(double, gap);
    QFETCH(QPointF, center);
    const MiniMagnifierLayout layout(size, 224);
    QCOMPARE(layout.lensDiameter, lens);
    QCOMPARE(layout.barWidth, barWidth);
    QCOMPARE(layout.barHeight, barHeight);
    QCOMPARE(layout.barGap, gap);
    QCOMPARE(layout.verticalMargin, 12.0);
    if (layout.isUsable()) {
      MiniMagnifierSession session;
      QCOMPARE(session.resolvedCenter(size), center);
    } else {
      QCOMPARE(layout.clampedCenter(QPointF(40, 40), size), center);
    }
  }

  // In 300 x 200 the default centre is both the highest and the lowest y allowed.
  void clampsDragsToTheMargins() {
    MiniMagnifierSession session;
    const QSizeF size(300, 200);
    session.moveLens(QPointF(1000, -50), size);
    QVERIFY(session.userHasMovedLens());
    QCOMPARE(session.center(), QPointF(300 - 1 - 55, 67));
    session.moveLens(QPointF(std::numeric_limits<double>::quiet_NaN(), 90), size);
    QCOMPARE(session.center(), QPointF(150, 67));
  }

  // A moved lens is pulled inside a smaller area and not pushed back when it grows again.
  void movedLensFollowsShrinkingOnly() {
    MiniMagnifierSession session;
    session.moveLens(QPointF(500, 300), QSizeF(600, 500));
    const QPointF moved = session.center();
    session.fitCenter(QSizeF(300, 200));
    QCOMPARE(session.center(), QPointF(244, 67));
    // Larger again: x stays where the smaller area put it; y only moves as far as the (now
    // larger) lens needs to fit.
    session.fitCenter(QSizeF(600, 500));
    QCOMPARE(session.center(), QPointF(244, 124));
    QCOMPARE(moved, QPointF(487, 300));
  }

  // Too small for a lens: the stored centre stays as it is.
  void tinyAreaKeepsStoredCenter() {
    MiniMagnifierSession session;
    session.fitCenter(QSizeF(300, 200));
    QCOMPARE(session.resolvedCenter(QSizeF(200, 30)), QPointF(150, 67));
  }

  void assembly() {
    const QSizeF size(300, 200);
    const MiniMagnifierLayout layout(size, 224);
    const auto geometry = layout.assemblyGeometry(QPointF(150, 67), size);
    QCOMPARE(geometry.frame, QRectF(24, 12, 252, 176));
    QCOMPARE(geometry.lens, QRectF(71, 0, 110, 110));
    QCOMPARE(geometry.bar, QRectF(0, 116, 252, 60));
    // Near the right edge the bar stays 1 point inside while the lens goes on.
    const auto right = layout.assemblyGeometry(QPointF(244, 67), size);
    QCOMPARE(right.frame.right(), 299.0);
    QCOMPARE(right.lens.center().x() + right.frame.left(), 244.0);
  }
};

QUILLORA_TEST_MAIN(MiniMagnifierLayoutTest)
#include "test_mini_magnifier_layout.moc"
