#include "platform/testing/test_registry.h"
#include "fixtures/magnifier_settings_rig.h"
#include "tools/magnifier/toolkit_magnifier_focus_compositor.h"
#include "tools/magnifier/toolkit_magnifier_shape_path.h"

#include <QPainter>
#include <QTest>

namespace {

// The compositor drawn over white, as a viewer sees the screen beneath.
QImage dimmedWhite(const ToolkitMagnifierFocusCompositor& compositor, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  compositor.paint(painter);
  return image;
}

}  // namespace

class ToolkitMagnifierFocusCompositorTest : public QObject {
  Q_OBJECT
 private slots:
  void dimsOutsideTheLensShapeOnly_data() {
    QTest::addColumn<ToolkitMagnifierShape>("shape");
    QTest::addColumn<QPoint>("cornerInside");  // inside the lens square; inside the shape only for the square
    QTest::newRow("circle") << ToolkitMagnifierShape::circle << QPoint(105, 105);
    QTest::newRow("rounded rectangle") << ToolkitMagnifierShape::roundedRectangle << QPoint(102, 102);
    QTest::newRow("square") << ToolkitMagnifierShape::square << QPoint(102, 102);
  }
  void dimsOutsideTheLensShapeOnly() {
    QFETCH(ToolkitMagnifierShape, shape);
    QFETCH(QPoint, cornerInside);
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    state.setShape(shape);
    state.setFocusModeEnabled(true);
    ToolkitMagnifierFocusCompositor compositor;
    compositor.update(QRectF(100, 100, 200, 200), state, QRectF(0, 0, 400, 400));
    const QImage image = dimmedWhite(compositor, QSize(400, 400));
    QVERIFY(qAbs(qGreen(image.pixel(20, 20)) - 140) <= 2);  // 0.45 of black over white
    QCOMPARE(qGreen(image.pixel(200, 200)), 255);
    QCOMPARE(qGreen(image.pixel(200, 103)), 255);  // near the top edge, inside every shape
    const bool cornerDimmed = qGreen(image.pixel(cornerInside)) < 200;
    QCOMPARE(cornerDimmed, shape != ToolkitMagnifierShape::square);
  }

  void offMeansNothingWhateverTheIntensity() {
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    state.setDimIntensity(0.8);
    state.setEdgeSoftness(1);
    ToolkitMagnifierFocusCompositor compositor;
    compositor.update(QRectF(100, 100, 200, 200), state, QRectF(0, 0, 400, 400));
    QCOMPARE(compositor.dimmingOpacity(), 0.0);
    QVERIFY(!compositor.featherVisible());
    QCOMPARE(dimmedWhite(compositor, QSize(400, 400)).pixel(10, 10), qRgb(255, 255, 255));
  }

  void feather_data() {
    QTest::addColumn<double>("softness");
    QTest::addColumn<double>("band");
    QTest::addColumn<double>("shadow");
    QTest::newRow("0: none") << 0.0 << 0.0 << 0.0;
    QTest::newRow("0.05: at least 2") << 0.05 << 2.0 << 0.8;
    QTest::newRow("0.5") << 0.5 << 18.0 << 8.0;
    QTest::newRow("1") << 1.0 << 36.0 << 16.0;
  }
  void feather() {
    QFETCH(double, softness);
    QFETCH(double, band);
    QFETCH(double, shadow);
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    state.setFocusModeEnabled(true);
    state.setEdgeSoftness(softness);
    ToolkitMagnifierFocusCompositor compositor;
    compositor.update(QRectF(100, 100, 200, 200), state, QRectF(0, 0, 400, 400));
    QCOMPARE(compositor.featherBandWidth(), band);
    QCOMPARE(compositor.featherShadowRadius(), shadow);
    if (band > 0) {
      QCOMPARE(compositor.featherRect(), QRectF(100 - band / 2, 100 - band / 2, 200 + band, 200 + band));
      QCOMPARE(qGreen(dimmedWhite(compositor, QSize(400, 400)).pixel(200, 200)), 255);  // never inside the lens
    }
    compositor.update(std::nullopt, state, QRectF(0, 0, 400, 400));  // the lens is on another display
    QVERIFY(!compositor.featherVisible());
    QVERIFY(qAbs(qGreen(dimmedWhite(compositor, QSize(400, 400)).pixel(200, 200)) - 140) <= 2);
  }

  void roundedCornersFollowTheirRectangle() {
    QCOMPARE(ToolkitMagnifierShapePath::cornerRadius(QRectF(0, 0, 200, 200)), 32.0);
    QCOMPARE(ToolkitMagnifierShapePath::cornerRadius(QRectF(-9, -9, 218, 218)), 0.16 * 218);
  }
};

QUILLORA_TEST_MAIN(ToolkitMagnifierFocusCompositorTest)
#include "test_toolkit_magnifier_focus_compositor.moc"
