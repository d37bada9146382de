#include "platform/testing/test_registry.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_toggle.h"

#include <QEnterEvent>
#include <QtTest>

namespace {

QImage render(QWidget* widget) {
  QCoreApplication::processEvents();
  return widget->grab().toImage();
}

// A point inside RR(inner) but outside RR(outer) of the same rectangle near its top-left corner.
QPointF pointBetweenCorners(const QRectF& rect, double inner, double outer) {
  const QPainterPath a = ThemePaint::roundedRect(rect, inner), b = ThemePaint::roundedRect(rect, outer);
  for (double d = 0.5; d < outer; d += 0.5)
    if (a.contains(rect.topLeft() + QPointF(d, d)) && !b.contains(rect.topLeft() + QPointF(d, d)))
      return rect.topLeft() + QPointF(d, d);
  return {};
}

void sendEnter(QWidget* w) {
  QEnterEvent enter(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
  QCoreApplication::sendEvent(w, &enter);
}

// A selected option without accent fill ("MP4") and an unselected one ("MOV"), both 100 × 44.
struct SelectedAndPlainOptions {
  SelectableOptionButton* selected;
  SelectableOptionButton* plain;
};
SelectedAndPlainOptions addSelectedAndPlainOptions(ThemeTestRig& rig) {
  auto* selected = rig.add(new SelectableOptionButton(QStringLiteral("MP4")));
  selected->setSelected(true);
  selected->setShowsAccentFill(false);
  selected->setFixedSize(100, 44);
  auto* plain = rig.add(new SelectableOptionButton(QStringLiteral("MOV")));
  plain->setFixedSize(100, 44);
  return {selected, plain};
}

}  // namespace

class ThemedControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void switchesTakeTheirThemesTrack_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QSize>("track");
    QTest::newRow("modern") << "modern" << QSize(56, 32);
    QTest::newRow("classic") << "classic" << QSize(56, 32);
    QTest::newRow("performance") << "performance" << QSize(56, 32);
    QTest::newRow("essential") << "essential" << QSize(56, 32);
    QTest::newRow("folio") << "folio" << QSize(52, 28);
    QTest::newRow("highContrast") << "highContrast" << QSize(60, 32);
  }
  void switchesTakeTheirThemesTrack() {
    QFETCH(QString, theme);
    QFETCH(QSize, track);
    ThemeTestRig rig(theme);
    auto* toggle = rig.add(new ThemedToggle(QStringLiteral("Sound")));
    rig.show();
    QCOMPARE(toggle->switchRect().size().toSize(), track);
    const ThemeContext ctx = ThemeEnvironment::context(toggle);
    const QRectF r = toggle->switchRect();
    const double travel = switchGeometry(toggle->switchBody()).travel;

    QImage off = render(toggle);
    // Off: track fill at the trailing end, thumb (the primary text colour) left of centre.
    QCOMPARE_COLOUR(pixelAt(off, r.center() + QPointF(r.width() / 2 - 5, 0)), over(ctx.k.toggleOff, ctx.d.colors.windowBackground), 6);
    const QColor offThumb = toggle->switchBody() == SwitchBody::borderedSwitch ? ctx.k.toggleThumb : ctx.d.colors.primaryText;
    QCOMPARE_COLOUR(pixelAt(off, r.center() - QPointF(travel, 0)), over(offThumb, ctx.d.colors.windowBackground), 6);
    // Nothing of the switch outside its track.
    QCOMPARE_COLOUR(pixelAt(off, QPointF(r.left() - 3, r.center().y())), ctx.d.colors.windowBackground, 2);

    QTest::mouseClick(toggle, Qt::LeftButton, {}, r.center().toPoint());
    QVERIFY(toggle->isChecked());
    QTRY_COMPARE(toggle->thumbPosition(), 1.0);
    QImage on = render(toggle);
    const QColor onThumb =
        toggle->switchBody() == SwitchBody::borderedSwitch ? ctx.k.toggleThumbOnAccent : ctx.k.toggleThumb;
    QCOMPARE_COLOUR(pixelAt(on, r.center() + QPointF(travel, 0)), over(onThumb, ctx.d.colors.windowBackground), 6);
    QCOMPARE_COLOUR(pixelAt(on, r.center() - QPointF(r.width() / 2 - 5, 0)), over(ctx.k.toggleOn, ctx.d.colors.windowBackground), 6);
  }

  void controlStyleChangeReachesShownToggles() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* toggle = rig.add(new ThemedToggle(QStringLiteral("Sound")));
    rig.show();
    const QSize switchSize = toggle->sizeHint();
    rig.settings->setBooleanControlStyle(QStringLiteral("onOffCircles"));
    QVERIFY(toggle->showsOnOffCircles());
    QTRY_VERIFY(toggle->height() >= 44);
    QVERIFY(toggle->sizeHint().width() > switchSize.width());
  }

  void labelIsNoTapTarget() {
    ThemeTestRig rig(QStringLiteral("classic"));
    auto* toggle = rig.add(new ThemedToggle(QStringLiteral("A long label")));
    rig.show();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(10, toggle->height() / 2));
    QVERIFY(!toggle->isChecked());
  }

  // The on/off circles replace the switch in every theme.
  void onOffCirclesInEveryTheme() {
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases()) {
      ThemeTestRig rig(QuilloraUIThemes::rawValue(theme));
      rig.settings->setBooleanControlStyle(QStringLiteral("onOffCircles"));
      auto* toggle = rig.add(new ThemedToggle(QStringLiteral("Sound")));
      rig.show();
      QVERIFY(toggle->showsOnOffCircles());
      QCOMPARE(toggle->circleRect(false).size(), QSizeF(44, 44));
      QCOMPARE(toggle->circleRect(true).size(), QSizeF(44, 44));
      QCOMPARE(toggle->circleRect(true).left() - toggle->circleRect(false).right(), 8.0);

      QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->circleRect(true).center().toPoint());
      QVERIFY(toggle->isChecked());
      QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->circleRect(true).center().toPoint());
      QVERIFY2(toggle->isChecked(), "tapping the chosen circle keeps its value");
      // "On" chosen: filled with the (colour-vision adjusted) green, below its label, deepened
      // where needed so that the label reads.
      const QImage image = render(toggle);
      const QColor fill = pixelAt(image, toggle->circleRect(true).center() + QPointF(0, 15));
      const QColor green = colorblindAdjustedColor(SystemColors::green());
      const QColor window = ThemeEnvironment::context(toggle).d.colors.windowBackground;
      // (Essential maps every colour to its own grey or black: there the fill is that colour.)
      const bool greenHue = colourDistance(fill, green) < 40 ||
                            (std::abs(fill.hslHueF() - green.hslHueF()) < 0.06 && fill.hslSaturationF() > 0.3);
      QVERIFY2(greenHue && colourDistance(fill, window) > 60, qPrintable(QuilloraUIThemes::rawValue(theme) + " " + fill.name()));
      QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->circleRect(false).center().toPoint());
      QVERIFY(!toggle->isChecked());
    }
  }

  void disabledBorderedSwitchIgnoresClicks() {
    ThemeTestRig rig(QStringLiteral("highContrast"));
    auto* toggle = rig.add(new ThemedToggle(QStringLiteral("Sound")));
    toggle->setEnabled(false);
    rig.show();
    const QRectF r = toggle->switchRect();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, r.center().toPoint());
    QVERIFY(!toggle->isChecked());
    const ThemeContext ctx = ThemeEnvironment::context(toggle);
    const QImage image = render(toggle);
    // Track at half opacity; the thumb fully opaque.
    QCOMPARE_COLOUR(pixelAt(image, r.center() + QPointF(r.width() / 2 - 6, 0)),
                    over(atPercent(ctx.k.toggleOff, 50), ctx.d.colors.windowBackground), 6);
    QCOMPARE_COLOUR(pixelAt(image, r.center() - QPointF(14, 0)), ctx.k.toggleThumb, 6);
  }

  void flatThemesFlipAtOnceModernAnimates() {
    ThemeTestRig flat(QStringLiteral("performance"));
    auto* flatToggle = flat.add(new ThemedToggle(QStringLiteral("Sound")));
    flat.show();
    QTest::mouseClick(flatToggle, Qt::LeftButton, {}, flatToggle->switchRect().center().toPoint());
    QCOMPARE(flatToggle->thumbPosition(), 1.0);

    ThemeTestRig modern(QStringLiteral("modern"));
    auto* toggle = modern.add(new ThemedToggle(QStringLiteral("Sound")));
    modern.show();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    QVERIFY(toggle->thumbPosition() < 1.0);
    QList<double> seen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000 && toggle->thumbPosition() != 1.0) {
      QTest::qWait(15);
      seen << toggle->thumbPosition();
    }
    QCOMPARE(toggle->thumbPosition(), 1.0);
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](double v) { return v > 0.05 && v < 0.95; }));
  }

  void compactFlatButtonHasRadiusTwelve() {
    for (const char* theme : {"performance", "essential"}) {
      ThemeTestRig rig(QString::fromLatin1(theme));
      auto* compact = rig.add(new GlassyButton(QStringLiteral("Go")));
      compact->setCompact(true);
      compact->setFixedSize(80, 40);
      rig.show();
      const ThemeContext ctx = ThemeEnvironment::context(compact);
      const QRectF bounds = QRectF(compact->rect()).adjusted(1, 1, -1, -1);
      const QImage image = render(compact);
      // Inside RR(12) but outside the theme's own control radius (16 or 8) tells them apart.
      const double own = ctx.d.spacing.controlRadius;
      const QPointF probe = own > 12 ? pointBetweenCorners(bounds, 12, own) : pointBetweenCorners(bounds, own, 12);
      QVERIFY(!probe.isNull());
      const bool painted = colourDistance(pixelAt(image, probe), ctx.d.colors.windowBackground) > 3;
      QCOMPARE(painted, own > 12);
    }
  }

  void prominentHighContrastButtonTakesTheAccent() {
    ThemeTestRig rig(QStringLiteral("highContrast"));
    auto* button = rig.add(new GlassyButton(QStringLiteral("Record")));
    button->setColor(SystemColors::red());
    button->setProminent(true);
    button->setFixedSize(140, 40);
    rig.show();
    const ThemeContext ctx = ThemeEnvironment::context(button);
    const QColor window = ctx.d.colors.windowBackground;
    const QPointF probe(8, 20);  // in the padding, clear of the label and the outline
    QCOMPARE_COLOUR(pixelAt(render(button), probe), ctx.k.accent, 4);
    sendEnter(button);
    QVERIFY(button->isHovered());
    QCOMPARE_COLOUR(pixelAt(render(button), probe), over(atPercent(ctx.k.accent, 88), window), 4);
    button->setDown(true);
    QCOMPARE_COLOUR(pixelAt(render(button), probe), over(atPercent(ctx.k.accent, 78), window), 4);
  }

  void selectedClassicOptionWithoutFillHasTwoPointBorder() {
    ThemeTestRig rig(QStringLiteral("classic"));
    const auto [selected, plain] = addSelectedAndPlainOptions(rig);
    rig.show();
    const ThemeContext ctx = ThemeEnvironment::context(selected);
    const QColor window = ctx.d.colors.windowBackground;
    // The border straddles the edge at x = 1: two points cover pixel 0 whole, one point only half.
    const QColor border = over(atPercent(ThemeSystemColors::primary(ctx.scheme), 45), window);
    const QImage a = render(selected);
    QCOMPARE_COLOUR(pixelAt(a, QPointF(0.5, 22)), border, 12);
    QCOMPARE_COLOUR(pixelAt(a, QPointF(1.5, 22)), border, 12);
    const QImage b = render(plain);
    // Unselected: one point of the separator, which only half covers pixel 0.
    QVERIFY(colourDistance(pixelAt(b, QPointF(0.5, 22)), window) < colourDistance(pixelAt(a, QPointF(0.5, 22)), window));
  }
  void highContrastOptionAndIconButtons() {
    ThemeTestRig rig(QStringLiteral("highContrast"));
    const auto [selected, plain] = addSelectedAndPlainOptions(rig);
    auto* filled = rig.add(new SelectableOptionButton(QStringLiteral("GIF")));
    filled->setSelected(true);
    filled->setAccentColor(SystemColors::red());
    filled->setFixedSize(100, 44);
    auto* circle = rig.add(new SelectableOptionButton(QStringLiteral("On")));
    circle->setSelected(true);
    circle->setOptionLayout(SelectableOptionButtonLayout::circle);
    circle->setAccentColor(SystemColors::green());
    auto* icon = rig.add(new SelectorIconButton(QStringLiteral("gearshape")));
    icon->setFixedSize(40, 30);
    rig.show(QSize(300, 400));
    const ThemeContext ctx = ThemeEnvironment::context(selected);
    // Selected without fill: the strong border, 3 points; unselected: the border, 2 points.
    QCOMPARE_COLOUR(pixelAt(render(selected), QPointF(1.5, 22)), ctx.k.borderStrong, 3);
    QCOMPARE_COLOUR(pixelAt(render(plain), QPointF(1.5, 22)), ctx.k.border, 3);
    QCOMPARE_COLOUR(pixelAt(render(plain), QPointF(4.5, 22)), ctx.k.surface2, 3);
    // A filled segment shows the theme accent whatever its maker's colour; a filled circle keeps it.
    QCOMPARE_COLOUR(pixelAt(render(filled), QPointF(6.5, 22)), ctx.k.accent, 3);
    QCOMPARE_COLOUR(pixelAt(render(circle), QPointF(circle->width() / 2.0, circle->height() / 2.0 + 15)),
                    SystemColors::green(), 3);
    QCOMPARE(circle->sizeHint(), QSize(46, 46));
    // The icon button has no background at rest and the hover surface under the pointer.
    QCOMPARE_COLOUR(pixelAt(render(icon), QPointF(3.5, 15)), ctx.d.colors.windowBackground, 2);
    sendEnter(icon);
    QCOMPARE_COLOUR(pixelAt(render(icon), QPointF(3.5, 15)), ctx.k.hoverSurface, 2);
  }
};

QUILLORA_TEST_MAIN(ThemedControlsTest)
#include "test_themed_controls.moc"
