#include "platform/testing/test_registry.h"

#include "settings/store/system_colors.h"
#include "fixtures/pixel_contrast.h"
#include "fixtures/render_probe.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_control_bodies.h"
#include "ui/theme/themed_control_styles.h"
#include "ui/theme/views/glassy_toggle_style.h"
#include "ui/theme/views/themed_buttons.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cmath>

namespace {

QColor glassAlpha(QColor c, double a) {
  c.setAlphaF(float(c.alphaF() * a));
  return c;
}

GlassyButtonArgs glassArgs(bool prominent, bool compact) {
  GlassyButtonArgs args;
  args.color = SystemColors::red();
  args.isProminent = prominent;
  args.isCompact = compact;
  args.label = QStringLiteral("Record now");
  args.font = themedFont(QFont(), 13, QFont::Normal);
  return args;
}

QImage paintGlass(const QString& name, const ThemeContext& ctx, const GlassyButtonArgs& args, double pressed) {
  const QSize size = GlassyButtonStyle::size(ctx, args).toSize();
  ControlState state;
  state.pressed = pressed > 0;
  state.pressedAmount = pressed;
  return paintedImage(name, size, ThemeSystemColors::windowBackground(ctx.scheme), [&](QPainter& p) {
    GlassyButtonStyle::paint(p, QRectF(QPointF(0, 0), QSizeF(size)), ctx, args, state);
  });
}

}  // namespace

class GlassyStylesTest : public QObject {
  Q_OBJECT

 private slots:
  // The modern glass plate in both schemes: paddings and radius by size, the fill, and the border
  // by scheme (separator at 2 in light, primary at 0.55 and 2.5 wide in dark; a plain button's
  // raised until it shows).
  void glassPlateFollowsSchemeAndSize_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("prominent");
    QTest::addColumn<bool>("compact");
    QTest::newRow("prominent compact dark") << true << true << true;
    QTest::newRow("plain regular light") << false << false << false;
  }
  void glassPlateFollowsSchemeAndSize() {
    QFETCH(bool, dark);
    QFETCH(bool, prominent);
    QFETCH(bool, compact);
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme::modern, dark ? ColorScheme::dark : ColorScheme::light);
    const GlassyButtonArgs args = glassArgs(prominent, compact);
    const QImage image = paintGlass(QStringLiteral("glass-%1").arg(QTest::currentDataTag()).replace(' ', '-'), ctx, args, 0);
    const QRectF plate = ModernThemeControls::glassyPlateRect(QRectF(image.rect()), args);
    const QFontMetricsF metrics(args.font);
    QCOMPARE(plate.width(), std::ceil(metrics.horizontalAdvance(args.label) + (compact ? 20 : 32)));
    QCOMPARE(plate.height(), std::ceil(metrics.height() + (compact ? 10 : 16)));
    QCOMPARE(ModernThemeControls::glassyPlateMetrics(args).cornerRadius, compact ? 12.0 : 16.0);

    const QColor background = ThemeSystemColors::windowBackground(ctx.scheme);
    // A prominent plate deepens its colour until the white label reads on it.
    const QColor fill = ThemePaint::brightened(prominent ? glassAlpha(ThemePaint::readableFill(args.color, Qt::white, 0.8), 0.8)
                                                         : ThemeSystemColors::controlBackground(ctx.scheme),
                                               0.03);
    const double midY = plate.center().y();
    // Clear of the border and the label, inside the padding.
    QCOMPARE_COLOUR(pixelAt(image, QPointF(plate.left() + 5.5, midY)), over(fill, background), 8);
    // The border straddles the plate's edge; the pixel just inside it is all border over the fill.
    const QColor theirs = dark ? glassAlpha(ThemeSystemColors::primary(ctx.scheme), 0.55)
                               : ThemeSystemColors::separator(ctx.scheme);
    // A plain button's edge is raised until it shows on the window and the cards.
    const QColor border = prominent ? theirs : plainButtonEdge(ctx, theirs);
    QCOMPARE_COLOUR(pixelAt(image, QPointF(plate.left() + 0.5, midY)), over(border, over(fill, background)), 12);
    if (dark) {
      // 2.5 wide: it still reaches a quarter into the second pixel in.
      const QColor second = pixelAt(image, QPointF(plate.left() + 1.5, midY));
      QVERIFY(colourDistance(second, over(fill, background)) > 3);
    }
    if (compact) {
      // A plate tall enough for both radii: inside RR(12) near the corner but outside where RR(16)
      // would round, it is painted.
      GlassyButtonArgs tall = args;
      tall.font = themedFont(QFont(), 40, QFont::Normal);
      const QImage big = paintGlass(QStringLiteral("glass-tall"), ctx, tall, 0);
      const QRectF bigPlate = ModernThemeControls::glassyPlateRect(QRectF(big.rect()), tall);
      const QPainterPath r12 = ThemePaint::roundedRect(bigPlate, 12), r16 = ThemePaint::roundedRect(bigPlate, 16);
      QPointF probe;
      for (double d = 0.5; d < 16 && probe.isNull(); d += 0.1) {
        const QPointF q = bigPlate.topLeft() + QPointF(d, d);
        if (r12.contains(q - QPointF(0.35, 0.35)) && !r16.contains(q)) probe = q;
      }
      QVERIFY(!probe.isNull());
      QVERIFY(colourDistance(pixelAt(big, probe), background) > 30);
    }
  }

  // A plain button is told from what it sits on by its edge: on the window, the sidebar and a card
  // of every theme and scheme, the edge stands out at 3:1 and keeps the theme's hue.
  void plainButtonEdgesShowOnEveryGround_data() {
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("scheme");
    for (QuilloraUITheme theme : {QuilloraUITheme::modern, QuilloraUITheme::classic, QuilloraUITheme::folio,
                                  QuilloraUITheme::performance, QuilloraUITheme::essential, QuilloraUITheme::terrace,
                                  QuilloraUITheme::highContrast})
      for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        if (theme == QuilloraUITheme::highContrast && scheme == ColorScheme::light) continue;  // always dark
        QTest::newRow(qPrintable(QuilloraUIThemes::rawValue(theme) + QLatin1Char('-') + QuilloraUIThemes::rawValue(scheme)))
            << int(theme) << int(scheme);
      }
  }
  void plainButtonEdgesShowOnEveryGround() {
    QFETCH(int, theme);
    QFETCH(int, scheme);
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme(theme), ColorScheme(scheme));
    const GlassyButtonArgs args = glassArgs(false, false);
    const QSize size = GlassyButtonStyle::size(ctx, args).toSize() + QSize(16, 16);
    const QColor window = ThemePaint::composited(ctx.k.background, ctx.dark() ? Qt::black : Qt::white);
    QStringList problems;
    for (const QColor& ground : {window, ThemePaint::composited(ctx.k.surface1, window), ThemePaint::composited(ctx.k.surface2, window)}) {
      const QImage image = paintedImage(QStringLiteral("plain-edge-%1-%2").arg(QTest::currentDataTag(), ground.name().mid(1)), size,
                                        ground, [&](QPainter& p) {
                                          GlassyButtonStyle::paint(p, QRectF(8, 8, size.width() - 16, size.height() - 16), ctx,
                                                                   args, {});
                                        });
      // Along the middle row from the left, short of the label: what differs most from the ground.
      const QRect edge(0, size.height() / 2 - 2, 20, 4);
      const double contrast = PixelContrast::strongestContrast(image, edge, ground);
      if (contrast < 3.0)
        problems << QStringLiteral("on %1: %2:1 (a readable edge: %3)")
                        .arg(ground.name())
                        .arg(contrast, 0, 'f', 2)
                        .arg(plainButtonEdge(ctx, ctx.k.border).name());  // what the theme's edge becomes
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
    // The theme's hue, when its border has one to keep.
    const QColor theirs = ctx.k.border.toHsl();
    const QColor shown = plainButtonEdge(ctx, ctx.k.border).toHsl();
    if (theirs.hslSaturationF() > 0.15 && shown.hslSaturationF() > 0.05)
      QVERIFY2(std::abs(theirs.hslHueF() - shown.hslHueF()) < 0.05,
               qPrintable(QStringLiteral("%1 became %2").arg(ctx.k.border.name(), plainButtonEdge(ctx, ctx.k.border).name())));
  }

  // Pressed, the plate shrinks to 0.95 about its centre: the border leaves the plate's edge.
  void pressedPlateShrinks() {
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme::modern, ColorScheme::dark);
    const GlassyButtonArgs args = glassArgs(true, true);
    const QImage rest = paintGlass(QStringLiteral("glass-rest"), ctx, args, 0);
    const QImage pressed = paintGlass(QStringLiteral("glass-pressed"), ctx, args, 1);
    const QRectF plate = ModernThemeControls::glassyPlateRect(QRectF(rest.rect()), args);
    const QPointF edge(plate.left() + 0.5, plate.center().y());
    QVERIFY(colourDistance(pixelAt(rest, edge), pixelAt(pressed, edge)) > 20);
    // The bright dark-scheme border stands 2.5 % of the width further in.
    const auto brightestColumn = [&](const QImage& image) {
      int best = 0, bestSum = -1;
      for (int x = 0; x < int(plate.left()) + 5; ++x) {  // clear of the label
        const QColor c = image.pixelColor(x, int(plate.center().y()));
        if (c.red() + c.green() + c.blue() > bestSum) bestSum = c.red() + c.green() + c.blue(), best = x;
      }
      return best;
    };
    const int shift = brightestColumn(pressed) - brightestColumn(rest);
    QVERIFY2(std::abs(shift - 0.025 * plate.width()) <= 1.0, qPrintable(QString::number(shift)));
  }

  // The button eases into its pressed size over 0.1 s and back on release.
  void pressEasesOverATenthOfASecond() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* button = rig.add(new GlassyButton(QStringLiteral("Record")));
    rig.show();
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    QElapsedTimer timer;
    timer.start();
    // Not there at once: the press eases in (a jump would be complete before the first wait).
    QVERIFY(button->controlState().pressedAmount < 1.0);
    while (button->controlState().pressedAmount < 1.0 && timer.elapsed() < 2000) QTest::qWait(5);
    QCOMPARE(button->controlState().pressedAmount, 1.0);
    QVERIFY(timer.elapsed() >= 80);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    QTRY_COMPARE(button->controlState().pressedAmount, 0.0);
  }

  // The flat profiles draw every glassy button with the flat body, and switching back to the modern
  // theme draws the glass plate again in the same window.
  void flatProfilesDrawTheFlatBody() {
    ThemeTestRig rig(QStringLiteral("performance"));
    auto* button = rig.add(new GlassyButton(QStringLiteral("Record")));
    button->setProminent(true);
    button->setColor(SystemColors::blue());
    rig.show();
    for (const char* theme : {"performance", "essential"}) {
      rig.setTheme(QString::fromLatin1(theme));
      button->setFixedSize(140, 40);
      const ThemeContext ctx = ThemeEnvironment::context(button);
      const QImage shown = renderedWidget(QStringLiteral("glassy-flat-%1").arg(theme), button);
      GlassyButtonArgs args{SystemColors::blue(), true, false, QStringLiteral("Record"), button->font()};
      QImage expected(shown.size(), QImage::Format_RGB32);
      expected.fill(ctx.d.colors.windowBackground);
      {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        FlatThemeControls::paintLowGPUFlatButton(p, QRectF(button->rect()).adjusted(1, 1, -1, -1), ctx, args, {});
      }
      QCOMPARE(shown, expected);
    }
    button->setMinimumSize(0, 0);
    button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    rig.setTheme(QStringLiteral("modern"));
    GlassyButtonArgs args{SystemColors::blue(), true, false, QStringLiteral("Record"), button->font()};
    QCOMPARE(button->sizeHint(), ModernThemeControls::glassyButtonSize(args).toSize() + QSize(2, 2));
  }

  // Both toggle styles are one: the same drawing in every theme, as switches and as Off/On circles.
  void bothToggleStylesDrawTheSame() {
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"}) {
      ThemeTestRig rig(QString::fromLatin1(theme));
      QAbstractButton* glassy = GlassyToggleStyle{}(nullptr);
      QAbstractButton* orange = OrangeSwitchToggleStyle{}(nullptr);
      rig.add(glassy);
      rig.add(orange);
      glassy->setChecked(true);
      orange->setChecked(true);
      rig.show(QSize(300, 300));
      for (const char* style : {"switchTrack", "onOffCircles"}) {
        rig.settings->setBooleanControlStyle(QString::fromLatin1(style));
        QCoreApplication::processEvents();
        const bool circles = QLatin1String(style) == QLatin1String("onOffCircles");
        QCOMPARE(static_cast<ThemedToggle*>(glassy)->showsOnOffCircles(), circles);
        QCOMPARE(glassy->sizeHint(), orange->sizeHint());
        glassy->setFixedSize(glassy->sizeHint());
        orange->setFixedSize(orange->sizeHint());
        QTest::qWait(300);  // the thumbs settle
        QCOMPARE(glassy->grab().toImage(), orange->grab().toImage());
      }
    }
  }
};

QUILLORA_TEST_MAIN(GlassyStylesTest)
#include "test_glassy_styles.moc"
