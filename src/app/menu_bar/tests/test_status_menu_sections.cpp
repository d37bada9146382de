#include "platform/testing/test_registry.h"
#include "app/menu_bar/menu_symbol_theme.h"
#include "app/menu_bar/views/status_menu_builder.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "platform/testing/log_capture.h"
#include "fixtures/menu_bar_fixture.h"

#include <QMenu>
#include <QWidgetAction>
#include <QtTest>

namespace {

// "Title" for a visible item, "(Title)" for a hidden one; header rows by their text; separators
// left out. Items without a title are named by their identifier.
QStringList sectionShape(const QMenu* menu) {
  QStringList shape;
  for (QAction* item : menu->actions()) {
    if (item->isSeparator()) continue;
    QString name = qobject_cast<QWidgetAction*>(item) ? item->text() : StatusMenuItem::title(item);
    if (name.isEmpty()) name = item->objectName();
    shape << (item->isVisible() ? name : QLatin1Char('(') + name + QLatin1Char(')'));
  }
  return shape;
}

// The recording section: from the first item after the web capture block up to the quit line.
QStringList recordingSection(const QMenu* menu) {
  const QStringList all = sectionShape(menu);
  const int start = int(all.indexOf(QStringLiteral("(Bring Capture Window to Front)"))) + 1;
  int end = int(all.size());
  for (int i = start; i < all.size(); ++i)
    if (all.at(i).startsWith(QLatin1String("Quit Protection"))) {
      end = i;
      break;
    }
  return all.mid(start, end - start);
}

HotkeyConfig sectionBinding(const QString& key, const QStringList& modifiers) {
  HotkeyConfig config;
  config.key = key;
  config.modifiers = modifiers;
  return config;
}

}  // namespace

class StatusMenuSectionsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { useQuilloraSymbolTheme(); }

  void recordingSectionFollowsEngineAndTarget_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shape");  // "x:y" for the capture shape
    QTest::addColumn<bool>("webPaused");
    QTest::addColumn<QStringList>("expected");
    const QStringList screenStart{"Start Recording", "(Open Recording Browser)", "(New Recording Browser Window…)",
                                  "(Pause Recording)", "(Stop Recording)", "(Bring Window to Front)"};
    QTest::newRow("MobilityCore, main display")
        << "sc" << "main" << "fullScreen" << false
        << (QStringList{"MobilityCore • Main Display", "Camera", "Microphone"} + screenStart);
    QTest::newRow("MobilityCore, window: no camera")
        << "sc" << "window" << "fullScreen" << false
        << (QStringList{"MobilityCore • Window", "Microphone"} + screenStart);
    QTest::newRow("AppCore, audio only")
        << "appcore" << "main" << "audioOnly" << false
        << QStringList{"AppCore • Audio Only", "Microphone", "Open Capture Window", "(Start Recording)",
                       "(Open Recording Browser)", "(New Recording Browser Window…)", "(Pause Recording)",
                       "(Stop Recording)", "(Bring Window to Front)"};
    QTest::newRow("CameraCore: its window, no start block")
        << "cameracore" << "main" << "fullScreen" << false
        << QStringList{"CameraCore", "Open Capture Window", "(Bring Window to Front)"};
    QTest::newRow("paused web recording")
        << "sc" << "webRecording" << "fullScreen" << true
        << QStringList{"MobilityCore • Web Recording — Paused", "Microphone", "(Start Recording)",
                       "Open Recording Browser", "(New Recording Browser Window…)", "(Pause Recording)",
                       "(Stop Recording)", "(Bring Window to Front)"};
  }
  void recordingSectionFollowsEngineAndTarget() {
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(QString, shape);
    QFETCH(bool, webPaused);
    QFETCH(QStringList, expected);
    MenuBarFixture f;
    f.hotkeys.insert("recording_toggle", sectionBinding("r", {"command", "shift"}));
    f.settings->setWebRecordingNetworkEnabled(true);
    f.settings->setRecordingEngine(engine);
    f.settings->setAppCoreCaptureShape(shape);
    f.settings->setAppCoreMicrophoneEnabled(false);
    f.settings->setRecordingTarget(target);
    f.recording.setWebRecordingPaused(webPaused);
    StatusMenuBuilder builder(f.menuContext());
    std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
    builder.rebuildStatusMenu(menu.get());
    QCOMPARE(recordingSection(menu.get()), expected);

    // The start door of the engine carries the recording shortcut; hidden doors carry none.
    for (QAction* item : menu->actions()) {
      const QString command = StatusMenuItem::command(item);
      if (command != QLatin1String("startRecording") && command != QLatin1String("showWebRecordingBrowser") &&
          command != QLatin1String("showAppCoreAudioWindow") && command != QLatin1String("showCameraCoreWindow"))
        continue;
      QCOMPARE(StatusMenuItem::keyEquivalent(item).isEmpty(), !item->isVisible());
    }
    QAction* microphone = StatusMenuItem::withIdentifier(menu.get(), "MicrophoneMenuItem");
    if (shape == QLatin1String("audioOnly")) {
      // Audio-only recordings always take the microphone: on, disabled, and stored as on.
      QVERIFY(microphone->isChecked());
      QVERIFY(!microphone->isEnabled());
      QVERIFY(f.settings->appCoreMicrophoneEnabled());
    }
  }

  void recordingItemsFollowTheRecordingState() {
    MenuBarFixture f;
    f.hotkeys.insert("recording_pause_toggle", sectionBinding("p", {"command", "shift"}));
    f.settings->setRecordingEngine("sc");
    f.settings->setRecordingTarget("main");
    StatusMenuBuilder builder(f.menuContext());
    std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
    f.recording.setRecording(true);
    f.recording.setMobilityCoreState(MobilityCoreState::paused);
    builder.rebuildStatusMenu(menu.get());
    const QStringList shape = recordingSection(menu.get());
    QVERIFY2(shape.contains("Resume Recording") && shape.contains("Stop Recording") && shape.contains("(Start Recording)"),
             qPrintable(shape.join(", ")));
    QAction* pause = StatusMenuItem::withIdentifier(menu.get(), "QuilloraMenuPauseResumeRecording");
    QVERIFY(pause->isEnabled());
    QCOMPARE(StatusMenuItem::keyEquivalent(pause), QStringLiteral("p"));
  }

  // The line of a target the settings no longer allow is corrected once: the stored target's
  // notice recreates the menu, and the new menu finds nothing more to correct.
  void aCorrectedTargetRecreatesTheMenuOnce() {
    LogCapture log;
    MenuBarFixture f;
    f.settings->setRecordingEngine("sc");
    f.settings->setDisplayMode("single");
    f.settings->setRecordingTarget("current");  // kept as written; single display has no focus target
    MenuBarManager manager(f.services());
    manager.initializeImmediate();
    f.scheduler.advance(500);
    f.scheduler.advance(3000);
    QCOMPARE(f.settings->recordingTarget(), QStringLiteral("main"));
    QCOMPARE(log.count("🔄 MenuBarManager: Recording config changed, recreating menu"), 1);
    QCOMPARE(log.count("✅ Menu recreated with position protection applied"), 1);
    QCOMPARE(StatusMenuItem::withIdentifier(manager.statusMenu(), "RecordingTargetStatusItem")->text(),
             QStringLiteral("MobilityCore • Main Display"));
  }

  void quitProtectionLineShowsItsThreeForms_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("disabled") << false << true << "Quit Protection: Disabled"
                              << "Quit Protection is disabled in settings • App can be quit at any time • Risk of "
                                 "data loss during recording";
    QTest::newRow("enabled") << true << false << "Quit Protection: Enabled"
                             << "Quit Protection is enabled • Will activate during recording or when camera windows are open";
    QTest::newRow("active") << true << true << "Quit Protection: Active"
                            << "Quit Protection is active • Recording in progress";
  }
  void quitProtectionLineShowsItsThreeForms() {
    QFETCH(bool, enabled);
    QFETCH(bool, recording);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    MenuBarFixture f;
    f.settings->setShowMenuTooltips(true);
    StatusMenuBuilder builder(f.menuContext());
    std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
    // The line is renewed at every rebuild: it shows the state of the moment the menu opens.
    f.settings->setQuitProtectionEnabled(enabled);
    f.recording.setRecording(recording);
    builder.rebuildStatusMenu(menu.get());
    QAction* line = StatusMenuItem::withIdentifier(menu.get(), "QuitProtectionStatusItem");
    QVERIFY(line);
    QCOMPARE(line->text(), text);
    QCOMPARE(StatusMenuItem::toolTip(line).value_or(QString()), toolTip);
    QCOMPARE(line->data().toString(), QStringLiteral("Shows current Quit Protection status"));
    QVERIFY(!line->isEnabled());
  }

  void settingsItemsFollowTheMenuPresentation_data() {
    QTest::addColumn<QString>("presentation");
    QTest::addColumn<bool>("toolsInMenu");
    QTest::addColumn<QStringList>("items");  // between "Appearance" and "Check for Updates"
    QTest::newRow("both") << "both" << false << QStringList{"Settings Sections…", "Settings"};
    QTest::newRow("sections only") << "settingsSectionsOnly" << false << QStringList{"Settings Sections…"};
    QTest::newRow("full only") << "fullSettingsOnly" << false << QStringList{"Settings"};
    QTest::newRow("none") << "none" << false << QStringList{};
    QTest::newRow("tools shown") << "none" << true << QStringList{"Quillora Tools…"};
  }
  void settingsItemsFollowTheMenuPresentation() {
    QFETCH(QString, presentation);
    QFETCH(bool, toolsInMenu);
    QFETCH(QStringList, items);
    MenuBarFixture f;
    f.hotkeys.insert("show_settings", sectionBinding("s", {"command"}));
    f.hotkeys.insert("show_settings_popout_launcher", sectionBinding("l", {"command"}));
    f.settings->setQuilloraToolsLauncherEnabled(true);
    f.settings->setShowQuilloraToolsLauncherInMenuBar(false);
    f.settings->setShowSettingsWindowsManagerInMenuBar(false);
    // Built with none of the section due: the rebuild puts the items in place of the section.
    f.settings->setSettingsMenuPresentation("none");
    StatusMenuBuilder builder(f.menuContext());
    std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
    f.settings->setSettingsMenuPresentation(presentation);
    f.settings->setShowQuilloraToolsLauncherInMenuBar(toolsInMenu);
    builder.rebuildStatusMenu(menu.get());
    builder.rebuildStatusMenu(menu.get());  // the same place again, no duplicates
    QStringList shape = sectionShape(menu.get());
    const int from = int(shape.indexOf("Appearance"));
    // Nothing was due at build time: the items go directly above Quit, below the update check.
    QStringList expectedShape{"Appearance", "Check for Updates"};
    expectedShape += items;
    expectedShape << "Quit Quillora";
    QCOMPARE(shape.mid(from), expectedShape);
    if (QAction* settingsItem = StatusMenuItem::withIdentifier(menu.get(), "QuilloraMenuFullSettings"))
      QCOMPARE(StatusMenuItem::keyEquivalent(settingsItem), QStringLiteral("s"));
    if (QAction* sections = StatusMenuItem::withIdentifier(menu.get(), "QuilloraMenuSettingsPopoutLauncher"))
      QCOMPARE(StatusMenuItem::keyEquivalent(sections), QStringLiteral("l"));

    // Built while due, the items sit directly below "Appearance".
    std::unique_ptr<QMenu> fresh(builder.buildStatusMenu());
    builder.rebuildStatusMenu(fresh.get());
    shape = sectionShape(fresh.get());
    QCOMPARE(shape.mid(shape.indexOf("Appearance") + 1, items.size()), items);
  }

  void quitKeepsCtrlQWhateverTheHotKeysHold() {
    MenuBarFixture f;
    for (const QString& action : {QStringLiteral("show_settings"), QStringLiteral("recording_toggle")})
      f.hotkeys.insert(action, sectionBinding("q", {"command"}));
    StatusMenuBuilder builder(f.menuContext());
    std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
    builder.rebuildStatusMenu(menu.get());
    builder.refreshMenuKeyEquivalents(menu.get());
    QAction* quit = StatusMenuItem::withTitle(menu.get(), "Quit Quillora");
    QVERIFY(quit);
    // The desktop's standard quit key (QKeySequence::Quit), whatever the platform theme reports.
    QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(StatusMenuItem::shortcutText(quit), QStringLiteral("Ctrl+Q"));
    QCOMPARE(quit->data().toString(), QStringLiteral("Closes Quillora completely"));
  }

  void updateItemShowsARunningCheck() {
    MenuBarFixture f;
    bool checking = true;
    StatusMenuContext context = f.menuContext();
    context.menuCheckInProgress = [&checking] { return checking; };
    std::unique_ptr<QMenu> menu(StatusMenuBuilder(context).buildStatusMenu());
    QAction* update = StatusMenuItem::withIdentifier(menu.get(), "QuilloraMenuCheckForUpdates");
    QCOMPARE(StatusMenuItem::title(update), QStringLiteral("Checking…"));
    QVERIFY(!update->isEnabled());
  }
};

QUILLORA_TEST_MAIN(StatusMenuSectionsTest)
#include "test_status_menu_sections.moc"
