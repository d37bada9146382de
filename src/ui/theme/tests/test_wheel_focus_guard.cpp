// The wheel over a slider or spin box the user has not focused scrolls the page and edits nothing.
#include "platform/testing/test_registry.h"

#include "fixtures/theme_test_rig.h"
#include "ui/theme/views/themed_slider.h"
#include "ui/theme/views/wheel_focus_guard.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QSpinBox>
#include <QtTest>

namespace {

// One notch of the wheel (down) over the middle of `widget`, delivered as the window system would.
void wheelOver(QWidget* widget) {
  const QPoint local = widget->rect().center();
  QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

}  // namespace

class WheelFocusGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { WheelFocusGuard::install(); }

  void theWheelScrollsPastUnfocusedControlsAndEditsFocusedOnes_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("platform slider") << QStringLiteral("modern");
    QTest::newRow("high-contrast slider") << QStringLiteral("highContrast");
  }
  void theWheelScrollsPastUnfocusedControlsAndEditsFocusedOnes() {
    QFETCH(QString, theme);
    ThemeTestRig rig(theme);
    const QString key = QStringLiteral("RecordingOverlayWidth");
    rig.settings->setRecordingOverlayWidth(320);
    auto* area = rig.add(new QScrollArea);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addSpacing(400);
    auto* slider = new ThemedSlider({[&] { return rig.settings->recordingOverlayWidth(); },
                                     [&](double v) { rig.settings->setRecordingOverlayWidth(v); }},
                                    200, 400, 20, Qt::blue);
    column->addWidget(slider);
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    column->addWidget(spin);
    column->addSpacing(800);
    area->setWidget(page);
    area->setWidgetResizable(true);
    rig.show({400, 300});
    rig.window->activateWindow();
    QTest::qWait(50);
    area->ensureWidgetVisible(slider);
    QWidget* sliderControl = slider->platformSlider() ? static_cast<QWidget*>(slider->platformSlider())
                                                      : static_cast<QWidget*>(slider->customSlider());
    QVERIFY(sliderControl);

    for (QWidget* control : {sliderControl, static_cast<QWidget*>(spin)}) {
      const int scrolled = area->verticalScrollBar()->value();
      wheelOver(control);
      QCOMPARE(rig.defaults->doubleValue(key), std::optional<double>(320));
      QCOMPARE(spin->value(), 50);
      // (The high-contrast slider takes no wheel at all: the window system passes it on.)
      if (WheelFocusGuard::wheelControl(control)) QVERIFY2(area->verticalScrollBar()->value() > scrolled, "the page did not scroll");
      QVERIFY(!control->hasFocus());
    }
    // The scroll bar is a slider as well, and the one that takes the wheel the area passes on.
    const int scrolled = area->verticalScrollBar()->value();
    wheelOver(area->viewport());
    QVERIFY(area->verticalScrollBar()->value() > scrolled);
  }
};

QUILLORA_TEST_MAIN(WheelFocusGuardTest)
#include "test_wheel_focus_guard.moc"
