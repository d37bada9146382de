// The dispatcher: the allow-list, the recording guard and the branch of each action.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkey_test_fixture.h"

#include "platform/testing/log_capture.h"

#include <QtTest>

class HotkeyDispatchTest : public QObject {
  Q_OBJECT

 private slots:
  void unknownIdentifierIsRefusedAndNothingRuns() {
    HotkeyFixture f;
    auto& m = f.make();
    LogCapture log;
    m.executeAction(QStringLiteral("recording_toggle_sc /home/me/secret/file"));
    f.scheduler.advance(1000);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("🚨 SECURITY: Invalid hotkey action: recording_toggle_sc [PATH]")});
    QVERIFY(f.targets.calls.isEmpty());
    m.executeAction(QStringLiteral("Screenshot_Selection"));  // exact text only
    QVERIFY(f.targets.calls.isEmpty());
  }

  void screenshotsAreBlockedWhileARecordingBlocksThem() {
    HotkeyFixture f;
    f.targets.yes = {QStringLiteral("isScreenshotBlocked")};
    f.recording.setRecording(true);
    auto& m = f.make();
    LogCapture log;
    for (const QString& a : HotkeyActions::screenshotActions()) m.executeAction(a);
    f.scheduler.advance(1000);
    QCOMPARE(log.count(QStringLiteral("🚫 Hotkey screenshot blocked: Recording is active")), 6);
    QCOMPARE(f.targets.calls,
             QStringList(6, QStringLiteral("notify:Screenshot Blocked|Screenshots are disabled while recording is active")));
    // Recording actions are not screenshots: the same press stops the recording.
    f.targets.calls.clear();
    m.executeAction(QStringLiteral("recording_toggle"));
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("stopRecording")});
  }

  void eachActionMakesItsCall_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("yes");
    QTest::addColumn<QStringList>("calls");
    const QStringList none;
    QTest::newRow("selection") << "screenshot_selection" << none << QStringList{"takeScreenshot:selection"};
    QTest::newRow("full screen") << "screenshot_fullscreen" << none << QStringList{"takeScreenshot:full"};
    QTest::newRow("window, later, no shadow") << "screenshot_window" << none << QStringList{"takeWindowScreenshot:0"};
    QTest::newRow("multi-window") << "screenshot_multi_window" << none << QStringList{"takeMultiWindowScreenshot:0"};
    QTest::newRow("focus display") << "screenshot_current_display" << none << QStringList{"takeFocusDisplayScreenshot"};
    QTest::newRow("all displays") << "capture_all_displays" << none << QStringList{"captureDisplays:2"};
    QTest::newRow("web capture") << "web_capture" << none << QStringList{"openWebCapture"};
    QTest::newRow("new web window refused") << "web_capture_new_window" << none << QStringList{};
    QTest::newRow("new web window") << "web_capture_new_window" << QStringList{"canOpenAnotherWebCaptureWindow"}
                                    << QStringList{"openNewWebCaptureWindow"};
    QTest::newRow("new recording window") << "web_recording_new_window"
                                          << QStringList{"canOpenAnotherWebRecordingWindow"}
                                          << QStringList{"openNewRecordingBrowserWindow"};
    QTest::newRow("start recording") << "recording_toggle" << none << QStringList{"startScreenRecordingFromHotkey"};
    QTest::newRow("microphone") << "show_microphone_status" << none << QStringList{"presentMicrophoneStatus"};
    QTest::newRow("camera on") << "camera_toggle" << none << QStringList{"setMobilityCoreCameraEnabled:1:Hotkey"};
    QTest::newRow("settings, window next turn") << "show_settings" << none
                                                << QStringList{"activateApplication", "openSettingsWindow"};
    QTest::newRow("cancel picker") << "cancel_selection" << QStringList{"isWindowPickerActive", "isRegionSelectionActive"}
                                   << QStringList{"dismissWindowPicker"};
    QTest::newRow("cancel region") << "cancel_selection" << QStringList{"isRegionSelectionActive"}
                                   << QStringList{"cancelRegionSelection"};
    QTest::newRow("cancel desktop chooser") << "cancel_selection" << QStringList{"isDesktopWindowChoiceOpen"}
                                            << QStringList{"withdrawDesktopWindowChoice"};
    QTest::newRow("cancel a recording's chooser") << "cancel_selection" << QStringList{"isRecordingWaitingOnDesktop"}
                                                  << QStringList{"stopRecording"};
    QTest::newRow("cancel screenshot selection") << "cancel_selection" << QStringList{"isScreenshotSelectionRunning"}
                                                 << QStringList{"cancelScreenshotSelection"};
    QTest::newRow("cancel chooser and a still waiting on the question")
        << "cancel_selection" << QStringList{"isDesktopWindowChoiceOpen", "isScreenshotSelectionRunning"}
        << QStringList{"withdrawDesktopWindowChoice", "cancelScreenshotSelection"};
    QTest::newRow("cancel picker and a still waiting on the question")
        << "cancel_selection" << QStringList{"isWindowPickerActive", "isScreenshotSelectionRunning"}
        << QStringList{"dismissWindowPicker", "cancelScreenshotSelection"};
    QTest::newRow("toolkit") << "floating_toolkit_toggle" << none << QStringList{"toggleFloatingToolkit"};
    QTest::newRow("archive") << "show_archiver" << none << QStringList{"openMediaStudioArchive"};
    QTest::newRow("magnifier unavailable") << "toggle_magnifier" << none << QStringList{};
    QTest::newRow("magnifier") << "toggle_magnifier" << QStringList{"magnifierAvailable"}
                               << QStringList{"activateApplication", "toggleMagnifier"};
    QTest::newRow("zoom in") << "magnifier_zoom_in" << QStringList{"magnifierAvailable"} << QStringList{"magnifierZoomIn:0.25"};
    QTest::newRow("zoom out") << "magnifier_zoom_out" << QStringList{"magnifierAvailable"} << QStringList{"magnifierZoomOut:0.25"};
    QTest::newRow("freeze while off") << "magnifier_toggle_freeze" << QStringList{"magnifierAvailable"} << QStringList{};
    QTest::newRow("freeze") << "magnifier_toggle_freeze" << QStringList{"magnifierAvailable", "isMagnifierEnabled"}
                            << QStringList{"magnifierToggleFreeze"};
    QTest::newRow("settings sections") << "show_settings_popout_launcher" << none
                                       << QStringList{"activateApplication", "showSettingsPopoutLauncher"};
    QTest::newRow("settings windows not offered") << "show_settings_windows_manager" << none << QStringList{};
    QTest::newRow("no parked cards") << "show_parked_settings_cards" << none << QStringList{};
    QTest::newRow("tools hub") << "show_quillora_tools_launcher" << none
                               << QStringList{"activateApplication", "showToolsLauncher"};
  }

  void eachActionMakesItsCall() {
    QFETCH(QString, action);
    QFETCH(QStringList, yes);
    QFETCH(QStringList, calls);
    HotkeyFixture f;
    for (const auto& y : yes) f.targets.yes.insert(y);
    auto& m = f.make();
    m.executeAction(action);
    f.scheduler.advance(0);
    QCOMPARE(f.targets.calls, calls);
  }

  void deferredBranchesRunAfterTheDispatchReturns() {
    HotkeyFixture f;
    auto& m = f.make();
    m.executeAction(QStringLiteral("screenshot_window"));
    m.executeAction(QStringLiteral("show_settings"));
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("activateApplication")});
    f.scheduler.runPending();
    QCOMPARE(f.targets.calls, (QStringList{"activateApplication", "takeWindowScreenshot:0", "openSettingsWindow"}));
  }

  void settingsDecideTheConditionalBranches_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("flag");  // the setting the row is about
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("camera, selection target") << "camera_toggle" << "sc" << "window" << false << QStringList{}
                                              << "📹 HOTKEY: Camera toggle ignored — suppressed recording target";
    QTest::newRow("camera, sc, main, on") << "camera_toggle" << "sc" << "main" << true
                                          << QStringList{"setMobilityCoreCameraEnabled:0:Hotkey"}
                                          << "📹 HOTKEY: MobilityCore camera toggled to false";
    QTest::newRow("camera, appcore audio-only") << "camera_toggle" << "appcore" << "main" << true << QStringList{}
                                                << "📹 HOTKEY: Camera toggle ignored — suppressed recording target";
    QTest::newRow("camera, cameracore") << "camera_toggle" << "cameracore" << "main" << false << QStringList{}
                                        << "📹 HOTKEY: Camera toggle ignored for engine 'cameracore'";
    QTest::newRow("pause, cameracore") << "recording_pause_toggle" << "cameracore" << "main" << false << QStringList{}
                                       << "⏸️ HOTKEY: Pause/Resume ignored for engine 'cameracore'";
    // The user pressed it (a moment after the last recording was saved, say): told, not only logged.
    QTest::newRow("pause, nothing recording")
        << "recording_pause_toggle" << "sc" << "main" << false
        << QStringList{"notify:Recording Not Paused|No recording is running, so there is nothing to pause or resume."}
        << "⏸️ HOTKEY: Pause/Resume ignored — no active screen recording";
    QTest::newRow("pause, paused engine resumes") << "recording_pause_toggle" << "sc" << "main" << true
                                                  << QStringList{"resumeRecording"}
                                                  << "⏸️ HOTKEY: Pause/Resume screen recording toggled";
    QTest::newRow("web recording, network off") << "recording_toggle" << "sc" << "webRecording" << false << QStringList{}
                                                << "🌐 WebRecording: Browser not offered (network toggle off)";
    QTest::newRow("web recording, network on") << "recording_toggle" << "sc" << "webRecording" << true
                                               << QStringList{"openWebRecording"} << "";
    QTest::newRow("audio-only opens its window") << "recording_toggle" << "appcore" << "main" << true
                                                 << QStringList{"showAudioOnlyWindow"} << "";
    QTest::newRow("web capture, network off") << "web_capture" << "sc" << "main" << false << QStringList{}
                                              << "🌐 HOTKEY: Web Capture ignored — network access disabled";
  }

  void settingsDecideTheConditionalBranches() {
    QFETCH(QString, action);
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(bool, flag);
    QFETCH(QStringList, calls);
    QFETCH(QString, logLine);
    HotkeyFixture f;
    HotkeySettings s;
    s.recordingEngine = [engine] { return engine; };
    s.recordingTarget = [target] { return target; };
    s.cameraEnabled = [flag] { return flag; };
    s.isAppCoreAudioOnlyCapture = [flag, engine] { return flag && engine == QLatin1String("appcore"); };
    s.webRecordingNetworkEnabled = [flag] { return flag; };
    s.webCaptureNetworkEnabled = [flag] { return flag; };
    f.targets.engineState = flag ? MobilityCoreState::paused : MobilityCoreState::idle;
    auto& m = f.make(s);
    LogCapture log;
    m.executeAction(action);
    QCOMPARE(f.targets.calls, calls);
    if (!logLine.isEmpty()) QVERIFY2(log.hasLine(logLine), qPrintable(log.lines().join('\n')));
  }

  // A press the manager turns down changed nothing: the log must not say it toggled.
  void aRefusedPauseIsNotCalledToggled() {
    HotkeyFixture f;
    HotkeySettings s;
    f.targets.engineState = MobilityCoreState::recording;
    f.targets.refused = {QStringLiteral("pauseRecording")};
    auto& m = f.make(s);
    LogCapture log;
    m.executeAction(QStringLiteral("recording_pause_toggle"));
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("pauseRecording")});
    QVERIFY2(!log.hasLine(QStringLiteral("⏸️ HOTKEY: Pause/Resume screen recording toggled")),
             qPrintable(log.lines().join('\n')));
  }

  void webRecordingShortcutStopsTheFrontmostTabRecording() {
    HotkeyFixture f;
    HotkeySettings s;
    s.recordingTarget = [] { return QStringLiteral("webRecording"); };
    f.targets.yes = {QStringLiteral("hasRunningWebTabCapture"), QStringLiteral("stopWebRecordingInFrontmostWindow")};
    f.make(s).executeAction(QStringLiteral("recording_toggle"));
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("stopWebRecordingInFrontmostWindow")});
    // No window to stop and a recording running: nothing more happens.
    f.targets.calls.clear();
    f.targets.yes.remove(QStringLiteral("stopWebRecordingInFrontmostWindow"));
    f.recording.setRecording(true);
    f.manager->executeAction(QStringLiteral("recording_toggle"));
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("stopWebRecordingInFrontmostWindow")});
  }

  void allDisplaysWithoutDisplaysNotifiesOnlyWithInformationNotes() {
    for (bool notes : {true, false}) {
      HotkeyFixture f;
      f.targets.displays.clear();
      HotkeySettings s;
      s.showInformationNotes = [notes] { return notes; };
      LogCapture log;
      f.make(s).executeAction(QStringLiteral("capture_all_displays"));
      QVERIFY(log.containsInOrder({QStringLiteral("🎯 HOTKEY TRIGGERED: Capture All Displays hotkey activated - IMMEDIATE"),
                                   QStringLiteral("📊 HOTKEY: Found 0 displays to capture"),
                                   QStringLiteral("❌ HOTKEY: No displays found")}));
      const QStringList expected =
          notes ? QStringList{QStringLiteral("notify:Capture Failed|No displays detected. Please try again.")} : QStringList{};
      QCOMPARE(f.targets.calls, expected);
    }
  }

  void cancelWithNothingActiveOnlyLogs() {
    HotkeyFixture f;
    LogCapture log;
    f.make().executeAction(QStringLiteral("cancel_selection"));
    QVERIFY(log.hasLine(QStringLiteral("🎯 HOTKEY: No active selection to cancel")));
    QVERIFY(f.targets.calls.isEmpty());
  }

  void unwiredGuardFallsBackToTheRecordingState() {
    HotkeyFixture f;
    HotkeySettings s;
    auto& m = f.make(s);
    HotkeyActionTargets t = f.targets.make();
    t.isScreenshotBlocked = nullptr;
    m.setActionTargets(t);
    f.recording.setRecording(true);
    m.executeAction(QStringLiteral("screenshot_fullscreen"));
    QCOMPARE(f.targets.calls.size(), 1);
    QVERIFY(f.targets.calls.first().startsWith(QStringLiteral("notify:Screenshot Blocked")));
    s.allowScreenshotsDuringRecording = [] { return true; };
    m.setSettings(s);
    m.executeAction(QStringLiteral("screenshot_fullscreen"));
    QCOMPARE(f.targets.calls.last(), QStringLiteral("takeScreenshot:full"));
  }
};

QUILLORA_TEST_MAIN(HotkeyDispatchTest)
#include "test_hotkey_dispatch.moc"
