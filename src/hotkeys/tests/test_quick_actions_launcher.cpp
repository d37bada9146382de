// The Quick Actions launcher: which rows it lists, how they read, and how a row runs.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkey_test_fixture.h"

#include "hotkeys/quick_actions_launcher.h"
#include "hotkeys/views/quick_actions_launcher_window.h"
#include "platform/testing/test_environment.h"

#include <QPushButton>
#include <QtTest>

namespace {

QStringList actionsOf(const QuickActionsSectionList& sections) {
  QStringList out;
  for (const auto& [section, entries] : sections)
    for (const auto& e : entries) out.append(QuickActionsLauncher::sectionName(section) + QLatin1Char(':') + e.action);
  return out;
}

QStringList sectionNames(const QuickActionsSectionList& sections) {
  QStringList out;
  for (const auto& s : sections) out.append(QuickActionsLauncher::sectionName(s.first));
  return out;
}

}  // namespace

class QuickActionsLauncherTest : public QObject {
  Q_OBJECT

 private slots:
  void singleDisplayListsTheAvailableActionsWithoutMultiDisplayRows() {
    HotkeySettings s;
    s.displayMode = [] { return QStringLiteral("single"); };
    const auto sections = QuickActionsLauncher::sections(s);
    QCOMPARE(sectionNames(sections), (QStringList{"Screenshot", "Recording", "Camera", "General", "Tools"}));
    QCOMPARE(actionsOf(sections),
             (QStringList{"Screenshot:screenshot_selection", "Screenshot:screenshot_fullscreen", "Screenshot:screenshot_window",
                          "Screenshot:web_capture", "Screenshot:web_capture_new_window", "Recording:recording_toggle",
                          "Recording:recording_pause_toggle", "Recording:show_microphone_status",
                          "Camera:camera_toggle", "General:cancel_selection", "Tools:show_archiver",
                          "Tools:toggle_magnifier", "Tools:show_magnifier_controls", "Tools:magnifier_zoom_in",
                          "Tools:magnifier_zoom_out", "Tools:magnifier_toggle_focus_mode",
                          "Tools:magnifier_toggle_freeze"}));
  }

  void settingsChangeTheRows() {
    HotkeySettings s;
    s.webCaptureNetworkEnabled = [] { return false; };
    s.hasParkedCards = [] { return true; };
    s.showSettingsWindowsManagerOnSettingsSections = [] { return true; };  // listed by the index, hidden here
    s.recordingTarget = [] { return QStringLiteral("webRecording"); };
    const QStringList rows = actionsOf(QuickActionsLauncher::sections(s));
    QVERIFY(rows.contains(QStringLiteral("Multi-Display:capture_all_displays")));
    QVERIFY(rows.contains(QStringLiteral("Screenshot:screenshot_current_display")));
    QVERIFY(!rows.contains(QStringLiteral("Screenshot:web_capture")));
    QVERIFY(!rows.contains(QStringLiteral("Screenshot:web_capture_new_window")));
    QVERIFY(rows.contains(QStringLiteral("General:show_parked_settings_cards")));
    QVERIFY(rows.contains(QStringLiteral("Recording:web_recording_new_window")));
    QVERIFY(!rows.contains(QStringLiteral("Recording:recording_pause_toggle")));
    QVERIFY(!rows.contains(QStringLiteral("Camera:camera_toggle")));
    for (const QString& hidden : QuickActionsLauncher::hiddenActionIDs())
      for (const QString& row : rows) QVERIFY(!row.endsWith(QLatin1Char(':') + hidden));

    HotkeySettings off;
    off.isScreenRecordingEnabled = [] { return false; };
    QVERIFY(!sectionNames(QuickActionsLauncher::sections(off)).contains(QStringLiteral("Recording")));
    QCOMPARE(QuickActionsLauncher::sectionNamed(QStringLiteral("Multi-Display")),
             std::optional<QuickActionsSection>(QuickActionsSection::multiDisplay));
    QCOMPARE(QuickActionsLauncher::sectionNamed(QStringLiteral("multi-display")), std::nullopt);
  }

  void rowsFollowTheRecordingState() {
    HotkeyFixture f;
    auto& m = f.make();
    HotkeySettings s;
    const HotkeysTabSearchEntry recording{QStringLiteral("recording_toggle"), QStringLiteral("Toggle Screen Recording"), {}, {}, {}, {}};
    QCOMPARE(QuickActionsLauncher::rowTitle(recording, s, false), QStringLiteral("Toggle Screen Recording"));
    QCOMPARE(QuickActionsLauncher::rowTitle(recording, s, true), QStringLiteral("Stop Screen Recording"));
    s.recordingEngine = [] { return QStringLiteral("cameracore"); };
    QCOMPARE(QuickActionsLauncher::rowTitle(recording, s, true), QStringLiteral("Stop CameraCore Recording"));
    QCOMPARE(QuickActionsLauncher::symbolName(QStringLiteral("recording_toggle"), true), QStringLiteral("stop.circle.fill"));
    QCOMPARE(QuickActionsLauncher::symbolName(QStringLiteral("show_parked_settings_cards"), false), QStringLiteral("bolt.circle"));

    QVERIFY(!QuickActionsLauncher::isBlocked(QStringLiteral("capture_all_displays"), m));
    f.targets.yes.insert(QStringLiteral("isScreenshotBlocked"));
    QVERIFY(QuickActionsLauncher::isBlocked(QStringLiteral("capture_all_displays"), m));
    QVERIFY(QuickActionsLauncher::isBlocked(QStringLiteral("web_capture"), m));
    QVERIFY(!QuickActionsLauncher::isBlocked(QStringLiteral("recording_toggle"), m));

    QCOMPARE(QuickActionsLauncher::shortcutText(m, QStringLiteral("show_parked_settings_cards")),
             QStringLiteral("No shortcut assigned"));
    QCOMPARE(QuickActionsLauncher::shortcutText(m, QStringLiteral("screenshot_selection")), QStringLiteral("Shift+Super+4"));
  }

  void capturesClearTheScreenFirstOthersRunAtOnce() {
    HotkeyFixture f;
    auto& m = f.make();
    int dismissed = 0;
    QuickActionsLauncher::runAction(QStringLiteral("screenshot_selection"), m, f.scheduler, [&] { ++dismissed; });
    QCOMPARE(dismissed, 1);
    f.scheduler.advance(119);
    QVERIFY(f.targets.calls.isEmpty());
    f.scheduler.advance(1);
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("takeScreenshot:selection")});
    QuickActionsLauncher::runAction(QStringLiteral("screenshot_fullscreen"), m, f.scheduler, [&] { ++dismissed; });
    QCOMPARE(dismissed, 1);
    QCOMPARE(f.targets.calls.last(), QStringLiteral("takeScreenshot:full"));
  }

  void oneWindowWithItsRowsAndRememberedFrame() {
    TestEnvironment::IsolatedHome home;
    HotkeyFixture f;
    auto& m = f.make();
    UserDefaults::standard().set(QStringLiteral("QuickActionsLauncherWindowFrame"), QStringLiteral("{{10, 10}, {359, 600}}"));
    auto* first = QuickActionsLauncherWindow::show(m);
    QCOMPARE(QuickActionsLauncherWindow::show(m), first);
    QCOMPARE(first->size(), QSize(420, 480));  // the too-narrow frame was ignored
    QVERIFY(first->findChild<QPushButton*>(QStringLiteral("screenshot_selection")));
    QVERIFY(!first->findChild<QPushButton*>(QStringLiteral("show_settings")));
    first->setPinned(true);
    QVERIFY(first->windowFlags() & Qt::WindowStaysOnTopHint);
    first->close();
    QTRY_VERIFY(!QuickActionsLauncherWindow::current());
    QVERIFY(UserDefaults::standard().stringValue(QStringLiteral("QuickActionsLauncherWindowFrame")).has_value());
  }
};

QUILLORA_TEST_MAIN(QuickActionsLauncherTest)
#include "test_quick_actions_launcher.moc"
