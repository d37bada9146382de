#include "platform/testing/test_registry.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "fixtures/render_probe.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/theme_card_chrome.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/views/themed_toggle.h"

#include <QtTest>

class ThemeValuesTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setColorVisionSettingsSource({}); }

  void colourFromHex_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("lower case behind a number sign") << "#0b0d0f" << QColor(0x0B, 0x0D, 0x0F);
    QTest::newRow("upper case") << "0B0D0F" << QColor(0x0B, 0x0D, 0x0F);
    QTest::newRow("padded") << "  #22C55E;" << QColor(0x22, 0xC5, 0x5E);
    QTest::newRow("low 24 bits only") << "FF123456" << QColor(0x12, 0x34, 0x56);
    QTest::newRow("scanner's 0x") << "0x00FF00" << QColor(0, 0xFF, 0);
    QTest::newRow("empty") << "" << QColor(Qt::black);
    QTest::newRow("not hexadecimal") << "zz" << QColor(Qt::black);
  }
  void colourFromHex() {
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    const QColor c = colorFromHex(text);
    QCOMPARE(c, colour);
    QCOMPARE(c.alpha(), 255);
  }

  void chromeProfilesByExactRawValue() {
    QSet<QuilloraUIThemeChromeProfile> seen;
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases()) {
      const auto profile = QuilloraUIThemes::definition(theme, ColorScheme::light).chromeProfile;
      QCOMPARE(QuilloraUIThemes::chromeProfileFromRawValue(QuilloraUIThemes::rawValue(profile)), profile);
      QCOMPARE(qHash(profile, 7), qHash(QuilloraUIThemes::rawValue(profile), 7));
      seen.insert(profile);
    }
    QCOMPARE(seen.size(), 7);
    QVERIFY(!QuilloraUIThemes::chromeProfileFromRawValue(QStringLiteral("ModernDecorated")));
    QVERIFY(!QuilloraUIThemes::chromeProfileFromRawValue(QString()));
  }

  void definitionsCompareByValue() {
    auto a = QuilloraUIThemes::definition(QuilloraUITheme::terrace, ColorScheme::light);
    const auto b = QuilloraUIThemes::definition(QuilloraUITheme::terrace, ColorScheme::light);
    QCOMPARE(a, b);
    a.colors.sectionHeaderForeground.reset();
    QVERIFY(a != b);
    a = b;
    a.shadows.layers.first().opacity = qQNaN();
    auto c = a;
    c.shadows.layers = QList<QuilloraUIThemeShadowLayer>(a.shadows.layers.cbegin(), a.shadows.layers.cend());
    QVERIFY(a != c);  // a NaN never equals itself
    // Shadowless themes share one list.
    const auto flat = QuilloraUIThemes::definition(QuilloraUITheme::performance, ColorScheme::dark);
    QVERIFY(flat.shadows.layers.isEmpty());
    QVERIFY(flat.shadows.layers.isSharedWith(emptyShadowLayers()));
  }

  void highContrastStateColoursFollowColourVision_data() {
    QTest::addColumn<bool>("blueYellow");
    QTest::addColumn<bool>("keepGreen");
    QTest::addColumn<int>("accentHue");
    QTest::newRow("no mode") << false << false << int(ColorVisionHue::green);
    QTest::newRow("blue-yellow") << true << false << int(ColorVisionHue::teal);
    QTest::newRow("blue-yellow, green kept") << true << true << int(ColorVisionHue::green);
  }
  void highContrastStateColoursFollowColourVision() {
    QFETCH(bool, blueYellow);
    QFETCH(bool, keepGreen);
    QFETCH(int, accentHue);
    ColorVisionSettings s;
    s.blueYellowColorblindModeEnabled = blueYellow;
    s.keepGreenAsGreenInBlueYellowMode = keepGreen;
    setColorVisionSettingsSource([s] { return s; });
    const QVSemanticColorPalette p = QVSemanticColorPalette::highContrast();
    if (!blueYellow) {
      QCOMPARE(p.accent, QColor(0x22, 0xC5, 0x5E));
      QCOMPARE(p.success, QColor(0x22, 0xC5, 0x5E));
      QCOMPARE(p.error, QColor(0xFF, 0x4D, 0x4F));
      QCOMPARE(p.warning, QColor(0xFF, 0x6B, 0x4A));
    } else {
      const QColor teal = colorblindAdjustedColor(SystemColors::teal(), s);
      const QColor green = colorblindAdjustedColor(SystemColors::green(), s);
      QCOMPARE(p.accent, accentHue == int(ColorVisionHue::teal) ? teal : green);
      QCOMPARE(p.success, green);  // success keeps the green kind either way
    }
    QCOMPARE(p.accentHover, p.accent);
    QCOMPARE(p.accentActive, p.accent);
    QCOMPARE(p.divider, p.borderSubtle);
    QCOMPARE(highContrastBackground(), QColor(0x0B, 0x0D, 0x0F));
  }

  // Outside any root a widget sees modern; the root's setter switches a subtree to the dark
  // high-contrast palette and back.
  void environmentAndTheRootsSetter() {
    QWidget loose;
    QCOMPARE(ThemeEnvironment::theme(&loose), QuilloraUITheme::modern);
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* toggle = rig.add(new ThemedToggle(QStringLiteral("Sound")));
    toggle->setChecked(true);
    rig.show();
    rig.root()->applyUITheme(QuilloraUITheme::highContrast);
    QCOMPARE(ThemeEnvironment::colorScheme(toggle), ColorScheme::dark);
    QCOMPARE(rig.window->palette().color(QPalette::Window), QColor(0x0B, 0x0D, 0x0F));
    QCOMPARE(toggle->thumbPosition(), 1.0);  // settled, not animating into the new look
    rig.root()->applyUITheme(QuilloraUITheme::classic);
    QCOMPARE(ThemeEnvironment::theme(toggle), QuilloraUITheme::classic);
    QCOMPARE(ThemeEnvironment::colorScheme(toggle), ThemeSystemColors::systemScheme());
  }

  void shadowsStackFirstLayerInnermost() {
    const QRectF card(40, 40, 80, 60);
    const QPainterPath shape = ThemePaint::roundedRect(card, 8);
    const QColor accent(0, 0, 255);
    QuilloraUIThemeShadows none;
    const QImage bare = paintedImage("shadows-none", {200, 160}, Qt::white,
                                     [&](QPainter& p) { applyThemeShadows(p, shape, none, accent); });
    QCOMPARE(bare.pixelColor(80, 110), QColor(Qt::white));

    QuilloraUIThemeShadows two;
    two.layers = {{0.9, 2, 0, 0, false}, {0.9, 16, 0, 0, true}};
    const QImage stacked = paintedImage("shadows-black-inside-accent", {200, 160}, Qt::white,
                                        [&](QPainter& p) { applyThemeShadows(p, shape, two, accent); });
    // Just outside the edge the black layer darkens even the blue; further out only the accent
    // layer reaches, taking red and green and leaving blue.
    const QColor near = stacked.pixelColor(80, 101), far = stacked.pixelColor(80, 106);
    QVERIFY2(near.blue() < 235, qPrintable(near.name()));
    QVERIFY2(far.blue() > 248 && far.red() < 235, qPrintable(far.name()));
    QCOMPARE(themeShadowExtent(none), QMarginsF());
    QVERIFY(themeShadowExtent(two).bottom() >= 16);
  }

  void cardBordersByProfile() {
    const QRectF card(10, 10, 120, 80);
    const QColor accent(255, 0, 0);
    auto border = [&](QuilloraUITheme theme, ColorScheme scheme) {
      const auto d = QuilloraUIThemes::definition(theme, scheme);
      return paintedImage("border-" + QuilloraUIThemes::rawValue(theme) + "-" + QuilloraUIThemes::rawValue(scheme),
                          {140, 100}, Qt::white, [&](QPainter& p) {
                            themeCardBorderOverlay(p, card, d.chromeProfile, d, scheme, accent, d.spacing.cardRadius);
                          });
    };
    // Terrace: an inner stroke in its own border colour of the scheme, whatever the accent.
    const QImage terrace = border(QuilloraUITheme::terrace, ColorScheme::dark);
    QCOMPARE_COLOUR(terrace.pixelColor(70, 10), srgb(0.227, 0.220, 0.208), 3);
    QCOMPARE(terrace.pixelColor(70, 12), QColor(Qt::white));
    // Folio: the accent bar along the leading edge, under the inner stroke, 4 wide.
    const QImage folio = border(QuilloraUITheme::folio, ColorScheme::light);
    QCOMPARE_COLOUR(folio.pixelColor(12, 50), accent, 3);
    QCOMPARE(folio.pixelColor(15, 50), QColor(Qt::white));
    // Modern: four accent gradients stacked on the edge (a centred stroke), nothing inside.
    const QImage modern = border(QuilloraUITheme::modern, ColorScheme::light);
    QVERIFY2(modern.pixelColor(70, 10).green() < 40, qPrintable(modern.pixelColor(70, 10).name()));
    QCOMPARE(modern.pixelColor(70, 14), QColor(Qt::white));
  }
};

QUILLORA_TEST_MAIN(ThemeValuesTest)
#include "test_theme_values.moc"
