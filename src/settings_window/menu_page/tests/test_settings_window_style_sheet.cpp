#include "platform/testing/test_registry.h"

#include "platform/testing/recording_alert_presenter.h"
#include "settings/store/settings_notifications.h"
#include "ui/controls/views/settings_sheet_opener_row.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_window_menu_rows.h"
#include "settings_window/menu_page/views/settings_menu_appearance_picker_content.h"
#include "fixtures/page_rig.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_slider.h"

#include <QSlider>
#include <QtTest>

namespace {

QStringList pageNotifications(NotificationCenter& center, QStringList& log, AppSettings& settings) {
  for (const QString& name : {SettingsNotifications::settingsWindowTabBarStyleWillChange(),
                              SettingsNotifications::settingsWindowTabBarStyleChanged()})
    center.addObserver(name, [&log, &settings, name](const Notification&) {
      log << name + QStringLiteral(":") + settings.settingsWindowTabBarStyle();
    });
  return log;
}

}  // namespace

class SettingsWindowStyleSheetTest : public QObject {
  Q_OBJECT

 private slots:
  // The selected tab-bar style pressed again writes and posts nothing; another style posts the
  // will-change notice, is stored, then the changed notice. The glass opacity row shows only
  // under "glassy", reading 25 % to 100 % in steps of 5.
  void tabBarStyleChoice() {
    PageRig rig;
    QStringList log;
    pageNotifications(rig.center, log, *rig.settings);
    SettingsWindowStyleSheetView* page = rig.makePage();
    const QList<SelectableOptionButton*> buttons = page->choiceButtons(QStringLiteral("tabBarStyle"));
    QCOMPARE(buttons.size(), 5);
    QCOMPARE(buttons[1]->text(), QStringLiteral("Glass"));
    QCOMPARE(buttons[1]->accessibleName(), QStringLiteral("Glass title bar and tabs"));
    QVERIFY(buttons[0]->isSelected());
    QVERIFY(!page->glassOpacityControl()->isVisible());

    const QString key = QStringLiteral("QuilloraSettingsWindowTabBarStyle");
    const QVariant before = rig.defaults->object(key);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QVERIFY(log.isEmpty());
    QCOMPARE(rig.defaults->object(key), before);

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QCOMPARE(log, (QStringList{SettingsNotifications::settingsWindowTabBarStyleWillChange() + QStringLiteral(":standard"),
                               SettingsNotifications::settingsWindowTabBarStyleChanged() + QStringLiteral(":glassy")}));
    QCOMPARE(rig.defaults->stringOr(QStringLiteral("QuilloraSettingsWindowTabBarStyle"), {}), QStringLiteral("glassy"));
    QVERIFY(buttons[1]->isSelected() && !buttons[0]->isSelected());
    QVERIFY(page->glassOpacityControl()->isVisible());
    QCOMPARE(page->caption(QStringLiteral("tabBarStyle"))->text(),
             QStringLiteral("Transparent glass title bar with native top tabs. Content extends under the title bar for a "
                            "modern look."));

    QCOMPARE(page->glassOpacityValue()->text(), QStringLiteral("100%"));
    rig.settings->setSettingsWindowGlassyTabBarOpacity(0.25);
    QCOMPARE(page->glassOpacityValue()->text(), QStringLiteral("25%"));
    if (QSlider* slider = page->glassOpacitySlider()->platformSlider()) {
      QCOMPARE(slider->maximum() - slider->minimum(), 15);  // 0.25 … 1.0 in steps of 0.05
      slider->setValue(slider->minimum() + 7);
      QCOMPARE(rig.settings->settingsWindowGlassyTabBarOpacity(), 0.6);
      QCOMPARE(page->glassOpacityValue()->text(), QStringLiteral("60%"));
    }
    QTest::mouseClick(buttons[3], Qt::LeftButton);
    QVERIFY(!page->glassOpacityControl()->isVisible());
    QCOMPARE(rig.settings->settingsWindowGlassyTabBarOpacity(), 0.6);
  }

  // Stored text that names no case reads as the first: "OnOffCircles" shows "Switch" selected.
  void badStoredBooleanControlStyle() {
    PageRig rig({{QStringLiteral("QuilloraBooleanControlStyle"), QStringLiteral("OnOffCircles")},
                 {QStringLiteral("QuilloraSettingsWindowStyle"), QStringLiteral("fancy")}});
    SettingsWindowStyleSheetView* page = rig.makePage();
    const auto controls = page->choiceButtons(QStringLiteral("booleanControls"));
    QCOMPARE(controls[0]->text(), QStringLiteral("Switch"));
    QCOMPARE(controls[1]->text(), QStringLiteral("On\u2013Off circles"));
    QVERIFY(controls[0]->isSelected() && !controls[1]->isSelected());
    const auto frames = page->choiceButtons(QStringLiteral("windowFrame"));
    QVERIFY(frames[0]->isSelected());
    QCOMPARE(frames[1]->accessibleName(), QStringLiteral("Balanced Window settings window frame"));
    QTest::mouseClick(controls[1], Qt::LeftButton);
    QCOMPARE(rig.defaults->stringOr(QStringLiteral("QuilloraBooleanControlStyle"), {}), QStringLiteral("onOffCircles"));
  }

  // Only "sc" and "appcore" show the session-bar group; "cameracore" leaves the three exclusion rows.
  void capturePresentationFollowsEngine() {
    PageRig rig({{QStringLiteral("RecordingEngine"), QStringLiteral("cameracore")}});
    SettingsWindowStyleSheetView* page = rig.makePage();
    QCOMPARE(rig.settings->recordingEngine(), QStringLiteral("cameracore"));
    QWidget* section = page->section(QStringLiteral("capturePresentation"));
    auto visibleRows = [section] {
      QStringList titles;
      for (auto* row : section->findChildren<SettingsWindowMenuOffOnRow*>())
        if (row->isVisibleTo(section)) titles << row->titleText()->text();
      return titles;
    };
    QCOMPARE(visibleRows(), (QStringList{QStringLiteral("Exclude Desktop Wallpaper"), QStringLiteral("Hide Taskbar"),
                                         QStringLiteral("Hide Top Panel")}));
    rig.settings->setRecordingEngine(QStringLiteral("sc"));
    QCOMPARE(visibleRows().size(), 5);
    QVERIFY(page->sessionBarGroup()->isVisible());
  }

  // "Ask before popping a card back in" Off asks; Cancel keeps it on, "Turn Off" stores false.
  void askBeforePoppingAsksFirst() {
    PageRig rig;
    SettingsWindowStyleSheetView* page = rig.makePage();
    RecordingAlertPresenter alerts(1);  // Cancel
    SettingsWindowMenuOffOnRow* row = page->offOnRow(QStringLiteral("Ask before popping a card back in"));
    QVERIFY(row);
    QCOMPARE(row->property("featureGuideAnchor").toString(), QStringLiteral("askBeforePoppingParkedCardIn"));
    QTest::mouseClick(row->offButton(), Qt::LeftButton);
    QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Turn off ask before popping a card back in?")});
    QVERIFY(rig.settings->askBeforePoppingParkedCardIn());
    QVERIFY(row->onButton()->isSelected());
    alerts.setAnswer(0);
    QTest::mouseClick(row->offButton(), Qt::LeftButton);
    QVERIFY(!rig.settings->askBeforePoppingParkedCardIn());
    QCOMPARE(rig.defaults->object(QStringLiteral("AskBeforePoppingParkedCardIn")), QVariant(false));
    QVERIFY(row->offButton()->isSelected());
  }

  // Settings Windows Off disables the tray row (0.55, inert, value kept) and gives back an assigned
  // "show_settings_windows_manager" shortcut; On takes it again.
  void settingsWindowsMasterSwitch() {
    PageRig rig({{QStringLiteral("ShowSettingsWindowsManagerInMenuBar"), true}});
    rig.hotkeys->assignHotkey(QStringLiteral("show_settings_windows_manager"),
                              {QStringLiteral("w"), {QStringLiteral("control"), QStringLiteral("option")},
                               QStringLiteral("show_settings_windows_manager"), QStringLiteral("Open Settings Windows")});
    QVERIFY(rig.hotkeys->registeredActions().contains(QStringLiteral("show_settings_windows_manager")));
    SettingsWindowStyleSheetView* page = rig.makePage();
    SettingsWindowMenuOffOnRow* master = page->offOnRow(QStringLiteral("Settings Windows"));
    SettingsWindowMenuOffOnRow* tray = page->offOnRow(QStringLiteral("Show Settings Windows in the system tray"));
    QVERIFY(master && tray);
    QVERIFY(tray->isRowEnabled());
    QTest::mouseClick(master->offButton(), Qt::LeftButton);
    rig.scheduler.runPending();
    QVERIFY(!tray->isRowEnabled());
    QCOMPARE(tray->drawnOpacity(), 0.55);
    QTest::mouseClick(tray->offButton(), Qt::LeftButton);
    QVERIFY(rig.settings->showSettingsWindowsManagerInMenuBar());
    QVERIFY(!rig.hotkeys->registeredActions().contains(QStringLiteral("show_settings_windows_manager")));
    QTest::mouseClick(master->onButton(), Qt::LeftButton);
    rig.scheduler.runPending();
    QVERIFY(tray->isRowEnabled());
    QVERIFY(tray->onButton()->isSelected());
    QVERIFY(rig.hotkeys->registeredActions().contains(QStringLiteral("show_settings_windows_manager")));
  }

  // Texts quoting shortcuts read "not assigned" when empty and follow the hot-key table.
  void shortcutTextsFollowTheTable() {
    PageRig rig;
    rig.hotkeys->removeHotkey(QStringLiteral("show_settings"));
    rig.hotkeys->removeHotkey(QStringLiteral("show_settings_popout_launcher"));
    SettingsWindowStyleSheetView* page = rig.makePage();
    rig.settings->setSettingsMenuPresentation(SettingsMenuPresentation::none);
    const QString caption = page->caption(QStringLiteral("dropdownStyle"))->text();
    QVERIFY2(caption.contains(QStringLiteral("Open Settings (not assigned) and Settings Sections (not assigned)")),
             qPrintable(caption));
    QVERIFY(page->heading(QStringLiteral("dropdownStyle"))->helpButton()->accessibleDescription().contains(
        QStringLiteral("not assigned and not assigned still work in Neither mode.")));
    QVERIFY(page->menuPicker()->previewRowTitles().isEmpty());
    rig.hotkeys->assignHotkey(QStringLiteral("show_settings_popout_launcher"),
                              {QStringLiteral("l"), {QStringLiteral("control"), QStringLiteral("option")},
                               QStringLiteral("show_settings_popout_launcher"), QStringLiteral("Settings Sections")});
    const QString launcher = rig.hotkeys->shortcutDisplayString(QStringLiteral("show_settings_popout_launcher"));
    QVERIFY(!launcher.isEmpty());
    QVERIFY(page->sectionsOpener()->subtitleText()->text().endsWith(QStringLiteral("same as ") + launcher + "."));
    QVERIFY(page->menuPicker()->neitherText()->text().contains(launcher));
    QTest::mouseClick(page->menuPicker()->optionButton(SettingsMenuPresentation::both), Qt::LeftButton);
    QCOMPARE(rig.settings->settingsMenuPresentation(), QStringLiteral("both"));
    QCOMPARE(page->menuPicker()->preview()->accessibleName(),
             QStringLiteral("System tray menu preview, Settings, Settings Sections"));
  }

  // The opener runs the Settings Sections launcher through the hot-key targets; the page stays.
  void sectionsOpenerOpensTheLauncher() {
    PageRig rig;
    int launches = 0;
    HotkeyActionTargets targets;
    targets.showSettingsPopoutLauncher = [&] { ++launches; };
    rig.hotkeys->setActionTargets(targets);
    SettingsWindowStyleSheetView* page = rig.makePage();
    QTest::mouseClick(page->sectionsOpener(), Qt::LeftButton);
    QCOMPARE(launches, 1);
    QVERIFY(page->isVisible());
  }
};

QUILLORA_TEST_MAIN(SettingsWindowStyleSheetTest)
#include "test_settings_window_style_sheet.moc"
