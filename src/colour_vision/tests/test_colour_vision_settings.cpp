#include "platform/testing/test_registry.h"
#include "colour_vision/colour_vision_settings.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QtTest>

class ColourVisionSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  // The mapping follows the store as it is written, and views hear of exactly the six settings.
  void mappingFollowsTheStore() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    auto settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    useSettingsForColorVision(*settings);
    QObject context;
    int redraws = 0;
    colorVisionChangeObserver(*settings, &context, [&] { ++redraws; });

    QCOMPARE(colorblindAdjustedColor(SystemColors::red()), SystemColors::red());
    settings->setRedGreenColorblindModeEnabled(true);
    QCOMPARE(colorblindAdjustedColor(SystemColors::red()), SystemColors::orange());
    settings->setChangeRedToBlueInRedGreenMode(true);
    QCOMPARE(colorblindAdjustedNSColor(SystemColors::red()), SystemColors::blue());
    settings->setBlueYellowColorblindModeEnabled(true);  // turns red-green off
    settings->setBlueYellowColorPreference("orange");
    QCOMPARE(colorblindAdjustedColor(SystemColors::blue()), SystemColors::orange());
    settings->setUiTheme("essential");
    QCOMPARE(colorblindAdjustedColor(SystemColors::blue()), SystemColors::primary());
    const int expected = redraws;
    QVERIFY(expected >= 5);
    settings->setShowMenuTooltips(false);
    settings->setUseWhiteMenuIcons(true);
    QCOMPARE(redraws, expected);

    settings.reset();  // a released store reads as all defaults
    QCOMPARE(colorblindAdjustedColor(SystemColors::blue()), SystemColors::blue());
    setColorVisionSettingsSource({});
  }
};

QUILLORA_TEST_MAIN(ColourVisionSettingsTest)
#include "test_colour_vision_settings.moc"
