// Registration of the table with the desktop, verification, bare-key bindings and availability.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkey_test_fixture.h"

#include "platform/testing/log_capture.h"

#include <QtTest>

namespace {

constexpr quint8 kShiftSuper = KeyModifier::Shift | KeyModifier::Super;
constexpr quint32 kF5 = 0xffc2;

HotkeyConfig namedBinding(const QString& key, const QStringList& modifiers, const QString& action) {
  return HotkeyConfig{key, modifiers, action, HotkeyActions::displayName(action)};
}

}  // namespace

class HotkeyRegistrationTest : public QObject {
  Q_OBJECT

 private slots:
  void startRegistersTheFactoryTableAndVerifiesIt_data() {
    QTest::addColumn<bool>("webCapture");
    QTest::addColumn<int>("count");
    QTest::newRow("browsers may load pages") << true << 25;
    QTest::newRow("web capture networking off") << false << 23;
  }

  void startRegistersTheFactoryTableAndVerifiesIt() {
    QFETCH(bool, webCapture);
    QFETCH(int, count);
    HotkeyFixture f;
    HotkeySettings s;
    s.webCaptureNetworkEnabled = [webCapture] { return webCapture; };
    auto& m = f.make(s);
    LogCapture log;
    m.start();
    QCOMPARE(f.facility.liveCount(), count);
    QVERIFY(m.modifierlessKeys().isEmpty());
    QVERIFY(!m.hasModifierlessMonitor());
    QCOMPARE(m.registeredActions().contains(QStringLiteral("web_capture")), webCapture);
    QVERIFY(m.registeredActions().contains(QStringLiteral("screenshot_multi_window")));
    QVERIFY(log.hasLine(QStringLiteral("🔍 HotkeyManager: %1 Carbon + 0 modifier-less = %1 registered, %1 expected").arg(count)));
    QVERIFY(log.hasLine(QStringLiteral("✅ HotkeyManager: Hotkey registration verified successfully")));
    QVERIFY(log.hasLine(QStringLiteral("🔥 Registered companion hotkey: Alt+Shift+Super+5 for Multi-Window Screenshot")));
    QVERIFY(log.hasLine(QStringLiteral("🔥 HotkeyManager: Hotkey initialization complete - registered 26 hotkeys")));
    QVERIFY(log.hasLine(QStringLiteral("🔥 HotkeyManager: Registered Shift+Super+3 for Full Screen Screenshot")));
    QVERIFY(log.hasLine(QStringLiteral("🔥 HotkeyManager: Registered  for Open Settings Windows")));
  }

  void aShortcutHeldElsewhereIsReportedAsFailed() {
    HotkeyFixture f;
    f.facility.heldElsewhere.insert({quint32('3'), kShiftSuper});
    auto& m = f.make();
    LogCapture log;
    m.start();
    QVERIFY(!m.registeredActions().contains(QStringLiteral("screenshot_fullscreen")));
    QVERIFY(log.hasLine(QStringLiteral("❌ Failed to register hotkey: Shift+Super+3 for Full Screen Screenshot "
                                       "(another application holds this shortcut)")));
    QVERIFY(log.hasLine(QStringLiteral("🔍 HotkeyManager: 24 Carbon + 0 modifier-less = 24 registered, 25 expected")));
    QVERIFY(log.hasLine(QStringLiteral("⚠️ HotkeyManager: Mismatch detected! Re-registering all hotkeys")));
    QVERIFY(!log.contains(QStringLiteral("verified successfully")));
    // The repeated registration is not verified again; the second check (0.1 s after start-up)
    // still tells the truth.
    log.clear();
    m.verifyHotkeyRegistration();
    QVERIFY(!log.contains(QStringLiteral("verified successfully")));
  }

  void releasedShortcutDispatchesOnTheNextTurn() {
    HotkeyFixture f;
    auto& m = f.make();
    m.start();
    LogCapture log;
    QVERIFY(f.facility.release('3', kShiftSuper));
    QVERIFY(log.hasLine(QStringLiteral("🎯 Hotkey triggered: screenshot_fullscreen")));
    QVERIFY(f.targets.calls.isEmpty());  // never inside the event handler
    f.scheduler.runPending();
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("takeScreenshot:full")});
    QVERIFY(f.facility.release('5', kShiftSuper | KeyModifier::Alt));
    f.scheduler.runPending();
    QVERIFY(log.hasLine(QStringLiteral("🎯 Hotkey triggered: screenshot_multi_window")));
  }

  void anExplicitBindingWinsOverTheCompanion() {
    HotkeyFixture f;
    auto& m = f.make();
    m.start();
    // The user gives the companion's shortcut to the camera ("Replace" in the recorder).
    m.assignHotkey(QStringLiteral("camera_toggle"),
                   namedBinding(QStringLiteral("5"), {"shift", "command", "option"}, QStringLiteral("camera_toggle")));
    m.registerHotkey(QStringLiteral("screenshot_window"), m.hotkeys().value(QStringLiteral("screenshot_window")));
    QVERIFY(f.facility.release('5', kShiftSuper | KeyModifier::Alt));
    f.scheduler.runPending();
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("setMobilityCoreCameraEnabled:1:Hotkey")});
  }

  void companionAddsOptionOnlyWhenMissingAndBareWindowBindingHasNone() {
    HotkeyFixture f;
    auto& m = f.make();
    LogCapture log;
    m.registerHotkey(QStringLiteral("screenshot_window"),
                     namedBinding(QStringLiteral("5"), {"option", "shift", "command"}, QStringLiteral("screenshot_window")));
    QVERIFY(log.hasLine(QStringLiteral("🔥 Registered companion hotkey: Alt+Shift+Super+5 for Multi-Window Screenshot")));
    m.registerHotkey(QStringLiteral("screenshot_window"), namedBinding(QStringLiteral("f5"), {}, QStringLiteral("screenshot_window")));
    QCOMPARE(m.registeredActions(), QStringList{});
    QCOMPARE(m.modifierlessKeys(), QList<quint32>{kF5});
  }

  void bareKeyBindingActsOnKeyDownWithoutModifiers() {
    HotkeyFixture f;
    auto& m = f.make();
    LogCapture log;
    m.registerHotkey(QStringLiteral("cancel_selection"), namedBinding(QStringLiteral("escape"), {}, QStringLiteral("cancel_selection")));
    QVERIFY(m.hasModifierlessMonitor());
    QCOMPARE(f.facility.monitors.size(), size_t(1));
    auto& monitor = f.facility.monitors.begin()->second;
    monitor(0xff1b, KeyModifier::Shift);  // Escape with Shift held: not ours
    monitor('a', 0);
    f.scheduler.runPending();
    QVERIFY(f.targets.calls.isEmpty());
    monitor(0xff1b, 0);
    QVERIFY(f.targets.calls.isEmpty());
    f.scheduler.runPending();
    QVERIFY(log.hasLine(QStringLiteral("🎯 Modifier-less hotkey triggered: keyCode=65307 \u2192 cancel_selection")));
    QVERIFY(log.hasLine(QStringLiteral("🎯 HOTKEY: No active selection to cancel")));

    // Unregistering a binding with modifiers leaves the monitor; the last bare binding removes it.
    m.registerHotkey(QStringLiteral("camera_toggle"), namedBinding(QStringLiteral("c"), {"command"}, QStringLiteral("camera_toggle")));
    m.unregisterHotkey(QStringLiteral("camera_toggle"));
    QVERIFY(m.hasModifierlessMonitor());
    m.unregisterHotkey(QStringLiteral("cancel_selection"));
    QVERIFY(!m.hasModifierlessMonitor());
    QVERIFY(f.facility.monitors.empty());
  }

  void aBareKeyTakenOverStaysWithItsNewAction() {
    HotkeyFixture f;
    auto& m = f.make();
    m.registerHotkey(QStringLiteral("cancel_selection"), namedBinding(QStringLiteral("f5"), {}, QStringLiteral("cancel_selection")));
    m.registerHotkey(QStringLiteral("camera_toggle"), namedBinding(QStringLiteral("f5"), {}, QStringLiteral("camera_toggle")));
    m.unregisterHotkey(QStringLiteral("cancel_selection"));
    QVERIFY(m.handleModifierlessKeyDown(kF5, 0));
  }

  void unknownKeyIsNotRegisteredNorExpected() {
    HotkeyFixture f;
    HotkeyTable table = HotkeyManager::defaultHotkeys();
    table[QStringLiteral("camera_toggle")].key = QStringLiteral("f13");
    auto& m = f.make();
    m.setHotkeys(table);
    LogCapture log;
    m.registerAllHotkeys();
    m.verifyHotkeyRegistration();
    QVERIFY(log.hasLine(QStringLiteral("⚠️ Invalid key for hotkey: f13")));
    QVERIFY(log.hasLine(QStringLiteral("✅ HotkeyManager: Hotkey registration verified successfully")));
  }

  void removingTheWindowShortcutEndsItsCompanion() {
    HotkeyFixture f;
    auto& m = f.make();
    m.start();
    m.removeHotkey(QStringLiteral("screenshot_window"));
    QVERIFY(!m.registeredActions().contains(QStringLiteral("screenshot_window")));
    QVERIFY(!m.registeredActions().contains(QStringLiteral("screenshot_multi_window")));
    // Nor does the next full registration bring the factory shortcut back.
    m.registerAllHotkeys();
    QVERIFY(!m.registeredActions().contains(QStringLiteral("screenshot_window")));
  }

  void availabilityFollowsTheSettings() {
    HotkeyFixture f;
    bool webCapture = true, manager = false, parked = false;
    std::function<void(bool)> parkedChanged;
    HotkeySettings s;
    s.webCaptureNetworkEnabled = [&] { return webCapture; };
    s.showSettingsWindowsManagerOnSettingsSections = [&] { return manager; };
    s.hasParkedCards = [&] { return parked; };
    s.observeParkedCards = [&](std::function<void(bool)> handler) {
      parkedChanged = handler;
      handler(parked);
    };
    auto& m = f.make(s);
    QVERIFY(!m.isActionAvailable(QStringLiteral("screenshot_multi_window")));
    m.start();
    QVERIFY(parkedChanged);
    QVERIFY(m.registeredActions().contains(QStringLiteral("web_capture")));

    webCapture = false;
    m.refreshWebCaptureHotkey();
    QVERIFY(!m.registeredActions().contains(QStringLiteral("web_capture")));
    webCapture = true;
    m.refreshWebCaptureHotkey();
    QVERIFY(m.registeredActions().contains(QStringLiteral("web_capture")));

    // Factory bindings without a key stay unregistered whatever their availability.
    manager = true;
    m.refreshSettingsWindowsManagerHotkey();
    QVERIFY(!m.registeredActions().contains(QStringLiteral("show_settings_windows_manager")));

    m.setHotkeys([&] {
      HotkeyTable t = m.hotkeys();
      t[QStringLiteral("show_parked_settings_cards")].key = QStringLiteral("k");
      t[QStringLiteral("show_parked_settings_cards")].modifiers = {QStringLiteral("control")};
      return t;
    }());
    parked = true;
    parkedChanged(true);
    QVERIFY(m.registeredActions().contains(QStringLiteral("show_parked_settings_cards")));
    parked = false;
    parkedChanged(false);
    QVERIFY(!m.registeredActions().contains(QStringLiteral("show_parked_settings_cards")));
  }

  void suspendingGivesShortcutsBackAndIgnoresBareKeys() {
    HotkeyFixture f;
    auto& m = f.make();
    m.registerHotkey(QStringLiteral("cancel_selection"), namedBinding(QStringLiteral("escape"), {}, QStringLiteral("cancel_selection")));
    m.setGrabsSuspended(true);
    QVERIFY(f.facility.suspended);
    QVERIFY(!m.handleModifierlessKeyDown(0xff1b, 0));
    m.setGrabsSuspended(false);
    QVERIFY(m.handleModifierlessKeyDown(0xff1b, 0));
  }

  void releaseOfTheManagerEndsEveryRegistration() {
    HotkeyFixture f;
    f.make().start();
    QVERIFY(f.facility.liveCount() > 0);
    LogCapture log;
    f.manager.reset();
    QCOMPARE(f.facility.liveCount(), 0);
    QVERIFY(log.hasLine(QStringLiteral("🧹 HotkeyManager: Cleaned up all resources")));
  }
};

QUILLORA_TEST_MAIN(HotkeyRegistrationTest)
#include "test_hotkey_registration.moc"
