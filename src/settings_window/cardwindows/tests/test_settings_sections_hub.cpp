// The Settings Sections hub's lists: the card groups under the current settings, the fixed tab
// rows, and the category that falls back to Full Settings when no card may open alone.
#include "platform/testing/test_registry.h"

#include "settings/store/system_colors.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/tests/fixtures/card_view_rig.h"
#include "settings_window/cardwindows/settings_sections_hub.h"

#include <QSignalSpy>
#include <QTest>

using C = SettingsPopoutCardID;
using Category = SettingsSectionsHubNavigatorCategory;

class SettingsSectionsHubTest : public QObject {
  Q_OBJECT
 private slots:
  void everyEligibleCardIsListedInItsGroup() {
    CardViewRig rig({{"DisplayMode", "multi"}, {"ScreenRecordingEnabled", true}, {"QuilloraUITheme", "modern"},
                     {"WebCaptureNetworkEnabled", true}});
    const QList<SettingsSectionsHubSection> sections = SettingsSectionsHub::hubSections(*rig.settings);
    QStringList labels;
    QList<qsizetype> sizes;
    QList<C> listed;
    for (const SettingsSectionsHubSection& section : sections) {
      labels << section.label;
      sizes << section.items.size();
      listed << section.items;
    }
    QCOMPARE(labels, QStringList({"Screenshots", "Recording", "Save Location", "Keyboard Shortcuts", "Appearance",
                                  "App Behavior", "Support"}));
    // Recording has five: the camera selection card opens alone only for CameraCore.
    QCOMPARE(sizes, (QList<qsizetype>{2, 5, 2, 6, 5, 3, 9}));
    QCOMPARE(listed.last(), C::removeQuillora);
    for (C tool : {C::toolMagnifier, C::toolMediaStudio, C::toolTextToSpeech, C::cameraCoreCameraSelection})
      QVERIFY(!listed.contains(tool));
    QVERIFY(SettingsSectionsHub::isSectionWindowsAvailable(*rig.settings));
  }

  void aGroupWithoutEligibleCardsDisappears() {
    CardViewRig rig({{"RecordingEngine", "cameracore"}, {"WebCaptureNetworkEnabled", false},
                     {"WebRecordingNetworkEnabled", false}});
    QStringList labels;
    for (const SettingsSectionsHubSection& section : SettingsSectionsHub::hubSections(*rig.settings)) {
      labels << section.label;
      QVERIFY(!section.items.isEmpty());
      QVERIFY(!section.items.contains(C::webCaptureSettings));
      QVERIFY(!section.items.contains(C::displaySetup));
      if (section.label == QLatin1String("Recording")) QVERIFY(section.items.contains(C::cameraCoreCameraSelection));
    }
    QCOMPARE(labels.first(), QStringLiteral("Screenshots"));
    QCOMPARE(labels.last(), QStringLiteral("Support"));
  }

  void fullSettingsListsSevenTabsNeverAbout() {
    const QList<SettingsSectionsHubTabRow>& rows = SettingsSectionsHub::tabRows();
    QCOMPARE(rows.size(), 7);
    QList<SettingsTab> tabs;
    for (const SettingsSectionsHubTabRow& row : rows) tabs << row.tab;
    QCOMPARE(tabs, (QList<SettingsTab>{SettingsTab::screenshots, SettingsTab::recording, SettingsTab::saveLocation,
                                       SettingsTab::hotkeys, SettingsTab::appearance, SettingsTab::notifications,
                                       SettingsTab::support}));
    QCOMPARE(rows.at(5).title, QStringLiteral("App Behavior"));
    // The App Behavior orange is never adjusted for colour vision.
    QCOMPARE(SettingsSectionsHub::hubTabAccentColor(SettingsTab::notifications), SystemColors::orange());
  }

  void slicesFallBackToFullSettingsWhenNoCardIsLeft() {
    SettingsSectionsHubNavigatorCoordinator coordinator;
    QCOMPARE(coordinator.selectedCategory(), Category::fullSettings);
    QSignalSpy changes(&coordinator, &SettingsSectionsHubNavigatorCoordinator::selectedCategoryChanged);
    coordinator.setSelectedCategory(Category::sectionWindows);
    coordinator.reconcile(true);
    QCOMPARE(coordinator.selectedCategory(), Category::sectionWindows);
    coordinator.reconcile(false);
    QCOMPARE(coordinator.selectedCategory(), Category::fullSettings);
    QCOMPARE(changes.count(), 2);
    // Under settings that keep cards available nothing changes.
    CardViewRig rig;
    coordinator.setSelectedCategory(Category::sectionWindows);
    coordinator.reconcile(*rig.settings);
    QCOMPARE(coordinator.selectedCategory(), Category::sectionWindows);
  }
};

QUILLORA_TEST_MAIN(SettingsSectionsHubTest)
#include "test_settings_sections_hub.moc"
