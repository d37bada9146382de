// The rules behind the tab pages: the quit-protection allowlist and status, the tools' "Show
// in" placement, the colour-vision assignments and swatch labels, and the Appearance card order.
#include "platform/testing/test_registry.h"
#include "settings/store/system_colors.h"
#include "settings_window/tabs/pages/appearance_tab_layout.h"
#include "settings_window/tabs/pages/color_vision_section_rules.h"
#include "settings_window/tabs/pages/quillora_tools_show_in_placement.h"
#include "settings_window/tabs/pages/quit_protection_status.h"
#include "settings_window/tabs/pages/silent_settings_quit_window_allowlist.h"
#include "fixtures/tab_pages_rig.h"

#include <QTest>

using ColorVisionSectionRules::Mode;
using ID = SettingsPopoutCardID;
Q_DECLARE_METATYPE(QuilloraToolsShowInPlacement)

class TabPagesRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void allowlistHoldsNineGroupsAndEveryCard() {
    const QList<SilentSettingsQuitAllowlistGroup> groups = SilentSettingsQuitAllowlistCatalog::buildGroups(false);
    QStringList ids, titles;
    int rows = 0;
    for (const auto& group : groups) {
      ids << group.id;
      titles << group.title;
      rows += int(group.rows.size());
    }
    QCOMPARE(ids, (QStringList{"windows", "supportWindows", "screenshots", "recording", "saveLocation", "hotkeys",
                               "appearance", "notifications", "support"}));
    QCOMPARE(titles, (QStringList{"Windows", "Support", "Screenshots", "Recording", "Save Location",
                                  "Keyboard Shortcuts", "Appearance", "App Behavior", "Support"}));
    QCOMPARE(rows, 45);
    QCOMPARE(groups.at(2).rows.first(), (SilentSettingsQuitAllowlistRow{"card:fileFormat", "File Format"}));
    QCOMPARE(groups.at(4).rows.first().title, QStringLiteral("Save Locations"));
    QCOMPARE(groups.at(7).rows.first().persistedID, QStringLiteral("card:webCaptureSettings"));
    QCOMPARE(groups.at(1).rows.last().persistedID, QStringLiteral("support:admin"));
    auto helpTitle = [](const QList<SilentSettingsQuitAllowlistGroup>& built) {
      for (const auto& row : built.last().rows)
        if (row.persistedID == QLatin1String("card:supportGetHelp")) return row.title;
      return QString();
    };
    QCOMPARE(helpTitle(groups), QStringLiteral("Get Help"));
    QCOMPARE(helpTitle(SilentSettingsQuitAllowlistCatalog::buildGroups(true)), QStringLiteral("Admin"));
  }

  void allowlistSelectionIsStoredSortedAndCleaned() {
    TabPagesRig rig;
    AppSettings& s = *rig.settings;
    for (const char* id : {"card:supportLegal", "card:fileFormat"})
      s.setSilentSettingsQuitProtectionSelectedWindowIDs(
          SilentSettingsQuitAllowlistCatalog::toggled(s.silentSettingsQuitProtectionSelectedWindowIDs(), id, true));
    QCOMPARE(rig.defaults->object("SilentSettingsQuitProtectionSelectedWindowIDs").toStringList(),
             (QStringList{"card:fileFormat", "card:supportLegal"}));
    s.setSilentSettingsQuitProtectionSelectedWindowIDs(SilentSettingsQuitAllowlistCatalog::toggled(
        s.silentSettingsQuitProtectionSelectedWindowIDs(), "card:fileFormat", false));
    QCOMPARE(rig.defaults->object("SilentSettingsQuitProtectionSelectedWindowIDs").toStringList(),
             QStringList{"card:supportLegal"});

    // Identifiers of no known form are gone at the next load, and the cleaned list is written back.
    TabPagesRig bad({{"SilentSettingsQuitProtectionSelectedWindowIDs", QStringList{"card:bogus", "foo", "settings"}}});
    QCOMPARE(bad.settings->silentSettingsQuitProtectionSelectedWindowIDs(), QStringList{"settings"});
    QCOMPARE(bad.defaults->object("SilentSettingsQuitProtectionSelectedWindowIDs").toStringList(), QStringList{"settings"});
  }

  void badgeFollowsTheQuitCheck() {
    TabPagesRig rig;
    AppSettings& s = *rig.settings;
    QuitProtectionBadge badge = QuitProtectionStatus::badge(s, *rig.recording);
    QCOMPARE(badge.label, QStringLiteral("Quit Protection: On"));
    QVERIFY(!badge.reason);

    rig.recording->setRecording(true);
    badge = QuitProtectionStatus::badge(s, *rig.recording);
    QCOMPARE(badge.label, QStringLiteral("Quit Protection: Blocking quit"));
    QCOMPARE(badge.reason.value_or(QString()), QStringLiteral("Recording in progress"));

    // Off wins over whatever holds the quit, and shows no reason.
    s.setQuitProtectionEnabled(false);
    badge = QuitProtectionStatus::badge(s, *rig.recording);
    QCOMPARE(badge.state, QuitProtectionBadgeState::off);
    QCOMPARE(badge.label, QStringLiteral("Quit Protection: Off"));
    QVERIFY(!badge.reason);

    // The silent rule: the settings window showing the badge is itself a watched window.
    rig.recording->setRecording(false);
    s.setQuitProtectionEnabled(true);
    s.setCameraEnabled(false);
    rig.windows.open = {QStringLiteral("settings")};
    s.setSilentSettingsQuitProtectionEnabled(true);
    badge = QuitProtectionStatus::badge(s, *rig.recording);
    QCOMPARE(badge.label, QStringLiteral("Quit Protection: Blocking quit"));
    QCOMPARE(badge.reason.value_or(QString()), QStringLiteral("A Settings window is open"));
    s.setSilentSettingsQuitProtectionEnabled(false);
    QCOMPARE(QuitProtectionStatus::badge(s, *rig.recording).label, QStringLiteral("Quit Protection: On"));
  }

  void offNoticeFollowsTheSilentSettings() {
    TabPagesRig rig;
    AppSettings& s = *rig.settings;
    QVERIFY(QuitProtectionStatus::offNotice(s).startsWith("Quit Protection is off."));
    s.setSilentSettingsQuitProtectionEnabled(true);
    QVERIFY(QuitProtectionStatus::offNotice(s).endsWith("or a Support window from Get Help is open."));
    s.setSilentSettingsQuitProtectionAllWindows(false);
    QVERIFY(QuitProtectionStatus::offNotice(s).endsWith("but no windows are selected, so it does not cancel Quit."));
    s.setSilentSettingsQuitProtectionSelectedWindowIDs({"settings"});
    QVERIFY(QuitProtectionStatus::offNotice(s).endsWith("while one of those windows is open."));
  }

  void showInPlacementRawValues() {
    QCOMPARE(QuilloraToolsShowInPlacements::fromRawValue("menuBarAndToolkit"),
             std::optional(QuilloraToolsShowInPlacement::menuBarAndToolkit));
    for (const char* bad : {"menubar", "", "Hidden"}) QVERIFY(!QuilloraToolsShowInPlacements::fromRawValue(bad));
    QStringList labels;
    for (auto placement : QuilloraToolsShowInPlacements::allCases())
      labels << QuilloraToolsShowInPlacements::label(placement);
    QCOMPARE(labels, (QStringList{"Hidden", "System Tray", "Toolkit", "System Tray and Toolkit"}));
  }

  void showInWritesOnlyChangedKeysInOrder_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("menuBar");
    QTest::addColumn<bool>("toolkit");
    QTest::addColumn<QuilloraToolsShowInPlacement>("choice");
    QTest::addColumn<QList<SettingId>>("written");
    QTest::addColumn<QuilloraToolsShowInPlacement>("shownAfter");
    using P = QuilloraToolsShowInPlacement;
    const SettingId en = SettingId::quilloraToolsLauncherEnabled, mb = SettingId::showQuilloraToolsLauncherInMenuBar,
                    tk = SettingId::showQuilloraToolsLauncherInFloatingToolkit;
    QTest::newRow("hidden leaves the places") << true << true << true << P::hidden << QList<SettingId>{en} << P::hidden;
    QTest::newRow("menu bar from both") << true << true << true << P::menuBar << QList<SettingId>{tk} << P::menuBar;
    QTest::newRow("toolkit from off") << false << true << false << P::toolkit << QList<SettingId>{mb, tk, en}
                                      << P::toolkit;
    QTest::newRow("both from menu bar") << true << true << false << P::menuBarAndToolkit << QList<SettingId>{tk}
                                        << P::menuBarAndToolkit;
    QTest::newRow("same choice writes nothing") << true << false << true << P::toolkit << QList<SettingId>{}
                                                << P::toolkit;
    QTest::newRow("neither place shows hidden") << true << false << false << P::hidden << QList<SettingId>{en}
                                                << P::hidden;
  }
  void showInWritesOnlyChangedKeysInOrder() {
    QFETCH(bool, enabled);
    QFETCH(bool, menuBar);
    QFETCH(bool, toolkit);
    QFETCH(QuilloraToolsShowInPlacement, choice);
    QFETCH(QList<SettingId>, written);
    QFETCH(QuilloraToolsShowInPlacement, shownAfter);
    TabPagesRig rig;
    AppSettings& s = *rig.settings;
    s.setQuilloraToolsLauncherEnabled(enabled);
    s.setShowQuilloraToolsLauncherInMenuBar(menuBar);
    s.setShowQuilloraToolsLauncherInFloatingToolkit(toolkit);
    QList<SettingId> changed;
    QObject::connect(&s, &AppSettings::settingChanged, &s, [&changed](SettingId id) { changed << id; });
    QuilloraToolsShowInPlacements::apply(s, choice);
    QCOMPARE(changed, written);
    QCOMPARE(QuilloraToolsShowInPlacements::current(s), shownAfter);
  }

  void colourVisionModesStayExclusive() {
    TabPagesRig rig;
    AppSettings& s = *rig.settings;
    ColorVisionSectionRules::enableColorVisionMode(s, Mode::blueYellow);
    rig.posted.clear();
    ColorVisionSectionRules::enableColorVisionMode(s, Mode::redGreen);
    QVERIFY(s.redGreenColorblindModeEnabled());
    QVERIFY(!s.blueYellowColorblindModeEnabled());
    QCOMPARE(rig.defaults->object("BlueYellowColorblindModeEnabled"), QVariant(false));
    QCOMPARE(rig.count("ColorblindModeChanged"), 2);

    // "Off" stores both keys and posts twice even when both are already off.
    ColorVisionSectionRules::selectStandardColors(s);
    rig.posted.clear();
    ColorVisionSectionRules::selectStandardColors(s);
    QCOMPARE(rig.count("ColorblindModeChanged"), 2);
    QCOMPARE(rig.defaults->object("RedGreenColorblindModeEnabled"), QVariant(false));
    QCOMPARE(ColorVisionSectionRules::mode(s), Mode::off);
  }

  void colourVisionRefusedUnderHighContrast() {
    TabPagesRig rig;
    AppSettings& s = *rig.settings;
    s.setUiTheme(QuilloraUITheme::highContrast);
    for (Mode mode : {Mode::redGreen, Mode::blueYellow}) {
      ColorVisionSectionRules::enableColorVisionMode(s, mode);
      QCOMPARE(ColorVisionSectionRules::mode(s), Mode::off);
    }
    QCOMPARE(rig.defaults->object("RedGreenColorblindModeEnabled"), QVariant(false));
    QCOMPARE(rig.defaults->object("BlueYellowColorblindModeEnabled"), QVariant(false));
  }

  void colourVisionStateKeyAndOrangePreference() {
    TabPagesRig rig({{"BlueYellowColorPreference", "green"}});
    AppSettings& s = *rig.settings;
    QVERIFY(!ColorVisionSectionRules::isOrangePreferred(s));
    ColorVisionSectionRules::enableColorVisionMode(s, Mode::blueYellow);
    ColorVisionSectionRules::setOrangePreferred(s, true);
    s.setKeepGreenAsGreenInBlueYellowMode(true);
    QCOMPARE(ColorVisionSectionRules::colorVisionStateKey(s), QStringLiteral("false-true-orange-false-true"));
    ColorVisionSectionRules::setOrangePreferred(s, false);
    QCOMPARE(rig.defaults->object("BlueYellowColorPreference"), QVariant(QStringLiteral("purple")));
  }

  void swatchLabelsFollowLuminance() {
    const QColor yellowLabel = ColorVisionSectionRules::swatchLabelColor(SystemColors::yellow(), false);
    QCOMPARE(yellowLabel.rgb(), QColor(Qt::black).rgb());
    QVERIFY(qAbs(yellowLabel.alphaF() - 0.85) < 0.01);
    const QColor blueLabel = ColorVisionSectionRules::swatchLabelColor(SystemColors::blue(), false);
    QCOMPARE(blueLabel.rgb(), QColor(Qt::white).rgb());
    QVERIFY(qAbs(blueLabel.alphaF() - 0.92) < 0.01);
    QCOMPARE(ColorVisionSectionRules::swatchLabelColor(QColor(), true).rgb(), QColor(Qt::white).rgb());
    QCOMPARE(ColorVisionSectionRules::swatchLabelColor(QColor(), false).rgb(), QColor(Qt::black).rgb());
  }

  void appearanceCardsByThemeAndNetwork_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("webCapture");
    QTest::addColumn<bool>("webRecording");
    QTest::addColumn<QList<SettingsPopoutCardID>>("cards");
    QTest::newRow("modern, network") << "modern" << true << false
                                     << QList<ID>{ID::interfaceTheme, ID::colorVision, ID::inAppBrowserTheme,
                                                  ID::menuBarIcon, ID::windowHighlight};
    QTest::newRow("essential") << "essential" << false << false << QList<ID>{ID::interfaceTheme};
    QTest::newRow("essential, recording network") << "essential" << false << true
                                                  << QList<ID>{ID::interfaceTheme, ID::inAppBrowserTheme};
    QTest::newRow("high contrast") << "highContrast" << true << true
                                   << QList<ID>{ID::interfaceTheme, ID::inAppBrowserTheme, ID::menuBarIcon,
                                                ID::windowHighlight};
    QTest::newRow("no network") << "terrace" << false << false
                                << QList<ID>{ID::interfaceTheme, ID::colorVision, ID::menuBarIcon, ID::windowHighlight};
  }
  void appearanceCardsByThemeAndNetwork() {
    QFETCH(QString, theme);
    QFETCH(bool, webCapture);
    QFETCH(bool, webRecording);
    QFETCH(QList<SettingsPopoutCardID>, cards);
    TabPagesRig rig;
    rig.settings->setUiTheme(theme);
    rig.settings->setWebCaptureNetworkEnabled(webCapture);
    rig.settings->setWebRecordingNetworkEnabled(webRecording);
    QCOMPARE(AppearanceTabLayout::shownCards(*rig.settings), cards);
  }
};

QUILLORA_TEST_MAIN(TabPagesRulesTest)
#include "test_tab_pages_rules.moc"
