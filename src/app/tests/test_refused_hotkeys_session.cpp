// A hot key another X client holds before Quillora starts: the desktop gives that key to the
// other client, so Quillora shows it as not its own (the Keyboard Shortcuts row says so, the
// tray's item shows no key) and says once which keys it could not take.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/views/hotkey_recorder_view.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_search_results_panel.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_view.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_search_bar.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/desktop/tests/fixtures/other_client_key_grab.h"
#include "platform/testing/test_environment.h"
#include "settings/store/unpublished_settings.h"

#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QtTest>
#include <memory>

namespace RefusedKeys {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

QAction* itemFor(const QMenu* menu, const QString& command) {
  for (QAction* item : menu->actions()) {
    if (StatusMenuItem::command(item) == command) return item;
    if (item->menu())
      if (QAction* inner = itemFor(item->menu(), command)) return inner;
  }
  return nullptr;
}

HotkeyRecorderView* rowFor(QWidget* window, const QString& action) {
  for (HotkeyRecorderView* view : window->findChildren<HotkeyRecorderView*>())
    if (view->recorder().action() == action) return view;
  return nullptr;
}

// The notices that name `text` in their title or body.
int noticesNaming(const QString& text) {
  int n = 0;
  for (const DBusMockCall& call : dbusMockCalls(kNotifications, kNotificationsPath, QStringLiteral("Notify")))
    if (call.arguments.value(3).toString().contains(text) || call.arguments.value(4).toString().contains(text)) ++n;
  return n;
}

}  // namespace RefusedKeys

class RefusedHotkeysSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void aKeyHeldBeforeStartIsShownAsNotOurs() {
    TestEnvironment::IsolatedHome home;
    OtherClientGrab holder('4', XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
    QVERIFY(holder.ok());
    clearDBusMockCalls(RefusedKeys::kNotifications, RefusedKeys::kNotificationsPath);

    // Start-up's order: the tray first, then the hot keys.
    StartupHooks hooks = makeStartupHooks();
    hooks.installServices();
    installInterfaceTheme();
    hooks.prepareRecordingOutputAccess();
    hooks.initializeMenuBar();
    hooks.initializeHotkeys();
    HotkeyManager& hotkeys = HotkeyManager::shared();
    QCOMPARE(hotkeys.hotkeys().value(QStringLiteral("screenshot_selection")).displayString(),
             QStringLiteral("Shift+Super+4"));
    QVERIFY(!hotkeys.registeredActions().contains(QStringLiteral("screenshot_selection")));

    // One notice names the key; the others were taken.
    QTRY_COMPARE(RefusedKeys::noticesNaming(QStringLiteral("Shift+Super+4")), 1);
    QCOMPARE(RefusedKeys::noticesNaming(QStringLiteral("Shift+Super+3")), 0);

    // The tray's item shows no key; its neighbour keeps its own.
    QTRY_VERIFY_WITH_TIMEOUT(MenuBarManager::shared().statusMenu(), 10000);
    QMenu* menu = MenuBarManager::shared().statusMenu();
    QTRY_VERIFY(RefusedKeys::itemFor(menu, QStringLiteral("screenshotSelection")));
    QAction* selection = RefusedKeys::itemFor(menu, QStringLiteral("screenshotSelection"));
    QAction* fullScreen = RefusedKeys::itemFor(menu, QStringLiteral("screenshotFullScreen"));
    QVERIFY(selection && fullScreen);
    QVERIFY2(StatusMenuItem::keyEquivalent(selection).isEmpty(), qPrintable(StatusMenuItem::keyEquivalent(selection)));
    QCOMPARE(StatusMenuItem::keyEquivalent(fullScreen), QStringLiteral("3"));

    // The Keyboard Shortcuts row says so under its keys.
    MenuBarManager::shared().openSettingsWindow(SettingsTab::hotkeys);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QTRY_VERIFY(RefusedKeys::rowFor(window, QStringLiteral("screenshot_selection")));
    HotkeyRecorderView* row = RefusedKeys::rowFor(window, QStringLiteral("screenshot_selection"));
    QTRY_VERIFY(row->refusalLabel()->isVisible());
    QCOMPARE(row->refusalLabel()->text(), QStringLiteral("In use by another application"));
    HotkeyRecorderView* other = RefusedKeys::rowFor(window, QStringLiteral("screenshot_fullscreen"));
    QVERIFY(other);
    QVERIFY(!other->refusalLabel()->isVisible());

    // So does its search result, typed for real; its neighbour's does not.
    auto* tab = window->findChild<HotkeysTabView*>();
    QVERIFY(tab);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    tab->searchBar()->field()->setFocus();
    QProcess typing;
    typing.start(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("type"), QStringLiteral("screenshot")});
    QVERIFY(typing.waitForFinished(10000));
    QTRY_VERIFY(tab->resultsPanel()->resultButton(QStringLiteral("screenshot_selection")));
    QAbstractButton* found = tab->resultsPanel()->resultButton(QStringLiteral("screenshot_selection"));
    auto* refusal = found->findChild<QWidget*>(QStringLiteral("hotkeySearchRefusal"));
    QVERIFY(refusal);
    QTRY_VERIFY(refusal->isVisibleTo(window));
    QVERIFY(!tab->resultsPanel()->resultButton(QStringLiteral("screenshot_fullscreen"))
                 ->findChild<QWidget*>(QStringLiteral("hotkeySearchRefusal")));
    tab->searchBar()->field()->clear();

    window->close();
    FitProbe::settle(200);
  }

  // The other client lets go of the key some time after start-up: within seconds it is ours, the
  // row says nothing more, the tray shows the key, and the desktop refuses it to a third client.
  void aKeyLetGoOfLaterBecomesOurs() {
    TestEnvironment::IsolatedHome home;
    auto holder = std::make_unique<OtherClientGrab>('4', XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
    QVERIFY(holder->ok());
    StartupHooks hooks = makeStartupHooks();
    hooks.installServices();
    installInterfaceTheme();
    hooks.prepareRecordingOutputAccess();
    hooks.initializeMenuBar();
    hooks.initializeHotkeys();
    HotkeyManager& hotkeys = HotkeyManager::shared();
    QTRY_VERIFY(hotkeys.isHeldElsewhere(QStringLiteral("screenshot_selection")));
    MenuBarManager::shared().openSettingsWindow(SettingsTab::hotkeys);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QTRY_VERIFY(RefusedKeys::rowFor(window, QStringLiteral("screenshot_selection")));
    HotkeyRecorderView* row = RefusedKeys::rowFor(window, QStringLiteral("screenshot_selection"));
    QTRY_VERIFY(row->refusalLabel()->isVisible());

    holder.reset();
    QTRY_VERIFY_WITH_TIMEOUT(hotkeys.registeredActions().contains(QStringLiteral("screenshot_selection")), 15000);
    QVERIFY(!hotkeys.isHeldElsewhere(QStringLiteral("screenshot_selection")));
    QTRY_VERIFY(!row->refusalLabel()->isVisible());
    QMenu* menu = MenuBarManager::shared().statusMenu();
    QVERIFY(menu);
    QTRY_COMPARE(StatusMenuItem::keyEquivalent(RefusedKeys::itemFor(menu, QStringLiteral("screenshotSelection"))),
                 QStringLiteral("4"));
    OtherClientGrab third('4', XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
    QVERIFY2(third.refused(), "the desktop does not give the key to us");

    window->close();
    FitProbe::settle(200);
  }

  // The other client takes a key while the recorder has given ours back to the desktop: when the
  // recording ends (another row's new keys, pressed for real) that key is not ours, and it is
  // shown and announced as one held at start-up is.
  void aKeyTakenWhileRecordingIsShownAsNotOurs() {
    TestEnvironment::IsolatedHome home;
    clearDBusMockCalls(RefusedKeys::kNotifications, RefusedKeys::kNotificationsPath);
    StartupHooks hooks = makeStartupHooks();
    hooks.installServices();
    installInterfaceTheme();
    hooks.prepareRecordingOutputAccess();
    hooks.initializeMenuBar();
    hooks.initializeHotkeys();
    HotkeyManager& hotkeys = HotkeyManager::shared();
    QVERIFY(hotkeys.registeredActions().contains(QStringLiteral("screenshot_selection")));
    QVERIFY(!hotkeys.isHeldElsewhere(QStringLiteral("screenshot_selection")));

    MenuBarManager::shared().openSettingsWindow(SettingsTab::hotkeys);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QTRY_VERIFY(RefusedKeys::rowFor(window, QStringLiteral("screenshot_fullscreen")));
    HotkeyRecorderView* row = RefusedKeys::rowFor(window, QStringLiteral("screenshot_fullscreen"));
    QVERIFY(!row->refusalLabel()->isVisible());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    row->recorder().startRecording();
    QVERIFY(row->recorder().isRecording());

    OtherClientGrab holder('4', XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
    QVERIFY(holder.ok());
    QProcess key;
    key.start(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+F9")});
    QVERIFY(key.waitForFinished(10000));
    QTRY_VERIFY(!row->recorder().isRecording());

    QTRY_VERIFY(hotkeys.isHeldElsewhere(QStringLiteral("screenshot_selection")));
    QVERIFY(!hotkeys.registeredActions().contains(QStringLiteral("screenshot_selection")));
    QVERIFY(!hotkeys.isHeldElsewhere(QStringLiteral("screenshot_fullscreen")));
    HotkeyRecorderView* selectionRow = RefusedKeys::rowFor(window, QStringLiteral("screenshot_selection"));
    QVERIFY(selectionRow);
    QTRY_VERIFY(selectionRow->refusalLabel()->isVisible());
    QCOMPARE(selectionRow->refusalLabel()->text(), QStringLiteral("In use by another application"));
    QVERIFY(!row->refusalLabel()->isVisible());

    QTRY_COMPARE(RefusedKeys::noticesNaming(QStringLiteral("Shift+Super+4")), 1);
    QCOMPARE(RefusedKeys::noticesNaming(QStringLiteral("Shift+Super+3")), 0);

    QMenu* menu = MenuBarManager::shared().statusMenu();
    QVERIFY(menu);
    QTRY_VERIFY(StatusMenuItem::keyEquivalent(RefusedKeys::itemFor(menu, QStringLiteral("screenshotSelection"))).isEmpty());
    QCOMPARE(hotkeys.hotkeys().value(QStringLiteral("screenshot_fullscreen")).displayString(),
             QStringLiteral("Ctrl+Alt+Shift+F9"));
    QVERIFY(hotkeys.registeredActions().contains(QStringLiteral("screenshot_fullscreen")));

    window->close();
    FitProbe::settle(200);
  }
};

QUILLORA_TEST_MAIN(RefusedHotkeysSessionTest)
#include "test_refused_hotkeys_session.moc"
