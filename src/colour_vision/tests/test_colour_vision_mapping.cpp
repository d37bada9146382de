#include "platform/testing/test_registry.h"
#include "colour_vision/colour_vision_mapping.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QtTest>

namespace SC = SystemColors;

namespace {

ColorVisionSettings redGreen(bool redToBlue = false) {
  ColorVisionSettings s;
  s.redGreenColorblindModeEnabled = true;
  s.changeRedToBlueInRedGreenMode = redToBlue;
  return s;
}

ColorVisionSettings blueYellow(const QString& preference = "purple", bool keepGreen = false) {
  ColorVisionSettings s;
  s.blueYellowColorblindModeEnabled = true;
  s.blueYellowColorPreference = preference;
  s.keepGreenAsGreenInBlueYellowMode = keepGreen;
  return s;
}

QList<QColor> accents() {
  return {SC::red(),  SC::green(), SC::orange(), SC::blue(), SC::yellow(), SC::purple(),
          SC::teal(), SC::mint(),  SC::pink(),   SC::cyan(), SC::indigo()};
}

void setAppearance(bool dark) {
  QPalette palette;
  palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
  palette.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
  QGuiApplication::setPalette(palette);
}

}  // namespace

Q_DECLARE_METATYPE(ColorVisionSettings)

class ColourVisionMappingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setAppearance(false); }  // the primary colour in the tables follows it

  void cleanup() {
    setColorVisionSettingsSource({});
    setAppearance(false);
  }

  void mapsAccentColours_data() {
    QTest::addColumn<ColorVisionSettings>("settings");
    QTest::addColumn<QColor>("input");
    QTest::addColumn<QColor>("expected");

    ColorVisionSettings essentialWithRedGreen = redGreen(true);
    essentialWithRedGreen.essentialTheme = true;
    ColorVisionSettings both = redGreen();
    both.blueYellowColorblindModeEnabled = true;
    both.blueYellowColorPreference = "orange";

    QTest::newRow("off: red unchanged") << ColorVisionSettings{} << SC::red() << SC::red();
    QTest::newRow("essential beats red-green") << essentialWithRedGreen << SC::red() << SC::primary();
    QTest::newRow("essential: custom unchanged") << essentialWithRedGreen << QColor(10, 20, 30) << QColor(10, 20, 30);
    QTest::newRow("essential: gray unchanged") << essentialWithRedGreen << SC::gray() << SC::gray();

    QTest::newRow("rg: red to orange") << redGreen() << SC::red() << SC::orange();
    QTest::newRow("rg: red to blue") << redGreen(true) << SC::red() << SC::blue();
    QTest::newRow("rg: green to teal") << redGreen() << SC::green() << SC::teal();
    QTest::newRow("rg: mint to teal") << redGreen() << SC::mint() << SC::teal();
    QTest::newRow("rg: pink to blue") << redGreen() << SC::pink() << SC::blue();
    QTest::newRow("rg: teal to blue") << redGreen() << SC::teal() << SC::blue();
    QTest::newRow("rg: cyan to blue") << redGreen() << SC::cyan() << SC::blue();
    QTest::newRow("rg: blue stays") << redGreen() << SC::blue() << SC::blue();
    QTest::newRow("rg: orange stays") << redGreen(true) << SC::orange() << SC::orange();
    QTest::newRow("rg: yellow stays") << redGreen() << SC::yellow() << SC::yellow();
    QTest::newRow("rg: indigo stays") << redGreen() << SC::indigo() << SC::indigo();
    QTest::newRow("both on: red-green wins") << both << SC::blue() << SC::blue();
    QTest::newRow("both on: red-green wins for yellow") << both << SC::yellow() << SC::yellow();

    QColor halfRed = SC::red();
    halfRed.setAlphaF(0.5f);
    QTest::newRow("derived: red at half opacity") << redGreen() << halfRed << halfRed;
    QTest::newRow("derived: red in another model") << redGreen() << SC::red().toHsv() << SC::red().toHsv();

    QTest::newRow("by purple: blue to purple") << blueYellow() << SC::blue() << SC::purple();
    QTest::newRow("by purple: purple stays") << blueYellow() << SC::purple() << SC::purple();
    QTest::newRow("by orange: blue to orange") << blueYellow("orange") << SC::blue() << SC::orange();
    QTest::newRow("by orange: purple to orange") << blueYellow("orange") << SC::purple() << SC::orange();
    QTest::newRow("by Orange means purple") << blueYellow("Orange") << SC::blue() << SC::purple();
    QTest::newRow("by: yellow to green") << blueYellow("orange") << SC::yellow() << SC::green();
    QTest::newRow("by: green to red") << blueYellow() << SC::green() << SC::red();
    QTest::newRow("by: mint to red") << blueYellow() << SC::mint() << SC::red();
    QTest::newRow("by keep green: green") << blueYellow("purple", true) << SC::green() << SC::green();
    QTest::newRow("by keep green: mint to green") << blueYellow("purple", true) << SC::mint() << SC::green();
    QTest::newRow("by: red stays") << blueYellow() << SC::red() << SC::red();
    QTest::newRow("by: orange stays") << blueYellow() << SC::orange() << SC::orange();
  }

  void mapsAccentColours() {
    QFETCH(ColorVisionSettings, settings);
    QFETCH(QColor, input);
    QFETCH(QColor, expected);
    QCOMPARE(colorblindAdjustedColor(input, settings), expected);
    // The one-argument forms read the installed source.
    setColorVisionSettingsSource([settings] { return settings; });
    QCOMPARE(colorblindAdjustedColor(input), expected);
    QCOMPARE(colorblindAdjustedNSColor(input), expected);
  }

  void everyColourUnchangedWhileAllOff() {
    QList<QColor> colours = accents();  // a named list: the range must outlive the loop
    colours << SC::primary() << SC::brown() << QColor(1, 2, 3);
    for (const QColor& c : colours) QCOMPARE(colorblindAdjustedColor(c), c);  // no source installed: defaults
  }

  void essentialNeutralisesEveryAccent() {
    ColorVisionSettings essential;
    essential.essentialTheme = true;
    setAppearance(true);  // the primary colour follows the palette
    for (const QColor& c : accents()) {
      QCOMPARE(colorblindAdjustedColor(c, essential), QColor(230, 230, 230));
      QCOMPARE(essentialThemeAccentNSColor(c), QColor(230, 230, 230));
    }
  }

  void paletteVariant() {
    ColorVisionSettings essential;
    essential.essentialTheme = true;
    const QColor base(200, 10, 10);
    QCOMPARE(colorblindAdjustedPaletteColor(base, ColorVisionHue::red, ColorVisionSettings{}), base);
    QCOMPARE(colorblindAdjustedPaletteColor(base, ColorVisionHue::green, redGreen()), SC::teal());
    QCOMPARE(colorblindAdjustedPaletteColor(base, ColorVisionHue::orange, redGreen()), SC::orange());
    QCOMPARE(colorblindAdjustedPaletteColor(base, ColorVisionHue::blue, blueYellow("orange")), SC::orange());
    for (auto hue : {ColorVisionHue::green, ColorVisionHue::red, ColorVisionHue::pink})
      QCOMPARE(colorblindAdjustedPaletteColor(base, hue, essential), SC::primary());
  }

  void brownColours_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("brown");
    QTest::newRow("band") << QColor::fromRgbF(0.6f, 0.4f, 0.2f) << true;
    QTest::newRow("band, transparent") << QColor::fromRgbF(0.6f, 0.4f, 0.2f, 0.1f) << true;
    QTest::newRow("blue too high") << QColor::fromRgbF(0.6f, 0.4f, 0.4f) << false;
    QTest::newRow("red minus blue 0.2") << QColor::fromRgbF(0.5f, 0.45f, 0.3f) << false;
    QTest::newRow("grey") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << false;
    QTest::newRow("system brown") << SC::brown() << true;  // outside the band, caught by the tolerance
    QTest::newRow("near system brown") << QColor::fromRgbF(SC::brown().redF() + 0.02f, SC::brown().greenF(),
                                                           SC::brown().blueF())
                                       << true;
    QTest::newRow("system brown, half alpha") << QColor::fromRgbF(SC::brown().redF(), SC::brown().greenF(),
                                                                  SC::brown().blueF(), 0.5f)
                                              << false;
    QTest::newRow("brown given as HSV") << QColor::fromRgbF(0.6f, 0.4f, 0.2f).toHsv() << true;
    QTest::newRow("orange") << SC::orange() << false;
    QTest::newRow("invalid") << QColor() << false;
  }

  void brownColours() {
    QFETCH(QColor, color);
    QFETCH(bool, brown);
    QCOMPARE(isBrownColor(color), brown);
  }

  void approximateEquality() {
    const QColor a = QColor::fromRgbF(0.2f, 0.4f, 0.6f);
    QVERIFY(isApproximatelyEqual(a, a.toHsv(), 0.001));
    QVERIFY(isApproximatelyEqual(a, QColor::fromRgbF(0.2005f, 0.4f, 0.6f), 0.001));
    QVERIFY(!isApproximatelyEqual(a, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.99f), 0.001));
    QVERIFY(!isApproximatelyEqual(a, QColor(), 1.0));
  }

  void menuTint() {
    ColorVisionSettings white = redGreen();
    white.useWhiteMenuIcons = true;
    QCOMPARE(menuSymbolTint(SC::red(), white, false), SC::orange());
    QCOMPARE(menuSymbolTint(SC::red(), white, true), SC::white());
    QCOMPARE(menuSymbolTint(SC::red(), redGreen(), true), SC::orange());

    setColorVisionSettingsSource([white] { return white; });
    setAppearance(false);
    QVERIFY(!isDarkMenuBarAppearance());
    QVERIFY(!isEffectiveAppearanceDark());
    QCOMPARE(menuIconTint(), SC::gray());  // in no table
    setAppearance(true);
    QVERIFY(isDarkMenuBarAppearance());
    QVERIFY(isEffectiveAppearanceDark());
    QCOMPARE(menuIconTint(), SC::white());
  }

  void menuSymbolImages() {
    // A one-icon theme: a filled black square inset by 4 pixels.
    QTemporaryDir themes;
    const QString dir = themes.filePath("quillora-test/16x16/apps");
    QVERIFY(QDir().mkpath(dir));
    QFile index(themes.filePath("quillora-test/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=quillora-test\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
    index.close();
    QImage symbol(16, 16, QImage::Format_ARGB32_Premultiplied);
    symbol.fill(Qt::transparent);
    QPainter(&symbol).fillRect(4, 4, 8, 8, Qt::black);
    QVERIFY(symbol.save(dir + "/quillora-test-symbol.png"));
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("quillora-test");

    setColorVisionSettingsSource([] { return redGreen(); });
    for (const auto& [name, fallback] : {std::pair<QString, QString>{"quillora-test-symbol", ""},
                                         std::pair<QString, QString>{"no-such-symbol", "quillora-test-symbol"}}) {
      const QImage image = menuSymbolImage(name, fallback, SC::red());
      QCOMPARE(image.size(), QSize(16, 16));
      QCOMPARE(image.pixelColor(8, 8), SC::orange());  // one colour: the mapped tint
      QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    }

    const QImage missing = menuSymbolImage("no-such-symbol", "", SC::red());
    QCOMPARE(missing.size(), QSize(16, 16));
    QCOMPARE(missing.pixelColor(8, 8).alpha(), 0);

    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
  }
};

QUILLORA_TEST_MAIN(ColourVisionMappingTest)
#include "test_colour_vision_mapping.moc"
