#include "platform/testing/test_registry.h"

#include "recording/camera_control/tests/fake_camera_core_recorder.h"
#include "platform/testing/log_capture.h"
#include "recording/manager/tests/fixtures/recording_manager_rig.h"

#include <QTest>

namespace {

// The rig with a camera window behind the manager's window factory.
struct CameraCoreRig : RecordingManagerRig {
  std::shared_ptr<FakeCameraCoreRecorder> recorder = std::make_shared<FakeCameraCoreRecorder>();
  std::shared_ptr<FakeCameraCoreWindow> window;
  QStringList cameraDiagnostics;
  QStringList sounds;

  CameraCoreRig() {
    settings->setRecordingEngine(QStringLiteral("cameracore"));
    env.makeCameraCoreWindowController = [this] {
      window = std::make_shared<FakeCameraCoreWindow>(recorder, &scheduler);
      return window;
    };
    env.playCameraCoreSound = [this](bool start) { sounds << (start ? "start" : "stop"); };
    env.beginCameraCoreDiagnosticsSession = [this](const QString& d) { cameraDiagnostics << "begin " + d; };
    env.appendCameraCoreDiagnostics = [this](bool error, const QString& tag, const QString& message, const QString&) {
      cameraDiagnostics << QString(error ? "error " : "info ") + tag + ": " + message;
    };
    env.endCameraCoreDiagnosticsSession = [this](const QString& d) { cameraDiagnostics << "end " + d; };
    reinstall();
  }

  // Opens the window and starts a recording that the recorder confirms.
  void startRecording() {
    manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    scheduler.runPending();
    manager->beginCameraCoreCaptureSession(window->controller);
    recorder->starts.takeFirst()(CameraCoreRecordingResult::success(file("CameraCore.mov", 10)));
    scheduler.runPending();
  }
};

}  // namespace

class RecordingManagerCameraCoreTest : public QObject {
  Q_OBJECT
 private slots:
  void toolkitAutoStartTakesTheFirstIdleAttemptOrGivesUpAfterEight() {
    LogCapture log;
    CameraCoreRig rig;
    rig.settings->setCameraCoreAutoStartFromFloatingToolkit(true);
    rig.manager->openCameraCoreWindow(RecordingManager::RecordingSource::floatingToolkit);
    rig.scheduler.advance(150);
    QVERIFY(log.contains("✅ CameraCore auto-start: triggering capture (attempt 1)"));
    QVERIFY(rig.manager->isRecording());
    QCOMPARE(rig.recorder->calls.count("start CameraCore"), 1);

    // A camera that never becomes idle: eight attempts, then the give-up line, nothing started.
    CameraCoreRig stuck;
    stuck.settings->setCameraCoreAutoStartFromFloatingToolkit(true);
    stuck.manager->presentCameraCoreWindow();
    stuck.window->controller.setInterrupted("camera busy");
    stuck.manager->openCameraCoreWindow(RecordingManager::RecordingSource::floatingToolkit);
    stuck.scheduler.advance(5000);
    QCOMPARE(stuck.manager->cameraCoreAutoStartAttempt(), 8);
    QVERIFY(log.contains("⚠️ CameraCore auto-start: max attempts reached, giving up"));
    QVERIFY(!stuck.manager->isCameraCoreAutoStartPending());
    QVERIFY(!stuck.recorder->calls.contains("start CameraCore"));
  }

  // The camera window belongs to the camera engine: the engine stays while the window is on screen,
  // also before the window has announced itself, and a window asked for under it does not open
  // once another engine was chosen before it came (it would film beside that engine's recording).
  void theCameraWindowAndTheEngineGoTogether() {
    CameraCoreRig rig;
    rig.manager->openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(rig.window && rig.window->visible);
    QVERIFY(!rig.manager->canChangeEngine());
    rig.window->orderOut();
    QVERIFY(rig.manager->canChangeEngine());

    rig.manager->openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    rig.settings->setRecordingEngine(QStringLiteral("sc"));
    rig.scheduler.runPending();
    QVERIFY(!rig.window->visible);
    QCOMPARE(rig.window->presented, 1);
  }

  // Multi's Camera 2 window: opened beside a shown camera window only, kept closed once the user
  // closed it until Camera 2 or Multi is chosen again, closed by Single and with the camera window.
  void theCamera2WindowFollowsMultiBesideAShownCameraWindow() {
    CameraCoreRig rig;
    std::vector<std::shared_ptr<FakeCameraCoreWindow>> made;
    rig.env.makeCameraCoreSecondaryWindowController = [&](CameraCoreWindowHandle&) {
      made.push_back(std::make_shared<FakeCameraCoreWindow>(rig.recorder, &rig.scheduler));
      return made.back();
    };
    rig.reinstall();
    rig.settings->setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    rig.settings->setCameraCoreSecondaryCameraID(QStringLiteral("synthetic:B"));
    rig.settings->setCameraCoreCaptureMode(CameraCoreCaptureMode::multi);
    rig.manager->refreshCameraCoreWindowState(true);
    QVERIFY(made.empty());  // no camera window: no Camera 2 window either

    rig.manager->presentCameraCoreWindow();
    QCOMPARE(made.size(), size_t(1));
    QVERIFY(made.back()->visible);
    QCOMPARE(rig.manager->cameraCoreSecondaryWindowController(), made.back().get());

    rig.manager->cameraCoreSecondaryWindowClosedByUser(made.back().get());
    QVERIFY(!rig.manager->cameraCoreSecondaryWindowController());
    rig.manager->refreshCameraCoreWindowState(false);
    QCOMPARE(made.size(), size_t(1));
    rig.manager->refreshCameraCoreWindowState(true);  // Multi or Camera 2 chosen again
    QCOMPARE(made.size(), size_t(2));

    rig.settings->setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
    rig.manager->refreshCameraCoreWindowState(false);
    QVERIFY(!rig.manager->cameraCoreSecondaryWindowController());
    QVERIFY(!made.back()->visible);
    rig.settings->setCameraCoreCaptureMode(CameraCoreCaptureMode::multi);
    rig.manager->refreshCameraCoreWindowState(true);
    QCOMPARE(made.size(), size_t(3));
    rig.window->orderOut();
    rig.manager->refreshCameraCoreWindowState(true);
    QVERIFY(!rig.manager->cameraCoreSecondaryWindowController());
    QVERIFY(!made.back()->visible);
  }

  void aStuckFinalizeFailsTheStopAfterFifteenSeconds() {
    CameraCoreRig rig;
    rig.startRecording();
    QVERIFY(rig.manager->isRecording());
    QCOMPARE(rig.manager->cameraCoreState(), RecordingManager::CameraCoreState::recording);
    rig.manager->stopRecording();  // the menu's stop: no callback, so the alert
    QCOMPARE(rig.manager->cameraCoreState(), RecordingManager::CameraCoreState::finalizing);
    rig.scheduler.advance(15000);
    QVERIFY(!rig.manager->isRecording());
    QCOMPARE(rig.run.last(), QStringLiteral("end: Stop failed"));
    QVERIFY(rig.run.contains("failed: Stop failed: Recording finalize timed out."));
    QCOMPARE(rig.alerts.titles(), QStringList{"CameraCore Error"});
    QCOMPARE(rig.cameraDiagnostics.last(), QStringLiteral("end stop failed"));
    QCOMPARE(rig.sounds, (QStringList{"start", "stop"}));
  }

  // Start pressed while the last camera recording is still being saved: it waits for the save,
  // says so, and then records; with the window closed meanwhile it is dropped.
  void aStartDuringAStopWaitsForIt_data() {
    QTest::addColumn<bool>("windowClosed");
    QTest::newRow("window open") << false;
    QTest::newRow("window closed meanwhile") << true;
  }
  void aStartDuringAStopWaitsForIt() {
    QFETCH(bool, windowClosed);
    CameraCoreRig rig;
    rig.startRecording();
    QStringList errors;
    const auto onError = [&](const QString& e) { errors << e; };
    rig.manager->stopCameraCoreRecording(onError);
    rig.scheduler.runPending();
    rig.manager->beginCameraCoreCaptureSession(rig.window->controller, onError);
    rig.scheduler.runPending();
    QVERIFY(errors.isEmpty());
    QCOMPARE(rig.recorder->calls.count("start CameraCore"), 1);
    QVERIFY(rig.manager->isStartPending());
    QCOMPARE(rig.notifications, QStringList{"Saving the last recording… | The new recording starts as soon as it is saved."});
    if (windowClosed) rig.window->orderOut();
    rig.recorder->stops.takeFirst()(CameraCoreRecordingResult::success(rig.file("CameraCore1.mov", 4096)));
    rig.scheduler.runPending();
    QVERIFY(errors.isEmpty());
    QVERIFY(!rig.manager->isStartPending());
    QCOMPARE(rig.recorder->calls.count("start CameraCore"), windowClosed ? 1 : 2);
    QCOMPARE(rig.manager->isRecording(), !windowClosed);
  }

  // A second stop while the first is still saving (the quit stops a camera recording by both of
  // its doors; Stop pressed twice): the engine's recorder keeps "recording" until it reports the
  // save, and a second request would come back "No active recording to stop." and end the run
  // as failed while the movie is still being written. The recorder is asked once.
  void aSecondStopWhileSavingWaitsForTheFirst() {
    RecordingManagerRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("cameracore"));
    auto recorder = std::make_shared<ReportingCameraCoreRecorder>();
    std::shared_ptr<ControllerOnlyCameraCoreWindow> window;
    rig.env.makeCameraCoreWindowController = [&] {
      window = std::make_shared<ControllerOnlyCameraCoreWindow>(recorder);
      return window;
    };
    rig.reinstall();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    QVERIFY(window);
    QStringList errors;
    const auto onError = [&](const QString& e) { errors << e; };
    using Case = CameraCoreRecorderCallbacks::StateCase;
    const QUrl movie = rig.file(QStringLiteral("CameraCore.mov"), 4096);
    rig.manager->beginCameraCoreCaptureSession(window->controller, onError);
    recorder->callbacks.stateChanged(Case::recording, movie, {});
    recorder->starts.takeFirst()(CameraCoreRecordingResult::success(movie));
    rig.scheduler.runPending();
    QCoreApplication::processEvents();
    QCOMPARE(window->controller.state().kind, CameraCoreController::StateCase::recording);

    rig.manager->stopCameraCoreRecording(onError);
    rig.manager->stopCameraCoreRecording(onError);
    QCOMPARE(recorder->stops.size(), 1);
    recorder->callbacks.stateChanged(Case::finalizing, {}, {});
    recorder->stops.takeFirst()(CameraCoreRecordingResult::success(movie));
    recorder->callbacks.stateChanged(Case::idle, {}, {});
    rig.scheduler.runPending();
    QCoreApplication::processEvents();
    QVERIFY(errors.isEmpty());
    QVERIFY(!rig.manager->isRecording());
    QCOMPARE(rig.run.last(), QStringLiteral("end: Recording saved"));
  }

  void aTooSmallFileIsVerifyFailedNotSuccess() {
    LogCapture log;
    CameraCoreRig rig;
    rig.startRecording();
    QStringList errors;
    rig.manager->stopCameraCoreRecording([&](const QString& e) { errors << e; });
    rig.recorder->stops.takeFirst()(CameraCoreRecordingResult::success(rig.file("CameraCore.mov", 2047)));
    rig.scheduler.runPending();
    QCOMPARE(rig.run.last(), QStringLiteral("end: Verify failed"));
    QVERIFY(!rig.cameraDiagnostics.contains("end success"));
    QCOMPARE(rig.cameraDiagnostics.last(), QStringLiteral("end verify failed"));
    QVERIFY(!log.contains("Recording stopped successfully"));
    QVERIFY(rig.reveals.isEmpty());
    QVERIFY(errors.isEmpty());

    // A usable file is revealed, the run saved, and nothing enters the history.
    rig.startRecording();
    rig.manager->stopCameraCoreRecording();
    rig.recorder->stops.takeFirst()(CameraCoreRecordingResult::success(rig.file("CameraCore2.mov", 4096)));
    rig.scheduler.runPending();
    QCOMPARE(rig.run.last(), QStringLiteral("end: Recording saved"));
    QCOMPARE(rig.cameraDiagnostics.last(), QStringLiteral("end success"));
    QCOMPARE(rig.reveals.size(), 1);
    QVERIFY(rig.history.isEmpty());
    QVERIFY(rig.notifications.isEmpty());
  }

  // The file cannot be written any more (a full disk): the manager stops the recording once and
  // says why. The part kept is no "saved" recording and no error alert; the recorder has listed
  // it. A stop of the user's whose file came back short says the same.
  void aFailedFileStopsTheRecordingAndSaysWhy_data() {
    QTest::addColumn<bool>("interrupted");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("notice");
    const QString partKept =
        "Recording Failed | Recording stopped: the disk is full. What was recorded until then was saved to Videos.";
    QTest::newRow("interrupted, part kept") << true << true << partKept;
    QTest::newRow("interrupted, nothing kept")
        << true << false << "Recording Failed | Recording stopped: the disk is full. Nothing could be saved.";
    QTest::newRow("the user's stop comes back short") << false << true << partKept;
  }
  void aFailedFileStopsTheRecordingAndSaysWhy() {
    QFETCH(bool, interrupted);
    QFETCH(bool, kept);
    QFETCH(QString, notice);
    CameraCoreRig rig;
    rig.startRecording();
    // What the camera window's alert shows: the notice's own words, once what was kept is known.
    QStringList windowAlerts;
    QObject::connect(&rig.window->controller, &CameraCoreController::recordingFailed,
                     [&](const QString& description) { windowAlerts << description; });
    if (interrupted) {
      emit rig.window->controller.recordingInterrupted(QStringLiteral("the disk is full"));
      emit rig.window->controller.recordingInterrupted(QStringLiteral("the disk is full"));
      rig.scheduler.runPending();
      QCOMPARE(rig.recorder->calls.count("stop"), 1);
    } else {
      rig.manager->stopCameraCoreRecording();
    }
    const QUrl movie = rig.file("CameraCore.mov", 4096);
    rig.recorder->stops.takeFirst()(kept ? CameraCoreRecordingResult::cutShort(movie, QStringLiteral("the disk is full"))
                                         : CameraCoreRecordingResult::failure(QStringLiteral("No space left on device")));
    rig.scheduler.runPending();
    QVERIFY(!rig.manager->isRecording());
    QCOMPARE(rig.notifications, QStringList{notice});
    QCOMPARE(windowAlerts, interrupted ? QStringList{notice.section(QStringLiteral(" | "), 1)} : QStringList());
    QVERIFY(rig.alerts.titles().isEmpty());
    QCOMPARE(rig.run.last(), QStringLiteral("end: Recording stopped: the disk is full"));
    QCOMPARE(rig.reveals.size(), kept ? 1 : 0);
    QVERIFY(rig.history.isEmpty());
    QCOMPARE(rig.cameraDiagnostics.last(), QStringLiteral("end interrupted"));

    // Once idle, a late interruption changes nothing.
    emit rig.window->controller.recordingInterrupted(QStringLiteral("the disk is full"));
    rig.scheduler.runPending();
    QVERIFY(rig.recorder->stops.isEmpty());
    QCOMPARE(rig.notifications.size(), 1);
  }

  void startRefusalsAndPauseGates() {
    CameraCoreRig rig;
    rig.startRecording();
    QStringList errors;
    // Not idle: "Camera not ready", the run of the running recording closes as a failed start
    // is recorded in it.
    rig.manager->beginCameraCoreCaptureSession(rig.window->controller, [&](const QString& e) { errors << e; });
    QCOMPARE(errors, QStringList{"Camera not ready"});
    rig.manager->resumeCameraCoreRecording();  // not paused: ignored
    rig.manager->pauseCameraCoreRecording();
    rig.manager->pauseCameraCoreRecording();  // the engine is asked again
    QCOMPARE(rig.recorder->calls.count("pause"), 2);
    QCOMPARE(rig.recorder->calls.count("resume"), 0);
    QCOMPARE(rig.manager->cameraCoreState(), RecordingManager::CameraCoreState::paused);
    rig.manager->resumeCameraCoreRecording();
    QCOMPARE(rig.recorder->calls.count("resume"), 1);

    // A failed engine start turns the flag back and reports to the callback.
    CameraCoreRig failing;
    failing.manager->presentCameraCoreWindow();
    failing.manager->beginCameraCoreCaptureSession(failing.window->controller, [&](const QString& e) { errors << e; });
    QVERIFY(failing.manager->isRecording());
    failing.recorder->starts.takeFirst()(CameraCoreRecordingResult::failure("No camera"));
    failing.scheduler.runPending();
    QVERIFY(!failing.manager->isRecording());
    QCOMPARE(errors.last(), QStringLiteral("No camera"));
    QCOMPARE(failing.run.last(), QStringLiteral("end: Start failed"));
    QCOMPARE(failing.cameraDiagnostics.last(), QStringLiteral("end start failed"));
  }

  // The camera window's Start during a quit never reaches the camera.
  void aStartDuringAQuitIsRefused() {
    CameraCoreRig rig;
    rig.manager->presentCameraCoreWindow();
    rig.manager->refuseStartsForQuit(QStringLiteral("Quillora is quitting."));
    rig.manager->beginCameraCoreCaptureSession(rig.window->controller);
    QVERIFY(rig.recorder->starts.isEmpty());
    QVERIFY(!rig.manager->isRecording());
    QVERIFY(rig.notifications.contains(QStringLiteral("New Recording Not Started | Quillora is quitting.")));
  }
};

QUILLORA_TEST_MAIN(RecordingManagerCameraCoreTest)
#include "test_recording_manager_camera_core.moc"
