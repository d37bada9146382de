#include "platform/testing/test_registry.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "fixtures/render_probe.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/terrace_theme_colors.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_control_bodies.h"
#include "ui/theme/themed_control_styles.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/views/themed_toggle.h"

#include <QFontMetricsF>
#include <QtTest>


class TerraceThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setColorVisionSettingsSource({}); }

  void definitionTakesTheTerraceColours() {
    ColorVisionSettings s;
    s.redGreenColorblindModeEnabled = true;
    setColorVisionSettingsSource([s] { return s; });
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
      const QuilloraUIThemeColors c = terraceThemeColors(scheme, colorblindAdjustedColor(SystemColors::purple()));
      QCOMPARE(QuilloraUIThemes::definition(QuilloraUITheme::terrace, scheme).colors, c);
      QCOMPARE(c.toggleOn, SystemColors::teal());  // green, as red-green vision sees it
      QCOMPARE(c.divider, c.border);
      QCOMPARE(c.sectionHeaderForeground, c.primaryText);
    }
    QCOMPARE(TerraceThemeColor::cardBackground(ColorScheme::dark), srgb(0.165, 0.157, 0.149));
    QCOMPARE(terraceCardFill(ColorScheme::light), TerraceThemeColor::insetSurface(ColorScheme::light));
  }

  void backdropAndBrightness() {
    const QImage plain = paintedImage("terrace-backdrop", {20, 20}, Qt::red, [](QPainter& p) {
      TerraceThemedWindowBackdrop::paint(p, QRectF(0, 0, 20, 20), ColorScheme::light);
    });
    QCOMPARE_COLOUR(plain.pixelColor(10, 10), TerraceThemeColor::windowBackground(ColorScheme::light), 1);
    const QImage darker = paintedImage("terrace-backdrop-darker", {20, 20}, Qt::red, [](QPainter& p) {
      TerraceThemedWindowBackdrop::paint(p, QRectF(0, 0, 20, 20), ColorScheme::light, -0.05);
    });
    QCOMPARE_COLOUR(darker.pixelColor(10, 10), srgb(0.848, 0.836, 0.813), 1);
  }

  void cardHasAFortyPointHeaderBand() {
    const auto d = QuilloraUIThemes::definition(QuilloraUITheme::terrace, ColorScheme::light);
    const QRectF card(10, 10, 200, 120);
    const QImage image = paintedImage("terrace-card", {220, 140}, Qt::red, [&](QPainter& p) {
      TerraceThemedCardBackground::paint(p, card, d, 12, ColorScheme::light);
    });
    const QColor window = TerraceThemeColor::windowBackground(ColorScheme::light);
    const QColor surface = TerraceThemeColor::cardBackground(ColorScheme::light);
    QCOMPARE_COLOUR(image.pixelColor(110, 11), window, 1);
    QCOMPARE_COLOUR(image.pixelColor(110, 49), window, 1);
    QCOMPARE_COLOUR(image.pixelColor(110, 50), surface, 1);
    QCOMPARE_COLOUR(image.pixelColor(10, 49), window, 1);  // the band's lower corners are square
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));  // its upper ones follow the card's
    QCOMPARE(image.pixelColor(10, 129), QColor(Qt::red));
  }

  void glassyButtonInTheDark() {
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme::terrace, ColorScheme::dark);
    const QColor tint(200, 30, 30);
    auto draw = [&](bool prominent) {
      GlassyButtonArgs args{tint, prominent, false, QString(), QFont()};
      return paintedImage(prominent ? "terrace-glassy-prominent" : "terrace-glassy-plain", {120, 44}, Qt::white,
                          [&](QPainter& p) { GlassyButtonStyle::paint(p, QRectF(10, 4, 100, 36), ctx, args, {}); });
    };
    const QImage prominent = draw(true), plain = draw(false);
    QCOMPARE_COLOUR(prominent.pixelColor(60, 22), tint, 1);
    QCOMPARE_COLOUR(prominent.pixelColor(10, 22), tint, 2);  // the stroke, in the same colour
    QCOMPARE_COLOUR(plain.pixelColor(60, 22), srgb(0.165, 0.157, 0.149), 1);
    // A plain button's edge: the theme's border, raised until it shows on the window and the cards.
    QCOMPARE_COLOUR(plain.pixelColor(10, 22), plainButtonEdge(ctx, srgb(0.227, 0.220, 0.208)), 40);
    // Label 14 points padded 16 × 10; compact 12 padded 10 × 6.
    for (bool compact : {false, true}) {
      GlassyButtonArgs args{tint, false, compact, QStringLiteral("Rename"), QFont()};
      const QFontMetricsF m(themedFont(QFont(), compact ? 12 : 14, QFont::DemiBold));
      const QSizeF size = GlassyButtonStyle::size(ctx, args);
      QCOMPARE(size.height(), std::ceil(m.height() + (compact ? 12 : 20)));
      QCOMPARE(size.width(), std::ceil(m.horizontalAdvance(args.label) + (compact ? 20 : 32)));
    }
  }

  // Selected without accent fill: primary at 0.45, the larger of 2 and the control stroke + 1.
  void selectedOptionStrokeWidth_data() {
    QTest::addColumn<double>("controlStroke");
    QTest::addColumn<double>("expected");
    QTest::newRow("thin controls") << 0.5 << 2.0;
    QTest::newRow("terrace's own 1.5") << 1.5 << 2.5;
  }
  void selectedOptionStrokeWidth() {
    QFETCH(double, controlStroke);
    QFETCH(double, expected);
    ThemeContext ctx = ThemeContext::make(QuilloraUITheme::terrace, ColorScheme::light);
    ctx.d.borders.controlStrokeWidth = controlStroke;
    SelectableOptionButtonArgs args;
    args.isSelected = true;
    args.showsAccentFill = false;
    args.accentColor = QColor(0, 120, 0);
    const QImage image = paintedImage(QStringLiteral("terrace-option-%1").arg(controlStroke), {140, 60}, Qt::white,
                                      [&](QPainter& p) {
                                        SelectableOptionButtonStyle::paint(p, QRectF(20, 10, 100, 40), ctx, args, {});
                                      });
    const QColor stroke = atPercent(ThemeSystemColors::primary(ColorScheme::light), 45);
    QVERIFY(std::abs(strokeWidthAlongRow(image, 30, 14, 26, stroke) - expected) < 0.35);
    QCOMPARE_COLOUR(image.pixelColor(70, 30), TerraceThemeColor::cardBackground(ColorScheme::light), 1);
  }

  void rectTrackToggle() {
    ThemeTestRig rig(QStringLiteral("terrace"));
    auto* toggle = rig.add(new ThemedToggle(QStringLiteral("Show cursor")));
    rig.show();
    const QRectF track = toggle->switchRect();
    QCOMPARE(track.size(), QSizeF(56, 30));
    const ThemeContext ctx = ThemeEnvironment::context(toggle);
    const QImage off = renderedWidget("terrace-toggle-off", toggle);
    QCOMPARE_COLOUR(pixelAt(off, track.center() - QPointF(13, 0)), ctx.k.toggleThumb, 2);
    QCOMPARE_COLOUR(pixelAt(off, track.center() + QPointF(20, 0)), TerraceThemeColor::insetSurface(ctx.scheme), 2);
    QVERIFY(colourDistance(pixelAt(off, QPointF(track.center().x(), track.top() + 0.5)),
                           TerraceThemeColor::insetSurface(ctx.scheme)) > 10);  // a border while off

    // The label is no tap target; the switch is.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    QVERIFY(!toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, track.center().toPoint());
    QVERIFY(toggle->isChecked());
    QCOMPARE(toggle->thumbPosition(), 1.0);  // no animation
    const QImage on = renderedWidget("terrace-toggle-on", toggle);
    QCOMPARE_COLOUR(pixelAt(on, track.center() + QPointF(13, 0)), ctx.k.toggleThumb, 2);
    QCOMPARE_COLOUR(pixelAt(on, track.center() - QPointF(20, 0)), ctx.k.toggleOn, 2);
    // At the track's edge only the green fill blends with the window: no border colour in it.
    const QColor edge = pixelAt(on, QPointF(track.center().x() - 20, track.top() + 0.5));
    int nearest = 255;
    for (int i = 0; i <= 20; ++i)
      nearest = std::min(nearest, colourDistance(edge, over(atPercent(ctx.k.toggleOn, i * 5), ctx.d.colors.windowBackground)));
    QVERIFY2(nearest <= 4, qPrintable(edge.name()));
  }
};

QUILLORA_TEST_MAIN(TerraceThemeTest)
#include "test_terrace_theme.moc"
