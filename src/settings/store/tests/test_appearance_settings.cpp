#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "settings/store/appearance_settings.h"
#include "settings/store/system_colors.h"
#include "store_test_rig.h"

#include <QtTest>

namespace {

class RecordingTaskbar final : public TaskbarPresenceControl {
 public:
  RecordingTaskbar() { install(this); }
  ~RecordingTaskbar() override { install(nullptr); }
  void setShownInTaskbar(bool shown) override { calls.append(shown); }
  QList<bool> calls;
};

QString text(const QColor& c) {
  const QColor rgb = c.toRgb();
  return QString::asprintf("#%02X%02X%02X%02X", rgb.red(), rgb.green(), rgb.blue(), rgb.alpha());
}

}  // namespace

class AppearanceSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void colourVisionModesAreNeverBothOn() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    s->setRedGreenColorblindModeEnabled(true);
    rig.clearPosted();
    s->setBlueYellowColorblindModeEnabled(true);
    QVERIFY(s->blueYellowColorblindModeEnabled());
    QVERIFY(!s->redGreenColorblindModeEnabled());
    QCOMPARE(rig.stored("BlueYellowColorblindModeEnabled"), QVariant(true));
    QCOMPARE(rig.stored("RedGreenColorblindModeEnabled"), QVariant(false));
    QCOMPARE(rig.posted, (QStringList{"ColorblindModeChanged", "ColorblindModeChanged"}));

    // Both stored on (older data): the load leaves them as stored, the first write settles it.
    SettingsFixture stored;
    stored.defaults->set("RedGreenColorblindModeEnabled", true);
    stored.defaults->set("BlueYellowColorblindModeEnabled", true);
    stored.defaults->set("UseWhiteMenuIcons", true);
    auto loaded = createQuiet(stored);
    QVERIFY(!loaded->useWhiteMenuIcons());  // white icons never with a colour-vision mode
    QCOMPARE(stored.stored("UseWhiteMenuIcons"), QVariant(false));
  }

  void themesWithoutAccentsRefuseColourVision() {
    SettingsFixture rig;
    rig.defaults->set("QuilloraUITheme", "highContrast");
    auto s = createQuiet(rig);
    s->setRedGreenColorblindModeEnabled(true);
    QVERIFY(!s->redGreenColorblindModeEnabled());
    QCOMPARE(rig.stored("RedGreenColorblindModeEnabled"), QVariant(false));
    QCOMPARE(rig.posted, QStringList{"ColorblindModeChanged"});

    // Loading under such a theme turns stored modes off.
    SettingsFixture older;
    older.defaults->set("QuilloraUITheme", "contrast");  // an older name of highContrast
    older.defaults->set("BlueYellowColorblindModeEnabled", true);
    auto loaded = createQuiet(older);
    QCOMPARE(loaded->uiTheme(), QStringLiteral("highContrast"));
    QCOMPARE(older.stored("QuilloraUITheme").toString(), QStringLiteral("highContrast"));
    QVERIFY(!loaded->blueYellowColorblindModeEnabled());
    QCOMPARE(older.stored("BlueYellowColorblindModeEnabled"), QVariant(false));
  }

  void essentialThemeOverridesAccentsWithoutStoringThem() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    const QColor icon(10, 200, 30), highlight(40, 50, 220);
    AppearanceSettings::setIconColor(*s, icon);
    AppearanceSettings::setWindowHighlightColor(*s, highlight);
    s->setRedGreenColorblindModeEnabled(true);
    rig.clearPosted();

    s->setUiTheme("essential");
    QVERIFY(!s->redGreenColorblindModeEnabled());
    QVERIFY(isApproximatelyEqual(AppearanceSettings::iconColor(*s), essentialAccentColor(), 0.003));
    QVERIFY(isApproximatelyEqual(AppearanceSettings::windowHighlightColor(*s), essentialAccentColor(), 0.003));
    QCOMPARE(rig.stored("IconColor").toString(), text(icon));
    QCOMPARE(rig.stored("WindowHighlightColor").toString(), text(highlight));
    QCOMPARE(rig.posted.last(), QStringLiteral("QuilloraUIThemeChanged"));
    QVERIFY(rig.posted.contains("IconColorChanged") && rig.posted.contains("ColorblindModeChanged"));

    // A colour chosen while Essential is on is shown as the neutral accent and not stored.
    AppearanceSettings::setIconColor(*s, Qt::red);
    QVERIFY(isApproximatelyEqual(AppearanceSettings::iconColor(*s), essentialAccentColor(), 0.003));
    QCOMPARE(rig.stored("IconColor").toString(), text(icon));

    rig.clearPosted();
    s->setUiTheme("essential");  // same theme: nothing at all
    QVERIFY(rig.posted.isEmpty() && rig.writtenKeys.isEmpty());

    s->setUiTheme("folio");
    QCOMPARE(AppearanceSettings::iconColor(*s), icon);
    QCOMPARE(AppearanceSettings::windowHighlightColor(*s), highlight);
    QVERIFY(rig.writtenKeys.contains("IconColor") && rig.writtenKeys.contains("WindowHighlightColor"));

    // Launching in Essential applies the override to the loaded colours.
    rig.defaults->set("QuilloraUITheme", "essential");
    auto relaunched = createQuiet(rig);
    QVERIFY(isApproximatelyEqual(AppearanceSettings::iconColor(*relaunched), essentialAccentColor(), 0.003));
    QCOMPARE(rig.stored("IconColor").toString(), text(icon));
  }

  void brownHighlightBecomesOrange() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    AppearanceSettings::setWindowHighlightColor(*s, QColor::fromRgbF(0.6f, 0.4f, 0.2f));
    QCOMPARE(AppearanceSettings::windowHighlightColor(*s), SystemColors::orange());
    QCOMPARE(rig.stored("WindowHighlightColor").toString(), text(SystemColors::orange()));
    QCOMPARE(rig.writtenKeys, QStringList{"WindowHighlightColor"});
    QCOMPARE(rig.posted, QStringList{"WindowHighlightColorChanged"});

    SettingsFixture stored;
    stored.defaults->set("WindowHighlightColor", text(SystemColors::brown()));
    QCOMPARE(AppearanceSettings::windowHighlightColor(*createQuiet(stored)), SystemColors::orange());
  }

  void unreadableStoredColourGivesTheDefaultLoggedOnce() {
    LogCapture log;
    SettingsFixture rig;
    rig.defaults->set("IconColor", QByteArray("bplist00\x01archived", 18));  // an object archive
    rig.defaults->set("WindowHighlightColor", "#12345G78");
    auto s = createQuiet(rig);
    QVERIFY(isApproximatelyEqual(AppearanceSettings::iconColor(*s), essentialAccentColor(), 0.003));
    QVERIFY(isApproximatelyEqual(AppearanceSettings::windowHighlightColor(*s), QColor::fromRgbF(0, 0.6f, 1), 0.003));
    createQuiet(rig);
    QCOMPARE(log.count("Stored IconColor is not a readable colour"), 1);
    QCOMPARE(log.count("Stored WindowHighlightColor is not a readable colour"), 1);
    QCOMPARE(rig.stored("WindowHighlightColor").toString(), QStringLiteral("#12345G78"));  // left in place
  }

  void colourTextRoundTrips() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    const QColor translucent(1, 2, 254, 128);
    AppearanceSettings::setIconColor(*s, translucent);
    QCOMPARE(rig.stored("IconColor").toString(), QStringLiteral("#0102FE80"));
    QCOMPARE(AppearanceSettings::iconColor(*createQuiet(rig)), translucent);
  }

  void showInDockIsHonoured() {
    RecordingTaskbar taskbar;
    SettingsFixture rig;
    auto s = createQuiet(rig);
    s->setHideFromDock(false);
    QVERIFY(taskbar.calls.isEmpty());  // on a later turn of the main queue
    rig.scheduler.runPending();
    s->setHideFromDock(true);
    rig.scheduler.runPending();
    QCOMPARE(taskbar.calls, (QList<bool>{true, false}));
    QCOMPARE(rig.stored("HideFromDock"), QVariant(true));
    QVERIFY(rig.posted.isEmpty());
  }

  void quitProtectionWindowIDsAreCleaned() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    s->setSilentSettingsQuitProtectionSelectedWindowIDs(
        {"support:account", "settings", "card:", "support:nothing", "bogus", "settings"});
    QCOMPARE(s->silentSettingsQuitProtectionSelectedWindowIDs(), (QStringList{"settings", "support:account"}));
    QCOMPARE(rig.stored("SilentSettingsQuitProtectionSelectedWindowIDs").toStringList(),
             (QStringList{"settings", "support:account"}));
    QCOMPARE(rig.writtenKeys.size(), 1);
  }

  void tabBarStyleAnnouncesBeforeAndAfter() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    QStringList seen;
    rig.center.addObserver("QuilloraSettingsWindowTabBarStyleWillChange",
                           [&](const Notification&) { seen << "will:" + s->settingsWindowTabBarStyle(); });
    rig.center.addObserver("QuilloraSettingsWindowTabBarStyleChanged",
                           [&](const Notification&) { seen << "did:" + s->settingsWindowTabBarStyle(); });
    s->setSettingsWindowTabBarStyle("glassy");
    s->setSettingsWindowTabBarStyle("glassy");
    QCOMPARE(seen, (QStringList{"will:standard", "did:glassy"}));
  }

  void enumerationsLoadTheirFirstCase() {
    SettingsFixture rig;
    rig.defaults->set("QuilloraSettingsWindowStyle", "Reduced");
    rig.defaults->set("QuilloraBooleanControlStyle", "onOffCircles");
    rig.defaults->set("QuilloraUITheme", "aurora");
    auto s = createQuiet(rig);
    QCOMPARE(s->settingsWindowStyle(), QStringLiteral("standard"));
    QCOMPARE(s->booleanControlStyle(), QStringLiteral("onOffCircles"));
    QCOMPARE(s->uiTheme(), QStringLiteral("folio"));
  }

  void menuPresentationComesFromOlderSwitches() {
    SettingsFixture rig;
    rig.defaults->set("ShowFullSettingsInMenuBar", false);
    rig.defaults->set("SettingsPopoutLauncherEnabled", true);
    rig.defaults->set("ShowSettingsPopoutLauncherInMenuBar", true);
    QCOMPARE(createQuiet(rig)->settingsMenuPresentation(), QStringLiteral("settingsSectionsOnly"));
    QCOMPARE(rig.stored("QuilloraSettingsMenuPresentation").toString(), QStringLiteral("settingsSectionsOnly"));
    SettingsFixture empty;
    QCOMPARE(createQuiet(empty)->settingsMenuPresentation(), QStringLiteral("fullSettingsOnly"));
  }
};

QUILLORA_TEST_MAIN(AppearanceSettingsTest)
#include "test_appearance_settings.moc"
