// The Hot Keys tab of the settings window on a real X server: a shortcut typed into a row's
// recorder is stored and grabbed (or only stored while its action is unavailable), bad input
// stores nothing, and Clear All leaves no grab behind.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkeys_tab_test_rig.h"

#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/views/hotkey_recorder_view.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/views/custom_hotkey_row.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_startup.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_view.h"
#include "settings_window/window/settings_window_view.h"

#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {

void pressKeys(const QString& keys) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), keys});
  QVERIFY(p.waitForFinished(10000));
  QCOMPARE(p.exitCode(), 0);
}

// The settings window showing its Hot Keys tab, over a manager that grabs on the X server and
// records the calls its shortcuts make.
struct HotkeysTabSessionRig {
  X11GlobalHotkeys x11;
  HotkeysTabTestRig rig{&x11};
  SettingsCardSliceWindows cardWindows{*rig.settings};
  QStringList calls;
  std::unique_ptr<SettingsWindowView> window;

  HotkeysTabView* open() {
    HotkeyActionTargets targets;
    targets.setMobilityCoreCameraEnabled = [this](bool on, const QString&) {
      calls << QStringLiteral("camera:%1").arg(on ? "on" : "off");
    };
    targets.openWebCapture = [this] { calls << QStringLiteral("webCapture"); };
    rig.manager->setActionTargets(targets);
    HotkeysTabStartup::install(*rig.settings, *rig.manager, cardWindows);
    rig.manager->start();
    window = std::make_unique<SettingsWindowView>(SettingsTab::hotkeys, *rig.settings, rig.center);
    window->resize(900, 700);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window->findChild<HotkeysTabView*>();
  }

  // Clicks the shortcut field of an action's row (scrolled into view first).
  HotkeyRecorder* startRecording(HotkeysTabView& tab, const QString& action) {
    auto* row = tab.findChild<CustomHotkeyRow*>(CustomHotkeyRow::scrollIdentity(action));
    if (!row) return nullptr;
    tab.scrollArea()->ensureWidgetVisible(row);
    QPushButton* field = nullptr;
    for (auto* button : row->recorderView()->findChildren<QPushButton*>())
      if (button->accessibleName() == QLatin1String("Shortcut assignment")) field = button;
    if (!field) return nullptr;
    QTest::mouseClick(field, Qt::LeftButton);
    return &row->recorderView()->recorder();
  }

  bool ran(const QString& call) {
    rig.scheduler.runPending();
    return calls.contains(call);
  }
  QByteArray stored() const { return rig.defaults->dataValue(QStringLiteral("CustomHotkeys")).value_or(QByteArray()); }
};

}  // namespace

class HotkeysTabSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void aRecordedShortcutIsStoredGrabbedAndRuns() {
    HotkeysTabSessionRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QVERIFY(s.x11.isConnected());
    LogCapture log;
    HotkeyRecorder* recorder = s.startRecording(*tab, QStringLiteral("camera_toggle"));
    QVERIFY(recorder);
    QVERIFY(recorder->isRecording());
    QTest::qWait(200);  // the keyboard grab reaches the server
    pressKeys(QStringLiteral("ctrl+shift+c"));
    QTRY_VERIFY((s.rig.scheduler.advance(100), !recorder->isRecording()));
    QCOMPARE(s.rig.manager->shortcutDisplayString(QStringLiteral("camera_toggle")), QStringLiteral("Ctrl+Shift+C"));
    QVERIFY(s.stored().contains("camera_toggle"));
    QVERIFY(log.contains(QStringLiteral("🔥 Registered hotkey: Ctrl+Shift+C for ")));
    QVERIFY(s.rig.manager->registeredActions().contains(QStringLiteral("camera_toggle")));
    QTest::qWait(300);  // the recorder's keyboard grab is given back
    pressKeys(QStringLiteral("ctrl+shift+c"));
    QTRY_VERIFY(s.ran(QStringLiteral("camera:on")));
  }

  void anUnavailableActionKeepsItsShortcutInactive() {
    HotkeysTabSessionRig s;
    s.rig.settings->setWebCaptureNetworkEnabled(true);
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QVERIFY(s.rig.manager->registeredActions().contains(QStringLiteral("web_capture")));
    LogCapture log;
    s.rig.settings->setWebCaptureNetworkEnabled(false);
    HotkeyRecorder* recorder = s.startRecording(*tab, QStringLiteral("web_capture"));
    QVERIFY(recorder);
    QTest::qWait(200);
    pressKeys(QStringLiteral("ctrl+alt+w"));
    QTRY_VERIFY((s.rig.scheduler.advance(100), !recorder->isRecording()));
    QCOMPARE(s.rig.manager->shortcutDisplayString(QStringLiteral("web_capture")), QStringLiteral("Ctrl+Alt+W"));
    QVERIFY(s.stored().contains("web_capture"));
    QVERIFY(log.hasLine(QStringLiteral("🚫 Unregistered hotkey for action: web_capture")));
    QVERIFY(!s.rig.manager->registeredActions().contains(QStringLiteral("web_capture")));
    QTest::qWait(300);  // the recorder's keyboard grab is given back
    pressKeys(QStringLiteral("ctrl+alt+w"));
    QTest::qWait(400);
    QVERIFY(!s.ran(QStringLiteral("webCapture")));
  }

  void badInputStoresNothingAndClearAllLeavesNoGrab() {
    HotkeysTabSessionRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    const QByteArray before = s.stored();
    HotkeyRecorder* recorder = s.startRecording(*tab, QStringLiteral("camera_toggle"));
    QVERIFY(recorder);
    QTest::qWait(200);
    pressKeys(QStringLiteral("c"));  // no modifier: not taken, still recording
    QTest::qWait(300);
    s.rig.scheduler.advance(200);
    QVERIFY(recorder->isRecording());
    QCOMPARE(s.stored(), before);

    {
      RecordingAlertPresenter cancel(0);
      pressKeys(QStringLiteral("super+shift+4"));  // the selection screenshot's shortcut
      QTRY_VERIFY((s.rig.scheduler.advance(100), cancel.titles().contains(QStringLiteral("Hotkey Conflict"))));
      QVERIFY(!recorder->isRecording());
      QCOMPARE(s.stored(), before);
      QCOMPARE(s.rig.manager->shortcutDisplayString(QStringLiteral("camera_toggle")), QStringLiteral("Shift+Super+C"));

      QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("hotkeysClearAll")), Qt::LeftButton);
      QVERIFY(cancel.titles().contains(QStringLiteral("Clear All Keyboard Shortcuts?")));
      QCOMPARE(s.stored(), before);
      QVERIFY(s.rig.manager->registeredActions().contains(QStringLiteral("camera_toggle")));
    }

    LogCapture log;
    RecordingAlertPresenter confirm(1);
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("hotkeysClearAll")), Qt::LeftButton);
    QVERIFY(log.hasLine(QStringLiteral("🧹 HotkeyManager: Cleared all keyboard shortcuts")));
    QVERIFY(s.rig.manager->registeredActions().isEmpty());
    QTest::qWait(300);
    for (const QString& keys : {QStringLiteral("super+shift+c"), QStringLiteral("super+shift+4")}) pressKeys(keys);
    QTest::qWait(400);
    s.rig.scheduler.runPending();
    QVERIFY(s.calls.isEmpty());
    QVERIFY(!log.contains(QStringLiteral("🎯 Hotkey triggered")));
  }
};

QUILLORA_TEST_MAIN(HotkeysTabSessionTest)
#include "test_hotkeys_tab_session.moc"
