#include "platform/testing/test_registry.h"
#include "app/menu_bar/views/status_menu_builder.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "app/menu_bar/menu_symbol_theme.h"
#include "fixtures/menu_bar_fixture.h"

#include <QMenu>
#include <QWidgetAction>
#include <QtTest>

namespace {

QStringList screenshotTitles(const QMenu* menu) {
  QStringList titles;
  for (QAction* item : menu->actions()) {
    const QString command = StatusMenuItem::command(item);
    if (command.startsWith(QLatin1String("screenshot")) || command == QLatin1String("captureAllDisplays"))
      titles << StatusMenuItem::title(item);
  }
  return titles;
}

QAction* byCommand(const QMenu* menu, const QString& command) {
  for (QAction* item : menu->actions())
    if (StatusMenuItem::command(item) == command) return item;
  return nullptr;
}

HotkeyConfig binding(const QString& key, const QStringList& modifiers) {
  HotkeyConfig config;
  config.key = key;
  config.modifiers = modifiers;
  return config;
}

// A hand-made menu for the cross-section refreshers: each entry "id:Identifier", "title:Text",
// "hidden-title:Text" or "-" (an anonymous item).
QMenu* menuOf(const QStringList& entries) {
  auto* menu = new QMenu;
  for (const QString& entry : entries) {
    auto* item = new QAction(menu);
    if (entry.startsWith(QLatin1String("id:"))) item->setObjectName(entry.mid(3));
    else if (entry.startsWith(QLatin1String("title:"))) StatusMenuItem::setTitle(item, entry.mid(6));
    else if (entry.startsWith(QLatin1String("hidden-title:"))) {
      StatusMenuItem::setTitle(item, entry.mid(13));
      item->setVisible(false);
    }
    menu->addAction(item);
  }
  return menu;
}

}  // namespace

class StatusMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { useQuilloraSymbolTheme(); }

  void screenshotItemsFollowTheDisplayMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("titles");
    const QStringList common{QStringLiteral("Screenshot Full Screen"), QStringLiteral("Screenshot Selection"),
                             QStringLiteral("Screenshot Window"), QStringLiteral("Screenshot Multiple Windows…")};
    QTest::newRow("single") << "single" << common;
    QTest::newRow("multi") << "multi"
                           << (common + QStringList{QStringLiteral("Focus Display Screenshot"),
                                                    QStringLiteral("Capture All Displays")});
  }
  void screenshotItemsFollowTheDisplayMode() {
    QFETCH(QString, mode);
    QFETCH(QStringList, titles);
    MenuBarFixture f;
    f.settings->setDisplayMode(mode);
    std::unique_ptr<QMenu> menu(StatusMenuBuilder(f.menuContext()).buildStatusMenu());
    QCOMPARE(screenshotTitles(menu.get()), titles);
    // Every item carries its symbol, drawn from our own theme.
    for (QAction* item : menu->actions())
      if (!item->isSeparator() && !qobject_cast<QWidgetAction*>(item))
        QVERIFY2(!item->icon().isNull(), qPrintable(StatusMenuItem::title(item)));
    if (mode == QLatin1String("multi")) {
      QCOMPARE(StatusMenuItem::withIdentifier(menu.get(), "CaptureAllDisplaysItem")->data().toString(),
               QStringLiteral("Captures all connected displays simultaneously as separate images"));
    }
  }

  // The item a choice lands on runs the manager's command of that name.
  void itemsRunTheirCommandOnTheTarget() {
    MenuBarFixture f;
    MenuBarManager manager(f.services());
    std::unique_ptr<QMenu> menu(StatusMenuBuilder(f.menuContext(&manager)).buildStatusMenu());
    byCommand(menu.get(), "screenshotFullScreen")->trigger();
    QCOMPARE(f.calls, QStringList{"take:full"});
  }

  void webCaptureItemsFollowTheToggleAndTheOpenWindows_data() {
    QTest::addColumn<bool>("networkOn");
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("frontmost");
    QTest::addColumn<QStringList>("visible");  // of the three web items, with a shortcut each
    QTest::newRow("toggle off") << false << 2 << false << QStringList{};
    QTest::newRow("no window") << true << 0 << false << QStringList{"QuilloraMenuWebCapture"};
    QTest::newRow("one window in front")
        << true << 1 << true << QStringList{"QuilloraMenuWebCaptureNewWindow"};
    QTest::newRow("one window behind")
        << true << 1 << false << QStringList{"QuilloraMenuWebCaptureNewWindow", "BringCaptureWindowToFrontItem"};
    QTest::newRow("two windows")
        << true << 2 << false << QStringList{"QuilloraMenuWebCaptureNewWindow", "BringCaptureWindowToFrontItem"};
  }
  void webCaptureItemsFollowTheToggleAndTheOpenWindows() {
    QFETCH(bool, networkOn);
    QFETCH(int, windows);
    QFETCH(bool, frontmost);
    QFETCH(QStringList, visible);
    MenuBarFixture f;
    f.hotkeys.insert("web_capture", binding("w", {"command", "shift"}));
    f.hotkeys.insert("web_capture_new_window", binding("n", {"command", "option"}));
    f.settings->setWebCaptureNetworkEnabled(networkOn);
    FakeBrowserWindows browsers;
    browsers.captureWindows = windows;
    browsers.soleFrontmost = frontmost;
    StatusMenuBuilder builder(f.menuContext());
    std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
    builder.rebuildStatusMenu(menu.get());
    for (const char* id : {"QuilloraMenuWebCapture", "QuilloraMenuWebCaptureNewWindow", "BringCaptureWindowToFrontItem"}) {
      QAction* item = StatusMenuItem::withIdentifier(menu.get(), id);
      QVERIFY(item);
      QCOMPARE(item->isVisible(), visible.contains(id));
      QCOMPARE(StatusMenuItem::keyEquivalent(item).isEmpty(), !visible.contains(id));
    }
  }

  // Each item that runs a hot key's action shows that hot key, Stop Recording the start/stop one.
  void eachItemShowsTheKeyOfItsAction_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("action");
    QTest::newRow("multiple windows") << "screenshotMultipleWindows" << "screenshot_multi_window";
    QTest::newRow("stop recording") << "stopRecording" << "recording_toggle";
    QTest::newRow("start recording") << "startRecording" << "recording_toggle";
    QTest::newRow("pause") << "togglePauseResumeRecording" << "recording_pause_toggle";
  }
  void eachItemShowsTheKeyOfItsAction() {
    QFETCH(QString, command);
    QFETCH(QString, action);
    MenuBarFixture f;
    f.hotkeys.insert(action, binding("j", {"command", "shift"}));
    std::unique_ptr<QMenu> menu(StatusMenuBuilder(f.menuContext()).buildStatusMenu());
    QAction* item = byCommand(menu.get(), command);
    QVERIFY(item);
    QCOMPARE(StatusMenuItem::shortcutText(item), QStringLiteral("Shift+Super+J"));
  }

  void keyEquivalentsComeFromTheHotkeyRegistry_data() {
    QTest::addColumn<QStringList>("record");  // key, then modifiers; empty: no record
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QKeySequence>("sequence");
    QTest::newRow("4 with command and shift")
        << QStringList{"4", "command", "shift"} << "4" << "Shift+Super+4"
        << QKeySequence(Qt::SHIFT | Qt::META | Qt::Key_4);
    QTest::newRow("every modifier")
        << QStringList{"k", "shift", "option", "command", "control"} << "k" << "Ctrl+Alt+Shift+Super+K"
        << QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::META | Qt::Key_K);
    QTest::newRow("no modifiers") << QStringList{"x"} << "x" << "X" << QKeySequence(Qt::Key_X);
    QTest::newRow("space") << QStringList{"space", "command"} << "" << "" << QKeySequence();
    QTest::newRow("unknown key") << QStringList{"f13", "command"} << "" << "" << QKeySequence();
    QTest::newRow("empty key") << QStringList{"", "command"} << "" << "" << QKeySequence();
    QTest::newRow("no record") << QStringList{} << "" << "" << QKeySequence();
  }
  void keyEquivalentsComeFromTheHotkeyRegistry() {
    QFETCH(QStringList, record);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QFETCH(QKeySequence, sequence);
    MenuBarFixture f;
    if (!record.isEmpty()) f.hotkeys.insert("screenshot_selection", binding(record.first(), record.mid(1)));
    std::unique_ptr<QMenu> menu(StatusMenuBuilder(f.menuContext()).buildStatusMenu());
    QAction* item = byCommand(menu.get(), "screenshotSelection");
    QCOMPARE(StatusMenuItem::keyEquivalent(item), key);
    QCOMPARE(StatusMenuItem::shortcutText(item), shown);
    QCOMPARE(item->shortcut(), sequence);
    QCOMPARE(item->shortcutContext(), Qt::WidgetShortcut);
    QCOMPARE(item->text(), shown.isEmpty() ? QStringLiteral("Screenshot Selection")
                                           : QStringLiteral("Screenshot Selection\t") + shown);
    QCOMPARE(StatusMenuItem::title(item), QStringLiteral("Screenshot Selection"));
  }

  // Settings and tools items only carry their shortcut while their entry is offered.
  void conditionalShortcutsFollowTheirSettings() {
    MenuBarFixture f;
    f.hotkeys.insert("show_settings", binding("s", {"command"}));
    f.hotkeys.insert("show_settings_popout_launcher", binding("p", {"command"}));
    f.hotkeys.insert("show_quillora_tools_launcher", binding("t", {"command"}));
    std::unique_ptr<QMenu> menu(new QMenu);
    for (const char* command : {"openSettings", "showSettingsPopoutLauncher", "showQuilloraToolsLauncher",
                                "toggleMagnifierFromMenu"}) {
      auto* item = new QAction(menu.get());
      StatusMenuItem::setCommand(item, command);
      StatusMenuItem::setKeyEquivalent(item, "m", {"command"});
      menu->addAction(item);
    }
    f.settings->setSettingsMenuPresentation("none");
    f.settings->setQuilloraToolsLauncherEnabled(true);
    f.settings->setShowQuilloraToolsLauncherInMenuBar(false);
    StatusMenuBuilder builder(f.menuContext());
    builder.refreshMenuKeyEquivalents(menu.get());
    for (QAction* item : menu->actions()) QVERIFY(StatusMenuItem::keyEquivalent(item).isEmpty());

    f.settings->setSettingsMenuPresentation("both");
    f.settings->setShowQuilloraToolsLauncherInMenuBar(true);
    builder.refreshMenuKeyEquivalents(menu.get());
    QCOMPARE(StatusMenuItem::keyEquivalent(byCommand(menu.get(), "openSettings")), QStringLiteral("s"));
    QCOMPARE(StatusMenuItem::keyEquivalent(byCommand(menu.get(), "showSettingsPopoutLauncher")), QStringLiteral("p"));
    QCOMPARE(StatusMenuItem::keyEquivalent(byCommand(menu.get(), "showQuilloraToolsLauncher")), QStringLiteral("t"));
    QVERIFY(StatusMenuItem::keyEquivalent(byCommand(menu.get(), "toggleMagnifierFromMenu")).isEmpty());
  }

  void tooltipsFollowTheSettingAndTheRecordingGate() {
    MenuBarFixture f;
    f.settings->setDisplayMode("multi");
    f.settings->setShowMenuTooltips(false);
    StatusMenuBuilder builder(f.menuContext());
    std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
    builder.rebuildStatusMenu(menu.get());
    for (QAction* item : menu->actions()) {
      if (item->isSeparator()) continue;
      QVERIFY2(!StatusMenuItem::toolTip(item), qPrintable(StatusMenuItem::title(item)));
    }
    for (const QString& title : screenshotTitles(menu.get())) QVERIFY(StatusMenuItem::withTitle(menu.get(), title)->isEnabled());

    // Recording with screenshots not allowed: all six say why, whatever the tooltip setting.
    f.settings->setAllowScreenshotsDuringRecording(false);
    f.recording.setRecording(true);
    builder.rebuildStatusMenu(menu.get());
    builder.refreshScreenshotItemsAvailability(menu.get());
    const QStringList screenshots = screenshotTitles(menu.get());
    QCOMPARE(screenshots.size(), 6);
    for (const QString& title : screenshots) {
      QAction* item = StatusMenuItem::withTitle(menu.get(), title);
      QCOMPARE(StatusMenuItem::toolTip(item).value_or(QString()), QStringLiteral("Screenshots disabled during recording"));
      QVERIFY(!item->isEnabled());
    }

    // Allowed during recording: enabled again, with their own tooltips when the setting is on.
    f.settings->setAllowScreenshotsDuringRecording(true);
    f.settings->setShowMenuTooltips(true);
    builder.refreshScreenshotItemsAvailability(menu.get());
    QAction* full = byCommand(menu.get(), "screenshotFullScreen");
    QVERIFY(full->isEnabled());
    QCOMPARE(*StatusMenuItem::toolTip(full),
             QStringLiteral("Main display only • Use 'Focus Display Screenshot' for multi-monitor setups"));
  }

  void multiWindowTextsNameTheCompanionShortcut() {
    MenuBarFixture f;
    StatusMenuBuilder builder(f.menuContext());
    QVERIFY(builder.screenshotItemTooltip("screenshotMultipleWindows")->contains("Alt + Window Screenshot shortcut"));
    QCOMPARE(builder.multipleWindowsItemDescription(),
             QStringLiteral("Select up to 10 windows, then capture each as a separate screenshot"));
    f.companion = QStringLiteral("Ctrl+Alt+5");
    QVERIFY(builder.screenshotItemTooltip("screenshotMultipleWindows")->contains(" • Ctrl+Alt+5 • "));
    QCOMPARE(builder.multipleWindowsItemDescription(),
             QStringLiteral("Select up to 10 windows, then capture each as a separate screenshot (Ctrl+Alt+5)"));
    QVERIFY(!builder.screenshotItemTooltip("openSettings"));
  }

  // Start items are hidden and lose their key while recording, also right after the shortcuts
  // were given back by the key-equivalent refresh.
  void startItemsHideWhileRecording() {
    MenuBarFixture f;
    f.hotkeys.insert("recording_toggle", binding("r", {"command", "shift"}));
    std::unique_ptr<QMenu> menu(menuOf({"id:QuilloraMenuStartRecording", "id:WebRecordingOpenBrowserItem",
                                        "id:AppCoreAudioOpenCaptureWindowItem", "id:CameraCoreOpenCaptureWindowItem"}));
    const char* commands[] = {"startRecording", "showWebRecordingBrowser", "showAppCoreAudioWindow", "showCameraCoreWindow"};
    for (int i = 0; i < 4; ++i) StatusMenuItem::setCommand(menu->actions().at(i), commands[i]);
    StatusMenuBuilder builder(f.menuContext());
    builder.refreshMenuKeyEquivalents(menu.get());
    // Outside the web target and the audio-only mode only the start item and the camera window
    // item are offered.
    for (const char* id : {"QuilloraMenuStartRecording", "CameraCoreOpenCaptureWindowItem"}) {
      QAction* item = StatusMenuItem::withIdentifier(menu.get(), id);
      QVERIFY(item->isVisible());
      QCOMPARE(StatusMenuItem::keyEquivalent(item), QStringLiteral("r"));
    }
    for (QAction* item : menu->actions()) item->setVisible(true);
    f.recording.setRecording(true);
    builder.refreshMenuKeyEquivalents(menu.get());
    for (QAction* item : menu->actions()) {
      QVERIFY(!item->isVisible());
      QVERIFY(StatusMenuItem::keyEquivalent(item).isEmpty());
    }
    // Hiding while recording keeps the modifiers of the key it takes away.
    QCOMPARE(StatusMenuItem::keyEquivalentModifiers(StatusMenuItem::withIdentifier(menu.get(), "QuilloraMenuStartRecording")),
             (QStringList{"shift", "command"}));
  }

  void recordingTargetLinePlacement_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("expected");  // index of the line afterwards
    const QString line = QStringLiteral("id:RecordingTargetStatusItem");
    QTest::newRow("no anchor: stays") << QStringList{"-", line, "-", "-"} << 1;
    QTest::newRow("toggle above the anchor: directly above it")
        << QStringList{"-", "-", line, "-", "id:MobilityCoreCameraPowerItem", "-", "title:Start Recording"} << 3;
    QTest::newRow("below the anchor without toggle: just above it")
        << QStringList{"-", "-", "-", "-", "-", "-", "title:Start Recording", "-", line} << 5;
    QTest::newRow("already in place") << QStringList{"-", line, "title:Start Recording"} << 1;
    QTest::newRow("anchor first: top")
        << QStringList{"title:Start Recording", "-", line} << 0;
    QTest::newRow("hidden start item still anchors")
        << QStringList{line, "-", "-", "id:MicrophoneMenuItem", "hidden-title:Start Recording"} << 2;
    QTest::newRow("browser item ahead of start item")
        << QStringList{"-", "id:WebRecordingOpenBrowserItem", "-", "title:Start Recording", line} << 0;
  }
  void recordingTargetLinePlacement() {
    QFETCH(QStringList, entries);
    QFETCH(int, expected);
    MenuBarFixture f;
    std::unique_ptr<QMenu> menu(menuOf(entries));
    StatusMenuBuilder(f.menuContext()).positionRecordingTargetStatusItem(menu.get());
    QCOMPARE(menu->actions().size(), entries.size());
    QCOMPARE(StatusMenuItem::indexOf(menu.get(), StatusMenuItem::withIdentifier(menu.get(), "RecordingTargetStatusItem")),
             expected);
  }

  void insertionIndexLooksOnlyAboveTheAnchor() {
    MenuBarFixture f;
    std::unique_ptr<QMenu> menu(menuOf({"-", "-", "id:MicrophoneMenuItem", "-", "-"}));
    StatusMenuBuilder builder(f.menuContext());
    QCOMPARE(builder.recordingTargetStatusInsertionIndex(menu.get(), 4), 2);
    QCOMPARE(builder.recordingTargetStatusInsertionIndex(menu.get(), 2), 1);
    QCOMPARE(builder.recordingTargetStatusInsertionIndex(menu.get(), 0), 0);
  }

  void microphoneItemFollowsTheEngine() {
    MenuBarFixture f;
    StatusMenuBuilder builder(f.menuContext());
    std::unique_ptr<QMenu> menu(menuOf({"-", "id:MicrophoneMenuItem"}));
    f.settings->setRecordMicrophone(true);
    builder.refreshMicrophoneItem(menu.get());
    QAction* microphone = StatusMenuItem::withIdentifier(menu.get(), "MicrophoneMenuItem");
    QVERIFY(microphone->isChecked());
    QVERIFY(microphone->isEnabled());
    // On shows a check mark on its symbol (a white check on a dark badge, lower right); off not.
    auto badge = [microphone] {
      const QSize size = microphone->icon().availableSizes().value(0, QSize(32, 32));
      const QImage image = microphone->icon().pixmap(size).toImage();
      if (image.isNull()) return QColor(Qt::transparent);
      return image.pixelColor(int(size.width() * 0.80), int(size.height() * 0.80));
    };
    QVERIFY2(badge().alpha() == 255 && badge().lightness() < 128, qPrintable(badge().name(QColor::HexArgb)));
    f.settings->setRecordMicrophone(false);
    builder.refreshMicrophoneItem(menu.get());
    QVERIFY(!microphone->isChecked());
    QVERIFY2(badge().alpha() < 255 || badge().lightness() >= 128, qPrintable(badge().name(QColor::HexArgb)));
    f.settings->setRecordMicrophone(true);
    builder.refreshMicrophoneItem(menu.get());

    f.settings->setRecordingEngine("appcore");
    QCOMPARE(f.settings->recordingEngine(), QStringLiteral("appcore"));
    f.settings->setAppCoreCaptureShape("audioOnly");
    f.settings->setAppCoreMicrophoneEnabled(false);
    builder.refreshMicrophoneItem(menu.get());
    QVERIFY(f.settings->appCoreMicrophoneEnabled());
    QVERIFY(microphone->isChecked());
    QVERIFY(!microphone->isEnabled());

    f.settings->setRecordingEngine("cameracore");
    builder.refreshMicrophoneItem(menu.get());
    QVERIFY(!StatusMenuItem::withIdentifier(menu.get(), "MicrophoneMenuItem"));
  }

  void headerItemsAreDisabledRowsCarryingTheirText() {
    std::unique_ptr<QMenu> menu(new QMenu);
    QAction* item = StatusMenuBuilder::makeHeaderItem(menu.get(), QStringLiteral("Target: Main Display"));
    auto* header = qobject_cast<QWidgetAction*>(item);
    QVERIFY(header);
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->data().toString(), QStringLiteral("Target: Main Display"));
    QCOMPARE(item->text(), QStringLiteral("Target: Main Display"));
    QVERIFY(header->defaultWidget()->width() >= 200);
  }
};

QUILLORA_TEST_MAIN(StatusMenuTest)
#include "test_status_menu.moc"
