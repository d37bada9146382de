#include "platform/testing/test_registry.h"
#include "fixtures/magnifier_settings_rig.h"
#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>

class ToolkitMagnifierStateTest : public QObject {
  Q_OBJECT
 private slots:
  void creationClampsAndDecodesWithoutWriting_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("dim");
    QTest::addColumn<ToolkitMagnifierShape>("shape");
    QTest::addColumn<ToolkitMagnifierOutlineColor>("color");
    using S = ToolkitMagnifierShape;
    using C = ToolkitMagnifierOutlineColor;
    QTest::newRow("defaults") << QVariantMap{} << 2.5 << 0.45 << S::circle << C::orange;
    QTest::newRow("out of range") << QVariantMap{{"ToolkitMagnifierZoomLevel", 9.0}, {"ToolkitMagnifierDimIntensity", -1.0}}
                                  << 5.0 << 0.0 << S::circle << C::orange;
    QTest::newRow("Rounded_Rectangle, BLUE")
        << QVariantMap{{"ToolkitMagnifierLensShape", "Rounded_Rectangle"}, {"ToolkitMagnifierOutlineColor", "BLUE"}} << 2.5
        << 0.45 << S::roundedRectangle << C::blue;
    QTest::newRow("roundedrectangle, red")
        << QVariantMap{{"ToolkitMagnifierLensShape", "ROUNDEDRECTANGLE"}, {"ToolkitMagnifierOutlineColor", "red"}} << 2.5
        << 0.45 << S::roundedRectangle << C::orange;
    QTest::newRow("SQUARE") << QVariantMap{{"ToolkitMagnifierLensShape", "SQUARE"}} << 2.5 << 0.45 << S::square << C::orange;
    QTest::newRow("triangle") << QVariantMap{{"ToolkitMagnifierLensShape", "triangle"}} << 2.5 << 0.45 << S::circle
                              << C::orange;
  }
  void creationClampsAndDecodesWithoutWriting() {
    QFETCH(QVariantMap, stored);
    QFETCH(double, zoom);
    QFETCH(double, dim);
    QFETCH(ToolkitMagnifierShape, shape);
    QFETCH(ToolkitMagnifierOutlineColor, color);
    MagnifierSettingsRig rig;
    for (auto it = stored.begin(); it != stored.end(); ++it) rig.defaults->set(it.key(), it.value());
    rig.defaults->set(QStringLiteral("ToolkitMagnifierIsEnabled"), true);
    AppSettings& settings = rig.create();
    ToolkitMagnifierState state(settings, rig.scheduler);
    rig.scheduler.advance(10);
    QCOMPARE(state.zoomLevel(), zoom);
    QCOMPARE(state.dimIntensity(), dim);
    QCOMPARE(state.shape(), shape);
    QCOMPARE(state.outlineColor(), color);
    QVERIFY(!state.isEnabled());  // a lens shown before quitting starts hidden
    QVERIFY(!state.trackingMode().frozen);
    QVERIFY2(rig.writtenKeys.isEmpty(), qPrintable(rig.writtenKeys.join(',')));
  }

  void strictDecodingIsExact() {
    QCOMPARE(ToolkitMagnifierShapes::fromRawValue(QStringLiteral("Circle")), std::nullopt);
    QCOMPARE(ToolkitMagnifierShapes::fromRawValue(QStringLiteral("rounded_rectangle")),
             std::optional(ToolkitMagnifierShape::roundedRectangle));
    QCOMPARE(ToolkitMagnifierOutlineColors::fromRawValue(QStringLiteral("Blue")), std::nullopt);
  }

  void clampedAssignmentsPublishThenClampAndWriteOnce_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("assigned");
    QTest::addColumn<double>("kept");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("size 600") << "size" << 600.0 << 520.0;
    QTest::newRow("size 100") << "size" << 100.0 << 120.0;
    QTest::newRow("zoom NaN") << "zoom" << nan << 1.5;
    QTest::newRow("size NaN") << "size" << nan << 120.0;
    QTest::newRow("dim NaN") << "dim" << nan << 0.0;
    QTest::newRow("softness NaN") << "softness" << nan << 0.0;
    QTest::newRow("dim in range") << "dim" << 0.3 << 0.3;
  }
  void clampedAssignmentsPublishThenClampAndWriteOnce() {
    QFETCH(QString, field);
    QFETCH(double, assigned);
    QFETCH(double, kept);
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    struct Field {
      void (ToolkitMagnifierState::*set)(double);
      double (ToolkitMagnifierState::*get)() const;
      void (ToolkitMagnifierState::*signal)(double);
      const char* key;
    };
    const QMap<QString, Field> fields{
        {"size", {&ToolkitMagnifierState::setSize, &ToolkitMagnifierState::size, &ToolkitMagnifierState::sizeChanged,
                  "ToolkitMagnifierSize"}},
        {"zoom", {&ToolkitMagnifierState::setZoomLevel, &ToolkitMagnifierState::zoomLevel,
                  &ToolkitMagnifierState::zoomLevelChanged, "ToolkitMagnifierZoomLevel"}},
        {"dim", {&ToolkitMagnifierState::setDimIntensity, &ToolkitMagnifierState::dimIntensity,
                 &ToolkitMagnifierState::dimIntensityChanged, "ToolkitMagnifierDimIntensity"}},
        {"softness", {&ToolkitMagnifierState::setEdgeSoftness, &ToolkitMagnifierState::edgeSoftness,
                      &ToolkitMagnifierState::edgeSoftnessChanged, "ToolkitMagnifierEdgeSoftness"}}};
    const Field f = fields.value(field);
    QSignalSpy published(&state, f.signal);
    (state.*f.set)(assigned);
    QCOMPARE((state.*f.get)(), kept);
    QCOMPARE(published.last().at(0).toDouble(), kept);
    QCOMPARE(published.size(), assigned == kept ? 1 : 2);
    if (published.size() == 2 && !std::isnan(assigned)) QCOMPARE(published.first().at(0).toDouble(), assigned);
    QCOMPARE(rig.writtenKeys, QStringList{QString::fromLatin1(f.key)});
    QCOMPARE(rig.stored(QString::fromLatin1(f.key)).toDouble(), kept);
  }

  void zoomStepsStopAtTheBounds() {
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    state.setZoomLevel(4.9);
    rig.writtenKeys.clear();
    state.zoomIn(0.25);
    QCOMPARE(state.zoomLevel(), 5.0);
    QCOMPARE(rig.writtenKeys, QStringList{"ToolkitMagnifierZoomLevel"});
    QCOMPARE(rig.stored("ToolkitMagnifierZoomLevel").toDouble(), 5.0);
    state.zoomIn(0.25);
    QCOMPARE(state.zoomLevel(), 5.0);
    state.setZoomLevel(1.5);
    state.zoomOut(0.25);
    QCOMPARE(state.zoomLevel(), 1.5);
  }

  void shapeAndColourReachTheSettingsLaterInOrder() {
    MagnifierSettingsRig rig;
    AppSettings& settings = rig.create();
    ToolkitMagnifierState state(settings, rig.scheduler);
    state.setShape(ToolkitMagnifierShape::square);
    state.setShape(ToolkitMagnifierShape::circle);
    state.setOutlineColor(ToolkitMagnifierOutlineColor::blue);
    QCOMPARE(settings.toolkitMagnifierOutlineColor(), QStringLiteral("orange"));  // not during the assignment
    rig.scheduler.runPending();
    QCOMPARE(settings.toolkitMagnifierLensShape(), QStringLiteral("circle"));
    QCOMPARE(state.shape(), ToolkitMagnifierShape::circle);  // the queued "square" did not come back
    QCOMPARE(settings.toolkitMagnifierOutlineColor(), QStringLiteral("blue"));
  }

  // Written through the settings object, so that it never holds a stale value.
  void focusModeIsWrittenThroughTheSettingsObject() {
    MagnifierSettingsRig rig;
    AppSettings& settings = rig.create();
    ToolkitMagnifierState state(settings, rig.scheduler);
    state.toggleFocusMode();
    QVERIFY(state.focusModeEnabled());
    QVERIFY(settings.toolkitMagnifierFocusModeEnabled());
    QCOMPARE(rig.stored("ToolkitMagnifierFocusModeEnabled"), QVariant(true));
  }

  void changesMadeElsewhereReachTheLiveStateClampedWithoutWriteBack() {
    MagnifierSettingsRig rig;
    AppSettings& settings = rig.create();
    ToolkitMagnifierState state(settings, rig.scheduler);
    QSignalSpy look(&state, &ToolkitMagnifierState::lookChanged);
    settings.setToolkitMagnifierSize(300);
    settings.setToolkitMagnifierLensShape(QStringLiteral("square"));
    settings.setToolkitMagnifierFocusModeEnabled(true);
    settings.setToolkitMagnifierFixedPositionX(77);
    QCOMPARE(state.size(), 300.0);
    QCOMPARE(state.shape(), ToolkitMagnifierShape::square);
    QVERIFY(state.focusModeEnabled());
    QCOMPARE(state.position().x(), 77.0);
    QCOMPARE(look.size(), 3);
    QCOMPARE(rig.writtenKeys, (QStringList{"ToolkitMagnifierSize", "ToolkitMagnifierLensShape",
                                           "ToolkitMagnifierFocusModeEnabled", "ToolkitMagnifierFixedPositionX"}));
  }

  void freezing() {
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    state.sessionLensCenter = QPointF(300, 200);
    state.sessionLensDisplayID = 7;
    state.setFrozen(true);  // hidden: nothing
    QVERIFY(!state.trackingMode().frozen);
    QVERIFY(rig.writtenKeys.isEmpty());

    state.setEnabled(true);
    rig.writtenKeys.clear();
    state.setFrozen(true);
    state.setFrozen(true);
    QCOMPARE(state.trackingMode(), ToolkitMagnifierTrackingMode::frozenAt({QPointF(300, 200), 7}));
    QCOMPARE(rig.writtenKeys, (QStringList{"ToolkitMagnifierFixedPositionX", "ToolkitMagnifierFixedPositionY"}));
    state.sessionLensCenter = QPointF(10, 10);
    state.setFrozen(false);
    QVERIFY(!state.trackingMode().frozen);
    QCOMPARE(state.position(), QPointF(300, 200));
  }
};

QUILLORA_TEST_MAIN(ToolkitMagnifierStateTest)
#include "test_toolkit_magnifier_state.moc"
