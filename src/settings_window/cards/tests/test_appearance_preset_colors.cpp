#include "platform/testing/test_registry.h"
#include "settings_window/cards/appearance_preset_colors.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "settings/store/system_colors.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<QColor>)

namespace {
QColor presetCal(float r, float g, float b) { return QColor::fromRgbF(r, g, b, 1.0f); }
QColor presetBlack() { return QColor(0, 0, 0); }

QList<QColor> presetColorsOf(const QList<AppearancePresetColor>& swatches) {
  QList<QColor> colors;
  for (const AppearancePresetColor& swatch : swatches) colors << swatch.color;
  return colors;
}

QString describePresets(const QList<QColor>& colors) {
  QStringList names;
  for (const QColor& c : colors) names << c.name(QColor::HexArgb);
  return names.join(u' ');
}

struct PresetRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
};
}  // namespace

// The preset grid follows the colour-vision settings, stays twelve distinct colours and never
// shows brown; the highlight card never stores brown.
class AppearancePresetColorsTest : public QObject {
  Q_OBJECT

 private slots:
  void listsForEachColourVisionMode_data() {
    using namespace SystemColors;
    QTest::addColumn<bool>("redGreen");
    QTest::addColumn<bool>("redToBlue");
    QTest::addColumn<bool>("blueYellow");
    QTest::addColumn<QString>("preference");
    QTest::addColumn<bool>("keepGreen");
    QTest::addColumn<QList<QColor>>("expected");
    QTest::newRow("no mode") << false << false << false << "purple" << false
                             << QList<QColor>{blue(), green(), orange(), red(), purple(), pink(), yellow(), teal(),
                                              indigo(), cyan(), gray(), presetBlack()};
    QTest::newRow("red-green") << true << false << false << "purple" << false
                               << QList<QColor>{blue(),   mint(), orange(), presetCal(1.0f, 0.4f, 0.3f), purple(), cyan(),
                                                yellow(), teal(), indigo(), gray(),                presetBlack(),
                                                presetCal(0.3f, 0.7f, 0.9f)};
    QTest::newRow("red-green, red to blue")
        << true << true << false << "purple" << false
        << QList<QColor>{blue(), mint(), orange(), purple(), cyan(), yellow(), teal(), indigo(), gray(), presetBlack(),
                         presetCal(0.3f, 0.7f, 0.9f), presetCal(0.9f, 0.5f, 0.2f)};
    QTest::newRow("blue-yellow, purple")
        << false << false << true << "purple" << false
        << QList<QColor>{purple(), red(), orange(), pink(), green(), teal(), indigo(), cyan(), gray(), presetBlack(), mint(),
                         presetCal(0.3f, 0.7f, 0.9f)};
    QTest::newRow("blue-yellow, orange, keep green")
        << false << false << true << "orange" << true
        << QList<QColor>{orange(), green(), red(), pink(), teal(), indigo(), cyan(), gray(), presetBlack(), mint(),
                         presetCal(0.3f, 0.7f, 0.9f), presetCal(0.9f, 0.5f, 0.2f)};
    // Red-green wins: the blue-yellow replacements are not applied on top.
    QTest::newRow("both modes") << true << false << true << "orange" << false
                                << QList<QColor>{blue(),   mint(), orange(), presetCal(1.0f, 0.4f, 0.3f), purple(), cyan(),
                                                 yellow(), teal(), indigo(), gray(),                presetBlack(),
                                                 presetCal(0.3f, 0.7f, 0.9f)};
  }
  void listsForEachColourVisionMode() {
    QFETCH(bool, redGreen);
    QFETCH(bool, redToBlue);
    QFETCH(bool, blueYellow);
    QFETCH(QString, preference);
    QFETCH(bool, keepGreen);
    QFETCH(QList<QColor>, expected);
    const AppearancePresetColors::ColorVisionChoice choice{redGreen, blueYellow, preference, redToBlue, keepGreen};
    const QList<AppearancePresetColor> swatches = AppearancePresetColors::appearancePresetColors(choice);
    QCOMPARE(describePresets(presetColorsOf(swatches)), describePresets(expected));
    QSet<size_t> ids;
    for (const AppearancePresetColor& swatch : swatches) ids.insert(swatch.id);
    QCOMPARE(ids.size(), 12);
  }

  // The cards read the choice from the settings.
  void settingsGiveTheChoice() {
    PresetRig rig;
    rig.settings.setBlueYellowColorblindModeEnabled(true);
    rig.settings.setBlueYellowColorPreference(QStringLiteral("orange"));
    rig.settings.setKeepGreenAsGreenInBlueYellowMode(true);
    const AppearancePresetColors::ColorVisionChoice choice{false, true, QStringLiteral("orange"), false, true};
    QCOMPARE(presetColorsOf(AppearancePresetColors::appearancePresetColors(rig.settings)),
             presetColorsOf(AppearancePresetColors::appearancePresetColors(choice)));
  }

  void fillingAndCuttingKeepKeysDistinct() {
    using namespace AppearancePresetColors;
    // A short list with a colour equal by key but built another way counts as present.
    const QList<QColor> filled = fillPresetColorsToTwelve({QColor::fromRgbF(0, 0, 0), SystemColors::cyan()});
    QCOMPARE(filled.size(), 10);  // every extra but cyan and black
    QCOMPARE(filled.at(2), SystemColors::orange());
    QList<QColor> many = basePresetColors() + extraPresetColors();
    QCOMPARE(fillPresetColorsToTwelve(many), basePresetColors());
    QCOMPARE(presetColorKey(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f)), (ColorKey{128, 128, 128, 128}));
    QVERIFY(!presetColorKey(QColor()).has_value());
  }

  void brownBecomesOrangeOnlyForTheHighlight() {
    PresetRig rig;
    const QColor brown = QColor::fromRgbF(0.6f, 0.4f, 0.2f);
    QVERIFY(isBrownColor(brown));
    AppearancePresetColors::storeHighlightColor(rig.settings, brown);
    QCOMPARE(AppearanceSettings::windowHighlightColor(rig.settings), SystemColors::orange());
    QCOMPARE(rig.defaults->stringValue(QStringLiteral("WindowHighlightColor")).value_or(QString()),
             QStringLiteral("#FF9500FF"));
    AppearanceSettings::setIconColor(rig.settings, brown);  // what the icon card passes on
    QVERIFY(isApproximatelyEqual(AppearanceSettings::iconColor(rig.settings), brown, 0.005));
  }

  void resetFollowsTheTheme() {
    PresetRig rig;
    QCOMPARE(AppearancePresetColors::defaultWindowHighlightColor(rig.settings), QColor::fromRgbF(0.0f, 0.6f, 1.0f));
    rig.settings.setUiTheme(QStringLiteral("essential"));
    QCOMPARE(AppearancePresetColors::defaultWindowHighlightColor(rig.settings),
             QColor::fromRgbF(1.0f, 0.98f, 0.98f));
  }
};

QUILLORA_TEST_MAIN(AppearancePresetColorsTest)
#include "test_appearance_preset_colors.moc"
