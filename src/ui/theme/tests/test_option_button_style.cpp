#include "platform/testing/test_registry.h"

#include "fixtures/pixel_contrast.h"
#include "fixtures/render_probe.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_control_styles.h"
#include "ui/theme/views/themed_buttons.h"

#include <QHBoxLayout>
#include <QtTest>

namespace {

QImage paintOption(const QString& name, const ThemeContext& ctx, const SelectableOptionButtonArgs& args,
                   ControlState state = {}) {
  return paintedImage(name, {140, 64}, Qt::white, [&](QPainter& p) {
    const QRectF bounds = args.layout == SelectableOptionButtonLayout::circle ? QRectF(48, 10, 44, 44)
                                                                             : QRectF(20, 12, 100, 40);
    SelectableOptionButtonStyle::paint(p, bounds, ctx, args, state);
  });
}

}  // namespace

class OptionButtonStyleTest : public QObject {
  Q_OBJECT

 private slots:
  // A disabled option looks disabled in every theme: its label in the theme's disabled text
  // colour (what the theme's other disabled texts read as), made to read at 3:1 on the body where
  // that colour is too faint, and a primary one without the accent
  // fill that marks it as the thing to press.
  void aDisabledOptionLooksDisabled_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("primary");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      for (const bool primary : {true, false})
        QTest::addRow("%s, %s", theme, primary ? "primary" : "plain") << QString::fromLatin1(theme) << primary;
  }
  void aDisabledOptionLooksDisabled() {
    QFETCH(QString, theme);
    QFETCH(bool, primary);
    const ThemeContext ctx = ThemeContext::make(*QuilloraUIThemes::fromRawValue(theme), ColorScheme::light);
    SelectableOptionButtonArgs args;
    args.isSelected = primary;
    args.showsAccentFill = true;
    args.accentColor = QColor(0, 150, 136);
    args.label = QStringLiteral("Convert all");
    const QColor window = ThemePaint::composited(ctx.k.background, Qt::white);
    auto paintAs = [&](bool enabled) {
      ControlState state;
      state.enabled = enabled;
      return paintedImage(QStringLiteral("option-%1-%2-%3").arg(theme, primary ? "primary" : "plain", enabled ? "on" : "off"),
                          {140, 64}, window, [&](QPainter& p) { SelectableOptionButtonStyle::paint(p, QRectF(20, 12, 100, 40), ctx, args, state); });
    };
    const QImage enabled = paintAs(true), disabled = paintAs(false);
    const QPoint inBody(26, 32);  // inside the body, left of the label
    const QColor body = disabled.pixelColor(inBody);
    if (primary)
      QVERIFY2(ThemePaint::contrastRatio(body, enabled.pixelColor(inBody)) > 1.1,
               qPrintable(QStringLiteral("the disabled body %1 is the enabled one's %2").arg(body.name(), enabled.pixelColor(inBody).name())));
    // The label's cores: the pixel that stands out most from the body.
    const QRect label(36, 20, 68, 24);
    QColor ink = body;
    for (int y = label.top(); y <= label.bottom(); ++y)
      for (int x = label.left(); x <= label.right(); ++x)
        if (ThemePaint::contrastRatio(disabled.pixelColor(x, y), body) > ThemePaint::contrastRatio(ink, body))
          ink = disabled.pixelColor(x, y);
    QCOMPARE_COLOUR(ink, ThemePaint::readableText(ThemePaint::composited(ctx.k.textDisabled, body), body, 3.0), 12);
    QVERIFY2(ThemePaint::contrastRatio(ink, body) >= 2.9,
             qPrintable(QStringLiteral("label %1 on %2").arg(ink.name(), body.name())));
  }

  // A chosen option's label reads on its fill whatever the option stands on: the window itself
  // (a mode switcher, a row of actions) or a card. A see-through fill shows each ground through.
  void aChosenOptionReadsOnTheWindowAndOnACard_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("onCard");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      for (const bool dark : {false, true})
        for (const bool onCard : {false, true})
          QTest::addRow("%s %s, on the %s", theme, dark ? "dark" : "light", onCard ? "card" : "window")
              << QString::fromLatin1(theme) << dark << onCard;
  }
  void aChosenOptionReadsOnTheWindowAndOnACard() {
    QFETCH(QString, theme);
    QFETCH(bool, dark);
    QFETCH(bool, onCard);
    const ThemeContext ctx =
        ThemeContext::make(*QuilloraUIThemes::fromRawValue(theme), dark ? ColorScheme::dark : ColorScheme::light);
    const QColor ground = ThemePaint::composited(onCard ? ctx.k.surface2 : ctx.k.background, dark ? Qt::black : Qt::white);
    const double needed = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    SelectableOptionButtonArgs args;
    args.isSelected = true;
    args.showsAccentFill = true;
    args.cornerRadius = 8;
    args.label = QStringLiteral("Archive");
    for (const QColor& accent : {ctx.k.accent, QColor(88, 86, 214), QColor(0, 150, 136)}) {
      args.accentColor = accent;
      const QImage image = paintedImage(QStringLiteral("option-chosen-%1-%2-%3-%4")
                                            .arg(theme, dark ? "dark" : "light", onCard ? "card" : "window", accent.name().mid(1)),
                                        {140, 64}, ground, [&](QPainter& p) {
                                          SelectableOptionButtonStyle::paint(p, QRectF(20, 12, 100, 40), ctx, args, {});
                                        });
      const QColor body = image.pixelColor(26, 32);  // inside the body, left of the label
      const double shown = PixelContrast::strongestContrast(image, QRect(34, 20, 72, 24), body);
      QVERIFY2(shown >= needed, qPrintable(QStringLiteral("accent %1: %2:1 on %3")
                                               .arg(accent.name())
                                               .arg(shown, 0, 'f', 2)
                                               .arg(body.name())));
    }
  }

  void sizeRules_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("circle");
    QTest::addColumn<bool>("metrics");
    QTest::addColumn<int>("font");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<double>("horizontal");
    QTest::newRow("modern") << "modern" << false << false << false << 14 << 12.0 << 10.0;
    QTest::newRow("modern compact") << "modern" << true << false << false << 12 << 6.0 << 8.0;
    QTest::newRow("flat compact") << "performance" << true << false << false << 12 << 6.0 << 8.0;
    QTest::newRow("essential circle") << "essential" << true << true << false << 11 << 6.0 << 8.0;
    QTest::newRow("modern circle") << "modern" << false << true << false << 11 << 12.0 << 10.0;
    QTest::newRow("metrics beat compact") << "modern" << true << false << true << 13 << 5.0 << 7.0;
    QTest::newRow("metrics, flat") << "performance" << true << true << true << 13 << 5.0 << 7.0;
  }
  void sizeRules() {
    QFETCH(QString, theme);
    QFETCH(bool, compact);
    QFETCH(bool, circle);
    QFETCH(bool, metrics);
    QFETCH(int, font);
    QFETCH(double, vertical);
    QFETCH(double, horizontal);
    const ThemeContext ctx = ThemeContext::make(*QuilloraUIThemes::fromRawValue(theme), ColorScheme::light);
    SelectableOptionButtonArgs args;
    args.isCompact = compact;
    args.layout = circle ? SelectableOptionButtonLayout::circle : SelectableOptionButtonLayout::roundedRect;
    if (metrics) args.layoutMetrics = SegmentLayoutMetrics{13, 5, 7, 4};
    args.label = QStringLiteral("MP4");
    const OptionButtonLayout layout = SelectableOptionButtonStyle::effectiveLayout(args);
    QCOMPARE(layout.font.pixelSize(), font);
    QCOMPARE(layout.font.weight(), QFont::DemiBold);
    QCOMPARE(layout.verticalPadding, vertical);
    QCOMPARE(layout.horizontalPadding, horizontal);
    const QSizeF size = SelectableOptionButtonStyle::size(ctx, args);
    if (circle) {
      QCOMPARE(size, QSizeF(44, 44));
    } else {
      const QFontMetricsF m(layout.font);
      QCOMPARE(size, QSizeF(std::ceil(m.horizontalAdvance(args.label) + 2 * horizontal),
                            std::ceil(m.height() + 2 * vertical)));
    }
  }

  // Selected without accent fill: a 2-point stroke of primary at 0.45, over the unselected fill.
  void modernSelectedWithoutFill() {
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme::modern, ColorScheme::light);
    SelectableOptionButtonArgs args;
    args.isSelected = true;
    args.showsAccentFill = false;
    args.accentColor = QColor(0, 122, 255);
    args.cornerRadius = 10;
    const QImage selected = paintOption("option-modern-selected-plain", ctx, args);
    const QColor primary = atPercent(ThemeSystemColors::primary(ColorScheme::light), 45);
    QVERIFY(std::abs(strokeWidthAlongRow(selected, 32, 14, 26, primary) - 2.0) < 0.4);
    QCOMPARE_COLOUR(selected.pixelColor(30, 20), over(ctx.k.surface2, Qt::white), 4);  // gradient starts at surface2
    args.isSelected = false;
    const QImage plain = paintOption("option-modern-plain", ctx, args);
    QVERIFY(std::abs(strokeWidthAlongRow(plain, 32, 14, 26, ThemeSystemColors::separator(ColorScheme::light)) - 1.0) < 0.4);
    // Filled: the accent, deepened until its white label reads at 4.5:1.
    args.isSelected = true;
    args.showsAccentFill = true;
    const QImage filled = paintOption("option-modern-filled", ctx, args);
    const QColor readable = ThemePaint::readableFill(args.accentColor, Qt::white, 0.8);
    QVERIFY(ThemePaint::contrastRatio(Qt::white, ThemePaint::composited(readable, Qt::white, 0.8)) >= 4.5);
    QCOMPARE_COLOUR(filled.pixelColor(26, 18), readable, 6);
    // Pressed: 0.9 of itself over what lies behind.
    ControlState pressed;
    pressed.pressed = true;
    pressed.pressedAmount = 1;
    const QImage dimmed = paintOption("option-modern-filled-pressed", ctx, args, pressed);
    QCOMPARE_COLOUR(dimmed.pixelColor(26, 18), over(atPercent(filled.pixelColor(26, 18), 90), Qt::white), 6);
  }

  // The essential theme draws with its own accent; a filled circle keeps the caller's.
  void essentialOptionColours() {
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme::essential, ColorScheme::light);
    SelectableOptionButtonArgs args;
    args.isSelected = true;
    args.accentColor = QColor(0, 160, 0);
    args.cornerRadius = 8;
    const QImage rounded = paintOption("option-essential-filled", ctx, args);
    // The stroke (its darkest pixel across the bottom edge) in the theme's grey…
    QColor stroke = Qt::white;
    for (int y = 26; y < rounded.height(); ++y)
      if (rounded.pixelColor(20, y).lightness() < stroke.lightness()) stroke = rounded.pixelColor(20, y);
    QCOMPARE_COLOUR(stroke, over(ctx.k.accent, Qt::white), 24);
    QVERIFY(colourDistance(stroke, args.accentColor) > 80);  // …not the green
    QCOMPARE_COLOUR(rounded.pixelColor(70, 16), over(ctx.k.selectedFill, Qt::white), 3);
    args.layout = SelectableOptionButtonLayout::circle;
    const QImage circle = paintOption("option-essential-circle", ctx, args);
    const QColor circleFill = ThemePaint::readableFill(args.accentColor, ctx.k.background);
    QCOMPARE_COLOUR(circle.pixelColor(56, 32), circleFill, 3);
    // Flat bodies dim at once when pressed.
    ControlState pressed;
    pressed.pressed = true;
    const QImage dimmed = paintOption("option-essential-circle-pressed", ctx, args, pressed);
    QCOMPARE_COLOUR(dimmed.pixelColor(56, 32), over(atPercent(circleFill, 90), Qt::white), 3);
  }

  void roundedOptionsShareTheRowCirclesDoNot() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* a = new SelectableOptionButton(QStringLiteral("System"));
    auto* b = new SelectableOptionButton(QStringLiteral("App"));
    auto* c = new SelectableOptionButton(QStringLiteral("On"));
    c->setOptionLayout(SelectableOptionButtonLayout::circle);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    rig.add(row);
    rig.show(QSize(600, 120));
    QCoreApplication::processEvents();
    QVERIFY(a->width() > 150);
    QCOMPARE(a->width(), b->width());
    QCOMPARE(c->sizeHint().width(), 46);  // the 44-point cell and its pixel of room each side
    QVERIFY(c->width() <= 46);
  }
};

QUILLORA_TEST_MAIN(OptionButtonStyleTest)
#include "test_option_button_style.moc"
