// Global shortcuts against a real X server: grabs, release-time dispatch, shortcuts held by
// another client, bare-key observation and held keys.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkey_test_fixture.h"

#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/views/hotkey_recorder_view.h"
#include "platform/desktop/tests/fixtures/other_client_key_grab.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

void xdotool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/xdotool"), args);
  QVERIFY(p.waitForFinished(10000));
  QCOMPARE(p.exitCode(), 0);
}

struct SessionFixture : HotkeyFixture {
  X11GlobalHotkeys x11;
  HotkeyManager& makeOnX11() {
    manager.reset();
    manager = std::make_unique<HotkeyManager>(*defaults, center, scheduler, &x11, recording);
    manager->setActionTargets(targets.make());
    return *manager;
  }
  bool dispatched(const QString& call) {
    scheduler.runPending();
    return targets.calls.contains(call);
  }
};

}  // namespace

class HotkeySessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void releasedShortcutRunsItsActionOnce() {
    SessionFixture f;
    QVERIFY(f.x11.isConnected());
    auto& m = f.makeOnX11();
    LogCapture log;
    m.start();
    QVERIFY(log.hasLine(QStringLiteral("🔍 HotkeyManager: 25 Carbon + 0 modifier-less = 25 registered, 25 expected")));
    QVERIFY(log.hasLine(QStringLiteral("✅ HotkeyManager: Hotkey registration verified successfully")));

    xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+3")});
    QTest::qWait(300);
    f.scheduler.runPending();
    QVERIFY2(f.targets.calls.isEmpty(), "acts on release, not on press");
    xdotool({QStringLiteral("keyup"), QStringLiteral("3")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("super+shift")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("takeScreenshot:full")));
    QVERIFY(log.hasLine(QStringLiteral("🎯 Hotkey triggered: screenshot_fullscreen")));

    // The companion of the window shortcut.
    f.targets.calls.clear();
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+shift+5")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("takeMultiWindowScreenshot:0")));
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("takeMultiWindowScreenshot:0")});
  }

  // Any request of ours may read the server's pending events off the socket into the
  // connection's queue, where the socket notifier never sees them: a shortcut released while
  // the application starts a key monitor (a round trip) must still fire.
  void aShortcutReadDuringARoundTripStillFires() {
    SessionFixture f;
    auto& m = f.makeOnX11();
    m.start();
    QTest::qWait(200);
    // No event loop from here: the key's events wait on the socket until a round trip takes them.
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+4")});
    auto monitor = f.x11.addKeyDownMonitor([](quint32, quint8) {});
    QVERIFY(monitor);
    QTRY_VERIFY(f.dispatched(QStringLiteral("takeScreenshot:selection")));
  }

  void aHeldShortcutFiresOnce() {
    SessionFixture f;
    auto& m = f.makeOnX11();
    m.start();
    // Longer than the server's auto-repeat delay.
    xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+4")});
    QTest::qWait(1200);
    xdotool({QStringLiteral("keyup"), QStringLiteral("4")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("super+shift")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("takeScreenshot:selection")));
    QTest::qWait(300);
    f.scheduler.runPending();
    QCOMPARE(f.targets.calls.count(QStringLiteral("takeScreenshot:selection")), 1);
  }

  void aShortcutAnotherClientHoldsIsReportedAsFailed() {
    OtherClientGrab other;
    QVERIFY(other.ok());
    SessionFixture f;
    auto& m = f.makeOnX11();
    LogCapture log;
    m.start();
    QVERIFY(!m.registeredActions().contains(QStringLiteral("screenshot_fullscreen")));
    QVERIFY(log.hasLine(QStringLiteral("❌ Failed to register hotkey: Shift+Super+3 for Full Screen Screenshot "
                                       "(another application holds this shortcut)")));
    QVERIFY(log.hasLine(QStringLiteral("🔍 HotkeyManager: 24 Carbon + 0 modifier-less = 24 registered, 25 expected")));
    QVERIFY(!log.contains(QStringLiteral("verified successfully")));
    // The other shortcuts still work.
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+4")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("takeScreenshot:selection")));
  }

  // Recorded in the settings row's recorder: a shortcut another client holds would never reach
  // us, so it is refused and said, and the old one stays stored and working; once the other
  // client lets it go, the same shortcut is taken.
  void aRecordedShortcutAnotherClientHoldsIsRefusedAndTheOldOneStays() {
    SessionFixture f;
    auto& m = f.makeOnX11();
    m.start();
    const HotkeyConfig before = m.hotkeys().value(QStringLiteral("screenshot_fullscreen"));
    QCOMPARE(before.displayString(), QStringLiteral("Shift+Super+3"));
    const QByteArray storedBefore = f.storedJson();
    QWidget window;
    auto* view = new HotkeyRecorderView(QStringLiteral("screenshot_fullscreen"), m, f.scheduler, &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* field = view->findChildren<QPushButton*>().first();
    auto record = [&](const QString& keys) {
      QTest::mouseClick(field, Qt::LeftButton);
      QTRY_VERIFY(view->recorder().isRecording());
      QTRY_COMPARE(field->text(), QStringLiteral("Press keys..."));
      xdotool({QStringLiteral("key"), keys});
      QTRY_VERIFY(!(f.scheduler.advance(100), view->recorder().isRecording()));
    };
    auto expectRefused = [&] {
      QTRY_VERIFY(view->refusalLabel()->isVisible());
      QCOMPARE(view->refusalLabel()->text(), QStringLiteral("In use by another application"));
      QCOMPARE(m.hotkeys().value(QStringLiteral("screenshot_fullscreen")), before);
      QCOMPARE(field->text(), QStringLiteral("Shift+Super+3"));
      QCOMPARE(f.storedJson(), storedBefore);
    };

    {
      // The window manager of the test session holds Super+D itself (showing the desktop): then
      // the helper's grab is refused, and the shortcut is held by another client all the same.
      OtherClientGrab helper('d', XCB_MOD_MASK_4);
      QVERIFY(helper.ok() || helper.refused());
      record(QStringLiteral("super+d"));
      expectRefused();
    }
    // The old shortcut still works.
    window.hide();
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+3")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("takeScreenshot:full")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    {
      OtherClientGrab helper('j', XCB_MOD_MASK_4);
      QVERIFY(helper.ok());
      record(QStringLiteral("super+j"));
      expectRefused();
    }
    record(QStringLiteral("super+j"));
    QTRY_COMPARE(field->text(), QStringLiteral("Super+J"));
    QVERIFY(!view->refusalLabel()->isVisible());
    QCOMPARE(m.hotkeys().value(QStringLiteral("screenshot_fullscreen")).displayString(), QStringLiteral("Super+J"));
    QVERIFY(f.storedJson() != storedBefore);
  }

  // The two new-window actions come with keys of their own: each key opens its own family's
  // window, once, while both families could open one.
  void eachNewWindowKeyOpensItsOwnWindow_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("opened");
    QTest::newRow("web capture") << QStringLiteral("super+shift+n") << QStringLiteral("openNewWebCaptureWindow");
    QTest::newRow("recording browser") << QStringLiteral("super+shift+b") << QStringLiteral("openNewRecordingBrowserWindow");
  }
  void eachNewWindowKeyOpensItsOwnWindow() {
    QFETCH(QString, key);
    QFETCH(QString, opened);
    SessionFixture f;
    auto& m = f.makeOnX11();
    m.start();
    f.targets.yes = {QStringLiteral("canOpenAnotherWebCaptureWindow"), QStringLiteral("canOpenAnotherWebRecordingWindow")};
    xdotool({QStringLiteral("key"), key});
    QTRY_VERIFY(f.dispatched(opened));
    QTest::qWait(300);
    f.scheduler.runPending();
    QStringList calls;
    for (const QString& call : f.targets.calls)
      if (call.startsWith(QStringLiteral("openNew"))) calls << call;
    QCOMPARE(calls, QStringList{opened});
  }

  // Both new-window actions bound by the user to Shift+Super+N: the key reaches the family that
  // has a window to add to, whichever of the two bindings the server's grab belongs to.
  void theSharedNewWindowKeyReachesTheFamilyThatCanOpenOne_data() {
    QTest::addColumn<QStringList>("canOpen");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("capture only") << QStringList{QStringLiteral("canOpenAnotherWebCaptureWindow")}
                                  << QStringList{QStringLiteral("openNewWebCaptureWindow")};
    QTest::newRow("recording only") << QStringList{QStringLiteral("canOpenAnotherWebRecordingWindow")}
                                    << QStringList{QStringLiteral("openNewRecordingBrowserWindow")};
    QTest::newRow("neither") << QStringList{} << QStringList{};
  }
  void theSharedNewWindowKeyReachesTheFamilyThatCanOpenOne() {
    QFETCH(QStringList, canOpen);
    QFETCH(QStringList, expected);
    SessionFixture f;
    auto& m = f.makeOnX11();
    m.start();
    m.assignHotkey(QStringLiteral("web_recording_new_window"),
                   HotkeyConfig{QStringLiteral("n"), {QStringLiteral("command"), QStringLiteral("shift")},
                                QStringLiteral("web_recording_new_window"), QStringLiteral("New Recording Browser Window")});
    QVERIFY(m.registeredActions().contains(QStringLiteral("web_capture_new_window")));
    QVERIFY(m.registeredActions().contains(QStringLiteral("web_recording_new_window")));
    f.targets.yes = QSet<QString>(canOpen.begin(), canOpen.end());
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+n")});
    QTest::qWait(500);
    f.scheduler.runPending();
    QStringList opened;
    for (const QString& call : f.targets.calls)
      if (call.startsWith(QStringLiteral("openNew"))) opened << call;
    QCOMPARE(opened, expected);
  }

  // A digit's shifted symbol (8 is * with Shift) names no other key: Shift+Super+8 is the "8" key.
  void aShiftedDigitShortcutFires() {
    SessionFixture f;
    auto& m = f.makeOnX11();
    LogCapture log;
    m.start();
    QVERIFY(m.registeredActions().contains(QStringLiteral("web_capture")));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+8")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("openWebCapture")));
    QVERIFY(log.hasLine(QStringLiteral("🎯 Hotkey triggered: web_capture")));
    // The key by its shifted name, as a keyboard layout tool may send it: the same key, the same action.
    f.targets.calls.clear();
    xdotool({QStringLiteral("key"), QStringLiteral("super+asterisk")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("openWebCapture")));
  }

  void aBareKeyIsObservedNotTaken() {
    SessionFixture f;
    auto& m = f.makeOnX11();
    m.assignHotkey(QStringLiteral("cancel_selection"),
                   HotkeyConfig{QStringLiteral("f5"), {}, QStringLiteral("cancel_selection"), QStringLiteral("Cancel Selection")});
    QVERIFY(m.hasModifierlessMonitor());
    LogCapture log;
    xdotool({QStringLiteral("key"), QStringLiteral("shift+F5")});
    xdotool({QStringLiteral("key"), QStringLiteral("F5")});
    QTRY_VERIFY((f.scheduler.runPending(), log.contains(QStringLiteral("🎯 HOTKEY: No active selection to cancel"))));
    QTest::qWait(300);
    f.scheduler.runPending();
    QCOMPARE(log.count(QStringLiteral("🎯 Modifier-less hotkey triggered: keyCode=65474")), 1);
  }

  // One of our menus or popups open holds the keyboard itself (no passive grab of any client
  // fires then): a shortcut pressed meanwhile still acts, once, and the popup closes; any other
  // key still reaches the popup.
  void aShortcutActsWhileOurPopupHoldsTheKeyboard_data() {
    QTest::addColumn<bool>("menu");
    QTest::newRow("a menu") << true;
    QTest::newRow("a popup window") << false;
  }
  void aShortcutActsWhileOurPopupHoldsTheKeyboard() {
    QFETCH(bool, menu);
    SessionFixture f;
    auto& m = f.makeOnX11();
    m.start();
    QMenu popupMenu;
    bool itemChosen = false;
    QObject::connect(popupMenu.addAction(QStringLiteral("First")), &QAction::triggered, [&] { itemChosen = true; });
    QFrame popupFrame(nullptr, Qt::Popup);
    popupFrame.resize(200, 120);
    QWidget& popup = menu ? static_cast<QWidget&>(popupMenu) : popupFrame;
    const auto open = [&] {
      if (menu) popupMenu.popup(QPoint(300, 300));
      else {
        popupFrame.move(300, 300);
        popupFrame.show();
      }
      QVERIFY(QTest::qWaitForWindowExposed(&popup));
      QTRY_COMPARE(QApplication::activePopupWidget(), &popup);
      QTest::qWait(200);  // its grab taken on the server
    };
    open();
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+3")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("takeScreenshot:full")));
    QTRY_VERIFY(!popup.isVisible());
    QTest::qWait(300);
    f.scheduler.runPending();
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("takeScreenshot:full")});
    if (!menu) return;
    open();
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    QTRY_VERIFY(itemChosen);
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("takeScreenshot:full")});
  }

  void suspendedShortcutsReachOtherClients() {
    SessionFixture f;
    auto& m = f.makeOnX11();
    m.start();
    m.setGrabsSuspended(true);
    {
      OtherClientGrab other;  // free while we are suspended
      QVERIFY(other.ok());
    }
    m.setGrabsSuspended(false);
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+3")});
    QTRY_VERIFY(f.dispatched(QStringLiteral("takeScreenshot:full")));
  }
};

QUILLORA_TEST_MAIN(HotkeySessionTest)
#include "test_hotkey_session.moc"
