// What the real start-up wiring connects: the shared settings reach the hot keys, the colour
// mapping and the codec default; the build's identity reaches diagnostics.
#include "platform/testing/test_registry.h"
#include "app/build_identity.h"
#include "camera/engine/camera_headless_capture_service.h"
#include "capture_targets/recording_target_windows_service.h"
#include "colour_vision/colour_vision_mapping.h"
#include "hardware/hardware_detector.h"
#include "app/menu_bar/menu_bar_manager.h"
#include "app/menu_bar/menu_bar_services.h"
#include "app/menu_bar/views/status_menu_builder.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "app/startup_wiring.h"
#include "camera_windows/cards/camera_capture_card.h"
#include "camera_windows/cards/camera_core_capture_cards.h"
#include "capture/screenshot/screenshot_manager.h"
#include "capture_targets/display_recording_picker_controller.h"
#include "diagnostics/capture_run_journal.h"
#include "diagnostics/capture_run_settings.h"
#include "guide/catalog/feature_guide_actions.h"
#include "guide/views/quillora_features_guide_view.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/capture_history_item.h"
#include "history/log_manager.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/x11_taskbar_presence.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/pending_saves.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "recording/engine/core/recording_target_windows.h"
#include "recording/engine/primitives/workload_detector.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "recording/manager/recording_manager.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "web/module/web_module.h"
#include "settings_window/cards/views/settings_popout_camera_capture_cards.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "settings_window/cardwindows/views/settings_parked_camera_capture_header_controls.h"
#include "settings/store/app_update_preferences.h"
#include "support/menu_update_check.h"
#include "support/updates/app_update_checker.h"
#include "support/backend/support_website_engine.h"
#include "history/web_capture_history_store.h"
#include "web/capture/web_capture_output_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

class StartupWiringTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The shared settings live for the whole process: one private home for all of it.
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    QVERIFY(m_hooks.installServices);
    m_hooks.installServices();
  }
  void cleanupTestCase() {
    UserDefaults::synchronizeAll();
    m_home.reset();
  }

  // A Save held by a question to the user cannot wait for the answer at a quit: the quit answers
  // it (the save starts writing) and waits for that writing before it ends the process.
  void aQuitSettlesASaveWaitingOnAnAnswer() {
    PendingSaves::Token writing;
    bool settled = false;
    PendingSaves::Token asked = PendingSaves::awaitingAnswer([&] {
      settled = true;
      writing = PendingSaves::begin();
      asked.reset();
      QTimer::singleShot(300, [&] { writing.reset(); });
    });
    QCOMPARE(PendingSaves::count(), 1);
    bool terminated = false;
    QVERIFY(m_hooks.finishWorkBeforeQuit);
    m_hooks.finishWorkBeforeQuit([&] { terminated = true; });
    QVERIFY(settled);
    QVERIFY(!terminated);
    QTRY_VERIFY_WITH_TIMEOUT(terminated, 10000);
    QVERIFY(!writing);
    QCOMPARE(PendingSaves::count(), 0);
  }

  // A Save still being rendered or written when the quit begins (a very large picture on a busy
  // processor takes longer than the stills' 2 s) is waited for while its work advances; one whose
  // thread is stuck, or only looks every few milliseconds at an outside encoder that does nothing,
  // holds the quit no longer than that bound.
  void aQuitWaitsForASaveWhileItAdvances_data() {
    QTest::addColumn<QString>("work");
    QTest::newRow("rendering for 4 s") << QStringLiteral("rendering");
    QTest::newRow("stuck") << QStringLiteral("stuck");
    QTest::newRow("polling an outside encoder") << QStringLiteral("polling");
  }
  void aQuitWaitsForASaveWhileItAdvances() {
    QFETCH(QString, work);
    const bool advancing = work == QLatin1String("rendering");
    QSemaphore stuck;
    std::atomic<bool> released{false};
    std::atomic<bool> finished{false};
    std::thread save([&, token = PendingSaves::begin()]() mutable {
      const PendingSaves::WorkingHere working;
      QElapsedTimer busy;
      busy.start();
      if (advancing) {
        volatile quint64 spun = 0;
        while (!busy.hasExpired(4000)) spun = spun + 1;
      } else if (work == QLatin1String("polling")) {
        // Each look costs a little processor time, as waiting on a child process does.
        for (int look = 0; !released && !busy.hasExpired(25000); ++look) {
          QThread::msleep(5 + (look * 37) % 196);
          volatile quint64 glance = 0;
          QElapsedTimer spin;
          spin.start();
          while (spin.nsecsElapsed() < 200000) glance = glance + 1;
        }
      } else {
        stuck.acquire();
      }
      finished = !released;
      token.reset();
    });
    bool terminated = false;
    QElapsedTimer quitting;
    quitting.start();
    m_hooks.finishWorkBeforeQuit([&] { terminated = true; });
    QTRY_VERIFY_WITH_TIMEOUT(terminated, 30000);
    const qint64 leftAfter = quitting.elapsed();
    qInfo("left %lld ms after the quit began", leftAfter);
    if (advancing) {
      QVERIFY2(finished, qPrintable(QStringLiteral("left after %1 ms with the save unwritten").arg(leftAfter)));
    } else {
      QVERIFY(!finished);
      released = true;
      stuck.release();
      QVERIFY2(leftAfter < 3500, qPrintable(QString::number(leftAfter)));
    }
    save.join();
    QCOMPARE(PendingSaves::count(), 0);
  }

  void everyStepOfThisBuildIsWired() {
    const QStringList missing = m_hooks.missingSteps();
    for (const char* wired : {"settings services", "memory pressure monitoring", "hot keys", "hot-key verification",
                              "capture-run journal", "capture history", "taskbar presence", "bringing windows forward",
                              "update checker"})
      QVERIFY2(!missing.contains(QString::fromLatin1(wired)), wired);
  }

  // Every call the hot keys, the status menu and the launcher actions make is filled in by the
  // real start-up wiring, every service of the status menu too, and every command an item of the
  // status menu carries (for each engine and with every optional item shown) is a command of the
  // menu-bar manager: no tray door does nothing.
  void everyHotKeyTargetAndMenuCommandIsWired() {
    QStringList empty;
    int calls = 0;
    startupHotkeyActionTargets().forEachCall([&](const char* name, bool wired) {
      ++calls;
      if (!wired) empty << QString::fromLatin1(name);
    });
    QCOMPARE(calls, HotkeyActionTargets::kCallCount);
    QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("hot-key targets left empty: ") + empty.join(QStringLiteral(", "))));

    int services = 0;
    MenuBarServices::standard().forEachService([&](const char* name, bool set) {
      ++services;
      if (!set) empty << QString::fromLatin1(name);
    });
    QCOMPARE(services, MenuBarServices::kObjectCount + MenuBarServices::kCallCount);
    QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("menu services left empty: ") + empty.join(QStringLiteral(", "))));

    AppSettings& settings = AppSettings::shared();
    const QString engine = settings.recordingEngine();
    settings.setQuilloraToolsLauncherEnabled(true);
    settings.setShowQuilloraToolsLauncherInMenuBar(true);
    settings.setShowSettingsWindowsManagerOnSettingsSections(true);
    settings.setShowSettingsWindowsManagerInMenuBar(true);
    settings.setSettingsMenuPresentation(QStringLiteral("both"));
    StatusMenuContext context;
    context.settings = &settings;
    context.recording = &RecordingManager::shared();
    QSet<QString> commands;
    for (const char* each : {"sc", "appcore", "cameracore"}) {
      settings.setRecordingEngine(QString::fromLatin1(each));
      std::unique_ptr<QMenu> menu(StatusMenuBuilder(context).buildStatusMenu());
      QList<QMenu*> menus{menu.get()};
      while (!menus.isEmpty()) {
        for (QAction* item : menus.takeFirst()->actions()) {
          if (!StatusMenuItem::command(item).isEmpty()) commands.insert(StatusMenuItem::command(item));
          if (item->menu()) menus << item->menu();
        }
      }
    }
    settings.setRecordingEngine(engine);
    QVERIFY(commands.contains(QStringLiteral("showCameraCoreWindow")));
    QVERIFY(commands.contains(QStringLiteral("bringRecordingWindowToFront")));
    for (const QString& command : commands)
      QVERIFY2(MenuBarManager::staticMetaObject.indexOfSlot(QMetaObject::normalizedSignature(qPrintable(command + QStringLiteral("()")))) >= 0,
               qPrintable(QStringLiteral("menu command without a slot: ") + command));
  }

  // The Focus Display screenshot asks the shared display picker; its answer reaches the caller.
  void focusDisplayScreenshotsAskTheDisplayPicker() {
    const ScreenshotEnvironment environment = ScreenshotEnvironment::standard();
    int answers = 0;
    std::optional<quint32> answer = 5;
    environment.presentDisplayPicker([&](std::optional<quint32> displayID) {
      ++answers;
      answer = displayID;
    });
    DisplayRecordingPickerController& picker = DisplayRecordingPickerController::shared();
    QVERIFY(picker.isPresenting());
    QVERIFY(picker.intent() == DisplayRecordingPickerIntent::screenshotStart);
    picker.cancelSelection();
    QCOMPARE(answers, 1);
    QVERIFY(!answer);
  }

  void theStatusMenuAndTheFactoryResetReachTheUpdateChecker() {
    MenuUpdateCheck* menu = MenuUpdateCheck::installed();
    QVERIFY(menu);
    QVERIFY(AppUpdatePreferences::installed() == &AppUpdateChecker::shared());
    menu->setMenuCheckInProgress(true);
    QVERIFY(AppUpdateChecker::shared().menuCheckInProgress());
    menu->setMenuCheckInProgress(false);
  }

  // Sign-out's wipe of the support pages' website data and the account's user agent reach the
  // pages' web engine through the web module's door: with the slot empty the wipe would complete
  // without emptying anything. The module is not beside this test program, so the door says so
  // and still completes the wipe once: a sign-out never waits on a module that cannot load.
  void theSupportAccountReachesThePagesWebEngine() {
    SupportWebsiteEngine* engine = SupportWebsiteEngine::installed();
    QVERIFY(engine);
    int completions = 0;
    engine->removeWebsiteData({QStringLiteral("support")}, {QUrl(QStringLiteral("https://support.example"))},
                              [&completions] { ++completions; });
    QCOMPARE(completions, 1);
  }
  // Every request to the support service reads the agent; without a web page shown yet it must
  // neither load the web module nor present its "cannot open" alert.
  void theSupportServicesAgentNeverLoadsTheWebModule() {
    RecordingAlertPresenter alerts;
    SupportWebsiteEngine* engine = SupportWebsiteEngine::installed();
    QVERIFY(engine);
    QCOMPARE(engine->httpUserAgent(), SupportWebsiteEngine::fallbackUserAgent());
    QVERIFY2(alerts.alerts.isEmpty(), qPrintable(alerts.titles().join(QLatin1Char('\n'))));
    QVERIFY(!WebModules::loaded());
  }


  void hotKeysReadTheirSettingsFromTheStore() {
    AppSettings& settings = AppSettings::shared();
    const HotkeySettings& read = HotkeyManager::shared().settings();
    for (bool value : {false, true}) {
      settings.setShowInformationNotes(value);
      QCOMPARE(read.showInformationNotes(), value);
      settings.setShowSettingsWindowsManagerOnSettingsSections(value);
      QCOMPARE(read.showSettingsWindowsManagerOnSettingsSections(), value);
    }
    settings.setRecordingEngine(QStringLiteral("appcore"));
    settings.setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    QVERIFY(read.isAppCoreAudioOnlyCapture());
    settings.setAppCoreCaptureShape(QStringLiteral("screen"));
    QVERIFY(!read.isAppCoreAudioOnlyCapture());
  }

  void theColourMappingReadsTheSharedSettings() {
    AppSettings& settings = AppSettings::shared();
    settings.setRedGreenColorblindModeEnabled(true);
    QVERIFY(currentColorVisionSettings().redGreenColorblindModeEnabled);
    settings.setRedGreenColorblindModeEnabled(false);
    QVERIFY(!currentColorVisionSettings().redGreenColorblindModeEnabled);
  }

  // The camera movies of a user who never chose are H.264, whatever the hardware.
  void theCodecDefaultIsH264() {
    QCOMPARE(AppSettings::shared().cameraCoreCodec(), QStringLiteral("h264"));
  }

  // "Show in Dock" decides whether our windows show in the taskbar.
  void theTaskbarPresenceFollowsShowInDock() {
    AppSettings& settings = AppSettings::shared();
    settings.setHideFromDock(true);
    QTRY_VERIFY(!X11TaskbarPresence::shared().isShownInTaskbar());
    settings.setHideFromDock(false);
    QTRY_VERIFY(X11TaskbarPresence::shared().isShownInTaskbar());
    m_hooks.applyDockVisibility();
    settings.setHideFromDock(true);
    QTRY_VERIFY(!X11TaskbarPresence::shared().isShownInTaskbar());
  }

  void diagnosticsNameThisBuild() {
    BuildIdentity::install();
    UserDefaultsCaptureRunSettings settings(UserDefaults::standard());
    const QString text = CaptureRunJournal::environmentSnapshot(settings, QDateTime::currentDateTimeUtc());
    QVERIFY2(text.contains(QStringLiteral("appVersion: ") + BuildIdentity::version()), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("appBuild: ") + BuildIdentity::buildId()), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("appVersion: unknown")));
    QVERIFY(!text.contains(QStringLiteral("appBuild: unknown")));
    QVERIFY(!BuildIdentity::version().isEmpty());
    QVERIFY(!BuildIdentity::buildId().isEmpty());
  }

  // Once the web-capture folder is ready the library is installed: what a capture browser saves
  // shows in the recent captures beside the capture history.
  void webCapturesReachTheRecentCaptures() {
    QVERIFY(m_hooks.prepareWebCaptureOutputAccess);
    m_hooks.prepareWebCaptureOutputAccess();
    WebCaptureHistoryStore* library = WebCaptureHistoryStore::installed();
    QVERIFY(library);
    const QString saved = WebCaptureOutputFolder::shared().resolveDirectoryURL() + QStringLiteral("/Page.png");
    QFile file(saved);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    library->addEntry(saved);
    QCOMPARE(library->entries().size(), 1);
    const QList<CaptureHistoryItem> items = CaptureHistoryItem::combinedHistory(LogManager::shared(), library, true);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().id(),
             QStringLiteral("web:") + library->entries().first().id.toString(QUuid::WithoutBraces).toUpper());
  }

  // The recording manager's door reaches the capture facade and its engines: an AppCore start
  // records through the AppCore engine, and its stop lets the lock go.
  // Screen and AppCore recordings lay the headless camera over their frames, find our own
  // windows and close the window picker through the capture targets.
  void recordingsReachTheirCameraAndTargetWindows() {
    QVERIFY(PipCameraFeed::installed() == &CameraHeadlessCaptureService::shared());
    QVERIFY(RecordingTargetWindows::installed() == &RecordingTargetWindowsService::shared());
  }

  void screenRecordingsReachTheCaptureFacade() {
    qputenv("XDG_RUNTIME_DIR", m_home->path().toUtf8());
    QVERIFY(m_hooks.prepareRecordingOutputAccess);
    m_hooks.prepareRecordingOutputAccess();
    ScreenRecordingEngineService* door = ScreenRecordingEngineService::installed();
    QVERIFY(door);
    QVERIFY(RecordingIntegrationBridge::installed());

    AppSettings& settings = AppSettings::shared();
    settings.setRecordingEngine(QStringLiteral("appcore"));
    settings.setRecordingTarget(QStringLiteral("main"));
    std::optional<EngineFailure> failure;
    int answers = 0;
    door->startRecording(QStringLiteral("high"), true, [&](const std::optional<EngineFailure>& f) {
      ++answers;
      failure = f;
    });
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 15000);
    MobilityCoreCaptureEngine& facade = RecordingIntegrationBridge::installed()->engine();
    // On a small free disk the engine's own preflight refusal is the answer that proves the door
    // reached it; so is its start failing for want of a display server (this test has none).
    const bool diskTooSmall =
        failure && (failure->description().startsWith(QStringLiteral("Not enough disk space (need ")) ||
                    failure->description().contains(QStringLiteral("no connection to the X server")));
    QVERIFY2(!failure || diskTooSmall, qPrintable(failure ? failure->description() : QString()));
    if (!diskTooSmall) {
      QCOMPARE(facade.currentKind(),
               std::optional<MobilityCoreCaptureEngine::Kind>(MobilityCoreCaptureEngine::Kind::appCore));
      bool stopped = false;
      door->stopRecording([&](const EngineResult<QList<QUrl>>&) { stopped = true; });
      QTRY_VERIFY_WITH_TIMEOUT(stopped, 60000);
    }
    QTRY_VERIFY(!facade.holdsLock());
    QCOMPARE(facade.state(), MobilityCoreState::idle);

    // An AppCore start gets its audio plan first: per-application audio without a device stops
    // there, with the builder's message, before the facade is asked.
    settings.setAppCoreAudioCaptureMode(QStringLiteral("perAppAudio"));
    settings.setAppCorePerAppAudioInputDeviceUID(QStringLiteral("  "));
    failure.reset();
    door->startRecording(QStringLiteral("high"), true, [&](const std::optional<EngineFailure>& f) {
      ++answers;
      failure = f;
    });
    QTRY_COMPARE(answers, 2);
    QVERIFY(failure);
    QVERIFY2(failure->description().startsWith(QStringLiteral("Choose an audio input device")),
             qPrintable(failure->description()));
    QVERIFY(!facade.holdsLock());
    settings.setAppCoreAudioCaptureMode(QStringLiteral("fullSystemAudio"));

    // The engine state the integration announces reaches the recording manager.
    NotificationCenter::defaultCenter().post(QStringLiteral("MobilityCoreStateChanged"),
                                             QVariant::fromValue(MobilityCoreState::paused));
    QCOMPARE(RecordingManager::shared().mobilityCoreState(), MobilityCoreState::paused);
    NotificationCenter::defaultCenter().post(QStringLiteral("MobilityCoreStateChanged"),
                                             QVariant::fromValue(MobilityCoreState::idle));

    // The workload detector re-evaluates on the recording manager's changes from start-up on.
    const QDateTime checked = WorkloadDetector::shared().lastWorkloadCheck();
    QTest::qWait(5);
    RecordingManager::shared().setRecording(true);
    QVERIFY(WorkloadDetector::shared().lastWorkloadCheck() > checked);
    RecordingManager::shared().setRecording(false);
  }

  // Once the recording engines are installed, a recording of the focus target asks the display
  // picker, for a recording.
  // Runs after the recording engines were installed (the test above).
  void theCameraCardsAreRegisteredForTheirCardWindows() {
    AppSettings& settings = AppSettings::shared();
    settings.setRecordingEngine(QStringLiteral("sc"));
    settings.setRecordingTarget(QStringLiteral("main"));
    std::unique_ptr<QWidget> capture(SettingsSliceCardContent::buildCardView(SettingsPopoutCardID::cameraCapture));
    QVERIFY(capture);
    auto* card = capture->findChild<CameraCaptureCard*>();
    QVERIFY(card);
    QCOMPARE(card->engine(), CameraCaptureCard::Engine::screen);
    QVERIFY(card->findChild<SettingsParkedCameraCaptureHeaderControls*>());
    settings.setRecordingEngine(QStringLiteral("appcore"));
    capture.reset(SettingsSliceCardContent::buildCardView(SettingsPopoutCardID::cameraCapture));
    QVERIFY(capture->findChild<CameraCaptureCard*>());
    QCOMPARE(capture->findChild<CameraCaptureCard*>()->engine(), CameraCaptureCard::Engine::appCore);
    std::unique_ptr<QWidget> selection(CameraSettingsCards::make(CameraSettingsCardKind::cameraCoreCapture, settings));
    QVERIFY(selection && selection->findChild<CameraCoreCaptureCard*>() && selection->findChild<CameraCoreModeCard*>());
    settings.setRecordingEngine(QStringLiteral("sc"));
  }

  void focusDisplayRecordingsAskTheDisplayPicker() {
    QVERIFY(m_hooks.prepareRecordingOutputAccess);
    m_hooks.prepareRecordingOutputAccess();
    const auto& present = RecordingManager::shared().environment().presentDisplayRecordingPicker;
    QVERIFY(present);
    int answers = 0;
    present([&](std::optional<RecordingManagerEnvironment::DisplayPick> pick) {
      ++answers;
      QVERIFY(!pick);
    });
    DisplayRecordingPickerController& picker = DisplayRecordingPickerController::shared();
    QVERIFY(picker.isPresenting());
    QVERIFY(picker.intent() == DisplayRecordingPickerIntent::recordStart);
    picker.cancelSelection();
    QCOMPARE(answers, 1);
  }

  // The features guide opens as its window, and its "Change setting…" buttons reach the guide
  // of the Settings Window & Menu at the control.
  void theFeatureGuideAndItsDoorsAreWired() {
    GuideWindowController* guide = GuideWindowController::show(GuideWindowID::quilloraFeatures);
    QVERIFY(guide);
    QVERIFY(qobject_cast<QuilloraFeaturesGuideView*>(guide->chrome()->content()));
    QVERIFY(FeatureGuideActions::installed());
    QuilloraFeatureActions::perform(QuilloraFeatureSettingsChange::settingsWindowAndMenu(QStringLiteral("booleanControls")));
    GuideWindowController* style = GuideWindowController::openControllers().value(GuideWindowID::settingsWindowStyle);
    QVERIFY(style);
    QCOMPARE(style->session().featureGuideFocus(), (FeatureGuideFocus{QStringLiteral("booleanControls"), std::nullopt}));
    style->close();
    guide->close();
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(StartupWiringTest)
#include "test_startup_wiring.moc"
