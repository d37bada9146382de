#include "platform/testing/test_registry.h"

#include "markup/crop_area_geometry.h"
#include "markup/crop_preset.h"
#include "markup/crop_snap.h"
#include "markup/tests/markup_test_support.h"
#include "platform/foundation/user_defaults.h"

#include <QTest>
#include <cmath>
#include <limits>

using CropAreaGeometry::Handle;
Q_DECLARE_METATYPE(Handle)

class CropGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void snapPicksTheNearestCandidateWithinTheThreshold_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QList<double>>("candidates");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("expected");
    QTest::newRow("3 to 0") << 3.0 << QList<double>{0, 100} << 6.0 << 0.0;
    QTest::newRow("97 to 100") << 97.0 << QList<double>{0, 100} << 6.0 << 100.0;
    QTest::newRow("93 stays") << 93.0 << QList<double>{0, 100} << 6.0 << 93.0;
    QTest::newRow("6 at the threshold") << 6.0 << QList<double>{0, 100} << 6.0 << 0.0;
    QTest::newRow("tie goes later") << 4.0 << QList<double>{0, 8} << 6.0 << 8.0;
    QTest::newRow("no threshold") << 3.0 << QList<double>{0, 100} << 0.0 << 3.0;
    QTest::newRow("no candidates") << 3.0 << QList<double>{} << 6.0 << 3.0;
  }
  void snapPicksTheNearestCandidateWithinTheThreshold() {
    QFETCH(double, value);
    QFETCH(QList<double>, candidates);
    QFETCH(double, threshold);
    QFETCH(double, expected);
    QCOMPARE(CropSnap::snap(value, candidates, threshold), expected);
  }

  void rectangleEdgesSnapEachOnTheirOwn() {
    QCOMPARE(CropSnap::snapRect({3, 50, 90, 40}, {100, 100}, 6), QRectF(0, 50, 93, 40));
    QCOMPARE(CropSnap::snapRect({0, 0, 100, 100}, {100, 100}, 6), QRectF(0, 0, 100, 100));
    QCOMPARE(CropSnap::snapRect({3, 50, 90, 40}, {100, 100}, -1), QRectF(3, 50, 90, 40));
  }

  void presetsHaveTheirOrderRatiosAndStoredForms() {
    QCOMPARE(CropPresets::allCases().size(), 6);
    QCOMPARE(CropPresets::allCases().last(), CropPreset::ratio16x9);
    QCOMPARE(*CropPresets::aspectRatio(CropPreset::original, {1200, 800}), 1.5);
    QVERIFY(!CropPresets::aspectRatio(CropPreset::original, {1200, 0}));
    QVERIFY(!CropPresets::aspectRatio(CropPreset::freeform, {1200, 800}));
    QCOMPARE(*CropPresets::aspectRatio(CropPreset::ratio16x9, {10, 900}), 16.0 / 9.0);
    QCOMPARE(CropPresets::title(CropPreset::square), QString("1 : 1 (Square)"));
    QCOMPARE(CropPresets::fromRawValue("ratio16x9"), CropPreset::ratio16x9);
    QVERIFY(!CropPresets::fromRawValue("Ratio16x9"));

    auto defaults = UserDefaults::makeScratch();
    QCOMPARE(CropPresets::storedPreset(*defaults), CropPreset::freeform);
    QVERIFY(CropPresets::storedSnapEnabled(*defaults));
    defaults->set(CropPresets::kLastPresetKey, QString("Ratio16x9"));
    QCOMPARE(CropPresets::storedPreset(*defaults), CropPreset::freeform);
    CropPresets::storePreset(*defaults, CropPreset::ratio3x2);
    QCOMPARE(defaults->stringOr(CropPresets::kLastPresetKey, {}), QString("ratio3x2"));
    QCOMPARE(CropPresets::storedPreset(*defaults), CropPreset::ratio3x2);
  }

  void handlesAreHitCornersFirst() {
    const QRectF r(100, 100, 200, 100);
    QCOMPARE(CropAreaGeometry::handleAt({110, 112}, r), Handle::topLeft);
    QCOMPARE(CropAreaGeometry::handleAt({200, 195}, r), Handle::bottom);
    QCOMPARE(CropAreaGeometry::handleAt({314, 150}, r), Handle::right);
    QCOMPARE(CropAreaGeometry::handleAt({150, 150}, r), Handle::move);
    QVERIFY(!CropAreaGeometry::handleAt({50, 50}, r));
    // A tiny rectangle is all handles.
    QCOMPARE(CropAreaGeometry::handleAt({105, 105}, QRectF(100, 100, 12, 12)), Handle::topLeft);
  }

  void resizeHonoursRatioAndAnchor_data() {
    QTest::addColumn<Handle>("handle");
    QTest::addColumn<QRectF>("start");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<std::optional<double>>("ratio");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("right 16:9") << Handle::right << QRectF(100, 100, 160, 90) << QPointF(160, 0)
                                << std::optional<double>(16.0 / 9.0) << QRectF(100, 55, 320, 180);
    QTest::newRow("topLeft flips free") << Handle::topLeft << QRectF(100, 100, 100, 100) << QPointF(150, 130)
                                        << std::optional<double>() << QRectF(200, 200, 50, 30);
    QTest::newRow("topLeft flips locked") << Handle::topLeft << QRectF(100, 100, 100, 100) << QPointF(150, 150)
                                          << std::optional<double>(1.0) << QRectF(200, 200, 50, 50);
    QTest::newRow("bottom square") << Handle::bottom << QRectF(100, 100, 100, 100) << QPointF(0, 50)
                                   << std::optional<double>(1.0) << QRectF(75, 100, 150, 150);
  }
  void resizeHonoursRatioAndAnchor() {
    QFETCH(Handle, handle);
    QFETCH(QRectF, start);
    QFETCH(QPointF, delta);
    QFETCH(std::optional<double>, ratio);
    QFETCH(QRectF, expected);
    QCOMPARE(CropAreaGeometry::resizedRect(handle, start, delta.x(), delta.y(), ratio), expected);
  }

  void dragStepsStayInsideTheImage() {
    CropAreaGeometry::DragStep step{Handle::move, {100, 100, 200, 100}, {1000, 1000}, 1, std::nullopt, false};
    QCOMPARE(CropAreaGeometry::dragResult(step, 5000, 0), QRectF(800, 100, 200, 100));
    step.handle = Handle::right;
    QCOMPARE(CropAreaGeometry::dragResult(step, -195, 0), QRectF(100, 100, 10, 100));
    // Snapping reaches 6 view points: 12 image pixels at zoom 0.5.
    step.snapping = true;
    step.zoomScale = 0.5;
    QCOMPARE(CropAreaGeometry::dragResult(step, 689, 0), QRectF(100, 100, 900, 100));
    step.zoomScale = 0;  // a broken zoom divides by 0.1, never by zero
    QCOMPARE(CropAreaGeometry::dragResult(step, 650, 0), QRectF(100, 100, 900, 100));
  }

  void clampKeepsTenPixelsAndTurnsNonNumbersSane() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QCOMPARE(CropAreaGeometry::clampedToImage({-5, -5, 3, 3}, {100, 100}), QRectF(0, 0, 10, 10));
    QCOMPARE(CropAreaGeometry::clampedToImage({nan, 20, 50, 50}, {100, 100}).width(), 10.0);
    QCOMPARE(CropAreaGeometry::clampedToImage({0, 0, 50, 50}, {5, 5}), QRectF(0, 0, 10, 10));
    QCOMPARE(CropAreaGeometry::sanitized({0, 0, inf, 10}, {40, 30}), QRectF(0, 0, 40, 30));
    QCOMPARE(CropAreaGeometry::sanitized({1, 2, 3, 4}, {40, 30}), QRectF(1, 2, 3, 4));
  }
};

QUILLORA_TEST_MAIN(CropGeometryTest)
#include "test_crop_geometry.moc"
