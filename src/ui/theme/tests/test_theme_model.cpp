#include "platform/testing/test_registry.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_dump.h"
#include "platform/testing/test_build_paths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class ThemeModelTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setColorVisionSettingsSource({}); }

  void storedNamesAreReadBack_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("theme");
    QTest::newRow("retired aurora") << "aurora" << "folio";
    QTest::newRow("capitalised is not retired") << "Aurora" << "modern";
    QTest::newRow("empty") << "" << "modern";
    QTest::newRow("unknown") << "neon" << "modern";
    QTest::newRow("own raw value") << "highContrast" << "highContrast";
    QTest::newRow("raw values are case-sensitive") << "HighContrast" << "modern";
    QTest::newRow("terminal") << "terminal" << "performance";
    QTest::newRow("clarity") << "clarity" << "terrace";
    QTest::newRow("enclave") << "enclave" << "terrace";
    QTest::newRow("contrast") << "contrast" << "highContrast";
    QTest::newRow("classicLite") << "classicLite" << "performance";
  }
  void storedNamesAreReadBack() {
    QFETCH(QString, stored);
    QFETCH(QString, theme);
    QCOMPARE(QuilloraUIThemes::rawValue(QuilloraUIThemes::fromStoredValue(stored)), theme);
  }

  void rawValuesRoundTripAndRejectOthers() {
    const QList<QuilloraUITheme> all = QuilloraUIThemes::allCases();
    QCOMPARE(all.size(), 7);
    for (QuilloraUITheme theme : all)
      QCOMPARE(QuilloraUIThemes::fromRawValue(QuilloraUIThemes::rawValue(theme)), theme);
    QVERIFY(!QuilloraUIThemes::fromRawValue("aurora"));
    QVERIFY(!QuilloraUIThemes::fromRawValue("Modern"));
    QVERIFY(!QuilloraUIThemes::fromRawValue(""));
  }

  void colourBlindModesOnlyWhereAccentsShow() {
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases())
      QCOMPARE(QuilloraUIThemes::supportsColorblindMode(theme),
               theme != QuilloraUITheme::essential && theme != QuilloraUITheme::highContrast);
  }

  // Every theme in both schemes, through the real tool, against the stored goldens.
  void themeDumpMatchesGoldens() {
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases())
      for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QProcess tool;
        tool.start(testBuildPath(THEME_DUMP_PATH),
                   {QuilloraUIThemes::rawValue(theme), QuilloraUIThemes::rawValue(scheme)});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        const QString name = ThemeDump::fileName(theme, scheme);
        QFile golden(testBuildPath(THEME_GOLDEN_DIR) + QLatin1Char('/') + name);
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray actual = tool.readAllStandardOutput();
        QVERIFY2(actual == golden.readAll(), qPrintable(name + ":\n" + QString::fromUtf8(actual)));
      }
  }

  void themeDumpRefusesBadArguments() {
    QProcess tool;
    tool.start(testBuildPath(THEME_DUMP_PATH), {"neon", "light"});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(tool.readAllStandardError().contains("unknown theme"));
    QTemporaryDir dir;
    tool.start(testBuildPath(THEME_DUMP_PATH), {"--all", dir.filePath("out")});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files).size(), 14);
  }

  void definitionsHoldTheTablesValues() {
    using namespace QuilloraUIThemes;
    const auto folio = definition(QuilloraUITheme::folio, ColorScheme::light);
    QCOMPARE(folio.spacing.cardRadius, 4.0);
    QCOMPARE(folio.spacing.controlRadius, 3.0);
    QCOMPARE(folio.shadows.layers, (QList<QuilloraUIThemeShadowLayer>{{0.12, 0, 1, 1, false}}));

    const auto modernLight = definition(QuilloraUITheme::modern, ColorScheme::light);
    auto modernDark = definition(QuilloraUITheme::modern, ColorScheme::dark);
    QCOMPARE(modernLight.borders.controlStrokeWidth, 1.5);
    QCOMPARE(modernDark.borders.controlStrokeWidth, 2.0);
    modernDark.borders.controlStrokeWidth = 1.5;
    QCOMPARE(modernDark.spacing, modernLight.spacing);
    QCOMPARE(modernDark.borders, modernLight.borders);
    QCOMPARE(modernDark.effects, modernLight.effects);

    const auto classicLight = definition(QuilloraUITheme::classic, ColorScheme::light);
    const auto classicDark = definition(QuilloraUITheme::classic, ColorScheme::dark);
    QCOMPARE(classicLight.shadows.layers.size(), 2);
    QCOMPARE(classicDark.shadows.layers.size(), 2);
    QVERIFY(classicLight.shadows != classicDark.shadows);
    QVERIFY(definition(QuilloraUITheme::performance, ColorScheme::dark).shadows.layers.isEmpty());
    QVERIFY(definition(QuilloraUITheme::essential, ColorScheme::light).shadows.layers.isEmpty());

    // Performance dark: the accent at 85 % for accent, toggle and selection text; 22 % of it behind.
    const auto perf = definition(QuilloraUITheme::performance, ColorScheme::dark);
    QCOMPARE(perf.colors.accent.alphaF(), SystemColors::blue().alphaF() * 0.85f);
    QCOMPARE(perf.colors.toggleOn, perf.colors.accent);
    QCOMPARE(perf.colors.sidebarSelectionText, perf.colors.accent);
    QVERIFY(qAbs(perf.colors.sidebarSelectionFill.alphaF() - 0.85 * 0.22) < 0.001);

    const auto terrace = definition(QuilloraUITheme::terrace, ColorScheme::light);
    QCOMPARE(terrace.colors.sidebarSelectionFill, terrace.colors.accent);
    QCOMPARE(terrace.colors.sidebarSelectionText, QColor(Qt::white));
    const auto hc = definition(QuilloraUITheme::highContrast, ColorScheme::dark);
    QCOMPARE(hc.colors.windowBackground, QColor("#0B0D0F"));
    QCOMPARE(hc.colors.sidebarSelectionText, hc.colors.primaryText);
    QCOMPARE(hc.colors.accent, QColor("#22C55E"));
  }

  // Accents follow the colour-vision settings at each call; the classic toggle colour does not.
  void colourVisionAppliesAtEveryCallButClassicToggleIsFixed() {
    const QColor classicToggle = QuilloraUIThemes::definition(QuilloraUITheme::classic, ColorScheme::light).colors.toggleOn;
    QCOMPARE(classicToggle.alphaF(), 0.8f);
    ColorVisionSettings blueYellow;
    blueYellow.blueYellowColorblindModeEnabled = true;
    setColorVisionSettingsSource([blueYellow] { return blueYellow; });
    QCOMPARE(QuilloraUIThemes::definition(QuilloraUITheme::modern, ColorScheme::light).colors.accent,
             SystemColors::purple());
    ColorVisionSettings essential;
    essential.essentialTheme = true;
    setColorVisionSettingsSource([essential] { return essential; });
    QVERIFY(QuilloraUIThemes::definition(QuilloraUITheme::modern, ColorScheme::light).colors.toggleOn.rgb() !=
            SystemColors::orange().rgb());
    QCOMPARE(QuilloraUIThemes::definition(QuilloraUITheme::classic, ColorScheme::light).colors.toggleOn, classicToggle);
  }
};

QUILLORA_TEST_MAIN(ThemeModelTest)
#include "test_theme_model.moc"
