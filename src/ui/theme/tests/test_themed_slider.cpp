#include "platform/testing/test_registry.h"

#include "ui/theme/theme_paint.h"

#include "fixtures/render_probe.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/views/themed_slider.h"

#include <QSlider>
#include <QtTest>
#include <cmath>

namespace {

// The caller's state: the bound value and what the editing callback heard.
struct SliderState {
  double value = 0;
  QList<bool> editing;
  DoubleBinding binding() {
    return {[this] { return value; }, [this](double v) { value = v; }};
  }
  std::function<void(bool)> callback() {
    return [this](bool e) { editing << e; };
  }
};

ThemedSlider* addSlider(ThemeTestRig& rig, SliderState& state, double lower, double upper,
                        std::optional<double> step, int width) {
  auto* slider = new ThemedSlider(state.binding(), lower, upper, step, Qt::red, state.callback());
  slider->setFixedWidth(width);
  rig.add(slider);
  rig.window->layout()->setAlignment(slider, Qt::AlignLeft);
  return slider;
}

}  // namespace

class ThemedSliderTest : public QObject {
  Q_OBJECT

 private slots:
  void geometry_data() {
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");  // 0: none
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("drag past the end") << 0.0 << 100.0 << 0.0 << "drag" << 210.0 << 100.0;
    QTest::newRow("tap at the thumb's half") << 0.0 << 100.0 << 0.0 << "tap" << 12.0 << 0.0;
    QTest::newRow("tap before the start") << 0.0 << 100.0 << 0.0 << "tap" << 0.0 << 0.0;
    QTest::newRow("tap in the middle") << 0.0 << 100.0 << 0.0 << "tap" << 112.0 << 50.0;
    QTest::newRow("step 3, middle") << 1.0 << 10.0 << 3.0 << "drag" << 100.0 << 6.0;
    QTest::newRow("step 3, near the start") << 1.0 << 10.0 << 3.0 << "drag" << 200.0 * 0.4 / 9 << 1.0;
    QTest::newRow("step 2, halves away from zero") << -10.0 << 10.0 << 2.0 << "drag" << 130.0 << 4.0;
    QTest::newRow("step 2, negative half") << -10.0 << 10.0 << 2.0 << "drag" << 70.0 << -4.0;
    QTest::newRow("empty range") << 5.0 << 5.0 << 0.0 << "drag" << 150.0 << 5.0;
    QTest::newRow("empty range, tap") << 5.0 << 5.0 << 1.0 << "tap" << 3.0 << 5.0;
  }
  void geometry() {
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, step);
    QFETCH(QString, gesture);
    QFETCH(double, x);
    QFETCH(double, expected);
    ModernGradientSliderGeometry g{224, lower, upper, step > 0 ? std::optional<double>(step) : std::nullopt, 24, 6};
    const double v = gesture == "drag" ? g.valueForDrag(x) : g.valueForTap(x);
    QCOMPARE(v, expected);
  }

  void thumbAndFillPlacement() {
    const ModernGradientSliderGeometry g{224, 0, 100, std::nullopt, 24, 6};
    QCOMPARE(g.thumbOffset(50), 100.0);
    QCOMPARE(g.fillWidth(50), 112.0);
    QCOMPARE(g.thumbOffset(150), 300.0);  // drawn unclamped
    // No span: at the leading edge, never NaN.
    for (const ModernGradientSliderGeometry& none :
         {ModernGradientSliderGeometry{224, 5, 5, std::nullopt, 24, 6}, ModernGradientSliderGeometry{20, 5, 10, std::nullopt, 24, 6}}) {
      QCOMPARE(none.thumbOffset(7), 0.0);
      QCOMPARE(none.valueForDrag(10), 5.0);
      QCOMPARE(none.valueForTap(10), 5.0);
    }
  }

  void highContrastSliderUnderThePointer() {
    ThemeTestRig rig(QStringLiteral("highContrast"));
    SliderState state;
    state.value = 50;
    ThemedSlider* slider = addSlider(rig, state, 0, 100, std::nullopt, 224);
    rig.show(QSize(300, 100));
    ModernGradientSlider* custom = slider->customSlider();
    QVERIFY(custom && !slider->platformSlider());
    QCOMPARE(custom->size(), QSize(224, 24));
    const ThemeContext ctx = ThemeEnvironment::context(custom);
    const QImage image = renderedWidget("slider-high-contrast-50", custom);
    QCOMPARE_COLOUR(image.pixelColor(60, 12), ctx.k.sliderFill, 3);  // fill
    QCOMPARE_COLOUR(image.pixelColor(112, 12), ctx.k.sliderThumbOnAccent, 3);  // thumb centre
    // The track beyond it shows on the window and on a card at 3:1.
    for (const QColor& ground : {ctx.k.background, ctx.k.surface2})
      QVERIFY2(ThemePaint::contrastRatio(image.pixelColor(180, 12), ground) >= 3.0,
               qPrintable(image.pixelColor(180, 12).name() + QStringLiteral(" on ") + ground.name()));

    // A drag on the thumb: told once at its start and once at its end.
    QTest::mousePress(custom, Qt::LeftButton, {}, QPoint(112, 12));
    QVERIFY(custom->isDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 12), custom->mapToGlobal(QPointF(150, 12)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(custom, &move);
    QMouseEvent further(QEvent::MouseMove, QPointF(210, 12), custom->mapToGlobal(QPointF(210, 12)), Qt::NoButton,
                        Qt::LeftButton, {});
    QCoreApplication::sendEvent(custom, &further);
    QCOMPARE(state.value, 100.0);
    QCOMPARE(state.editing, QList<bool>{true});
    QTest::mouseRelease(custom, Qt::LeftButton, {}, QPoint(210, 12));
    QCOMPARE(state.editing, (QList<bool>{true, false}));
    QVERIFY(!custom->isDragging());

    // A tap on the track sets the value, silently.
    QTest::mouseClick(custom, Qt::LeftButton, {}, QPoint(12, 12));
    QCOMPARE(state.value, 0.0);
    QCOMPARE(state.editing.size(), 2);
  }

  void steppedDragThroughTheWidget() {
    ThemeTestRig rig(QStringLiteral("highContrast"));
    SliderState state;
    state.value = 1;
    ThemedSlider* slider = addSlider(rig, state, 1, 10, 3.0, 224);
    rig.show(QSize(300, 100));
    ModernGradientSlider* custom = slider->customSlider();
    QTest::mousePress(custom, Qt::LeftButton, {}, QPoint(5, 12));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 12), custom->mapToGlobal(QPointF(100, 12)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(custom, &move);
    QTest::mouseRelease(custom, Qt::LeftButton, {}, QPoint(100, 12));
    QCOMPARE(state.value, 6.0);
  }

  // Nothing to divide by: taps and drags write the lower bound.
  void badRanges_data() {
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("width");
    QTest::newRow("5…5") << 5.0 << 224;
    QTest::newRow("5…10 on 20 pixels") << 10.0 << 20;
  }
  void badRanges() {
    QFETCH(double, upper);
    QFETCH(int, width);
    ThemeTestRig rig(QStringLiteral("highContrast"));
    SliderState state;
    state.value = 5;
    ThemedSlider* slider = addSlider(rig, state, 5, upper, std::nullopt, width);
    rig.show(QSize(300, 100));
    ModernGradientSlider* custom = slider->customSlider();
    renderedWidget(QStringLiteral("slider-bad-range-%1").arg(width), custom);
    state.value = 7;
    QTest::mouseClick(custom, Qt::LeftButton, {}, QPoint(width - 2, 12));
    QCOMPARE(state.value, 5.0);
    state.value = 5;
    QTest::mousePress(custom, Qt::LeftButton, {}, QPoint(4, 12));
    QMouseEvent move(QEvent::MouseMove, QPointF(width, 12), custom->mapToGlobal(QPointF(width, 12)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(custom, &move);
    QTest::mouseRelease(custom, Qt::LeftButton, {}, QPoint(width, 12));
    QCOMPARE(state.value, 5.0);
    QVERIFY(!std::isnan(state.value));
  }

  void platformSliderElsewhere() {
    ThemeTestRig rig(QStringLiteral("terrace"));
    SliderState state;
    state.value = 4;
    ThemedSlider* slider = addSlider(rig, state, 1, 10, 3.0, 224);
    rig.show(QSize(300, 100));
    QSlider* platform = slider->platformSlider();
    QVERIFY(platform && !slider->customSlider());
    const ThemeContext ctx = ThemeEnvironment::context(slider);
    QCOMPARE(platform->palette().color(QPalette::Highlight), ctx.k.sliderFill);  // not the caller's red
    QCOMPARE(platform->maximum(), 3);  // 1, 4, 7, 10
    QCOMPARE(platform->value(), 1);
    platform->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(state.value, 7.0);
    emit platform->sliderPressed();
    emit platform->sliderReleased();
    QCOMPARE(state.editing, (QList<bool>{true, false}));

    rig.setTheme(QStringLiteral("highContrast"));
    QVERIFY(slider->customSlider());
    QVERIFY(!slider->platformSlider());
  }
};

QUILLORA_TEST_MAIN(ThemedSliderTest)
#include "test_themed_slider.moc"
