#include "platform/testing/test_registry.h"

#include "platform/foundation/capture_file_checks.h"
#include "platform/testing/log_capture.h"
#include "recording/manager/tests/fixtures/recording_manager_rig.h"
#include "platform/testing/recording_alert_presenter.h"
#include "settings/store/recording_activity.h"
#include "settings/store/recording_camera_hold.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

class TestRecordingManager : public QObject {
  Q_OBJECT
 private slots:
  void screenEngineStartIsAnnouncedOnceOnTheEnginesConfirmation() {
    RecordingManagerRig rig;
    QList<bool> posted;
    rig.center.addObserver(QStringLiteral("RecordingStateChanged"),
                           [&](const Notification& n) { posted << n.object.toBool(); });
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    QVERIFY(rig.manager->isRecording());
    QVERIFY(rig.notifications.isEmpty());
    rig.scheduler.runPending();
    QCOMPARE(rig.engine.starts.size(), 1);
    rig.answerStart();
    QVERIFY(rig.manager->isRecording());
    QCOMPARE(rig.notifications, QStringList{"Screen Recording Started | Recording in progress..."});
    QCOMPARE(posted, (QList<bool>{true, true}));
    // One run, opened at the dispatch without a note.
    QCOMPARE(rig.run, (QStringList{"begin recording: Run started", "configuration: engine=sc target=main quality=Medium"}));
    QCOMPARE(rig.hooks, QStringList{"showControlBar"});
  }

  void secondStartIsRefusedWhileRecordingOrAwaitingTheEngine() {
    RecordingManagerRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    QVERIFY(!rig.manager->isRecording());  // AppCore waits for the engine
    QVERIFY(rig.manager->isStartAwaitingEngine());
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QCOMPARE(rig.engine.starts.size(), 1);
    QCOMPARE(rig.alerts.titles(), QStringList{"Recording Already in Progress"});
    rig.answerStart();
    QVERIFY(rig.manager->isRecording());
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    QCOMPARE(rig.alerts.titles(), (QStringList{"Recording Already in Progress", "Recording Already in Progress"}));
    QCOMPARE(rig.engine.starts.size(), 0);
  }

  void engineFailureShowsOnlyRecordingFailedAndClosesTheRun() {
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    rig.answerStart(EngineFailure(PlatformError{QStringLiteral("Test"), 1, QStringLiteral("No display to record")}));
    QVERIFY(!rig.manager->isRecording());
    QCOMPARE(rig.notifications, QStringList{"Recording Failed | No display to record"});
    QCOMPARE(rig.run.last(), QStringLiteral("end: Start failed"));
    QVERIFY(rig.run.contains("failed: MobilityCore failed to start: No display to record"));
    QCOMPARE(rig.run.count("end: Start failed"), 1);
    QCOMPARE(rig.diagnostics, QStringList{"mobilitycore recordingManager.start: No display to record"});
    QVERIFY(log.contains("❌ MobilityCore recording failed to start: No display to record"));
  }

  void appCoreFailureOpensItsOwnRunToCloseIt() {
    RecordingManagerRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    rig.answerStart(EngineFailure(PlatformError{QStringLiteral("AppCorePerAppAudio"), -2, QStringLiteral("No input")}));
    QCOMPARE(rig.run.first(), QStringLiteral("begin recording: Recording failed to start"));
    QCOMPARE(rig.run.last(), QStringLiteral("end: Start failed"));
    QCOMPARE(rig.notifications, QStringList{"Recording Failed | No input"});
    QVERIFY(!rig.manager->isCaptureRunOpen());
  }

  void pickersHandTheirChoiceToTheStartOrCancel() {
    LogCapture log;
    RecordingManagerRig rig;
    rig.settings->setRecordingTarget(QStringLiteral("window"));
    std::function<void(std::optional<quint32>)> pending;
    QList<bool> appCoreFlags;
    rig.env.presentWindowRecordingPicker = [&](bool appCore, std::function<void(std::optional<quint32>)> done) {
      appCoreFlags << appCore;
      pending = std::move(done);
    };
    rig.reinstall();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    QVERIFY(pending);
    std::exchange(pending, nullptr)(std::nullopt);
    QVERIFY(log.contains("🎬 Window selection cancelled"));
    QVERIFY(!rig.manager->isRecording());
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    std::exchange(pending, nullptr)(77u);
    QCOMPARE(rig.integration->picks, QStringList{"window:77"});
    QVERIFY(rig.manager->isRecording());
    QCOMPARE(appCoreFlags, (QList<bool>{false, false}));
    QVERIFY(rig.hooks.contains("showControlBarForWindowRecording"));
  }

  void focusTargetWithSeveralDisplaysRecordsThePickedDisplay() {
    RecordingManagerRig rig;
    rig.settings->setDisplayMode(QStringLiteral("multi"));
    rig.settings->setRecordingTarget(QStringLiteral("current"));
    rig.env.presentDisplayRecordingPicker = [](auto done) {
      done(RecordingManagerEnvironment::DisplayPick{5, QStringLiteral("Left")});
    };
    rig.reinstall();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    QCOMPARE(rig.integration->picks, QStringList{"display:5"});
    QVERIFY(rig.manager->isRecording());
  }

  // An engine or target chosen while a start's picker is open: the pick answers a start the
  // settings no longer describe (another engine's camera, bubble and controls), so nothing is
  // recorded, nothing is left showing, and the user is told.
  void aPickAnsweredAfterTheEngineOrTargetChangedStartsNothing_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("newTarget");
    QTest::newRow("display picker, camera engine chosen") << "current" << "cameracore" << QString();
    QTest::newRow("display picker, AppCore chosen") << "current" << "appcore" << QString();
    QTest::newRow("window picker, camera engine chosen") << "window" << "cameracore" << QString();
    QTest::newRow("display picker, main display chosen") << "current" << QString() << "main";
  }
  void aPickAnsweredAfterTheEngineOrTargetChangedStartsNothing() {
    QFETCH(QString, target);
    QFETCH(QString, engine);
    QFETCH(QString, newTarget);
    RecordingManagerRig rig;
    rig.settings->setDisplayMode(QStringLiteral("multi"));
    rig.settings->setRecordingTarget(target);
    std::function<void()> answer;
    rig.env.presentDisplayRecordingPicker = [&](auto done) {
      answer = [done] { done(RecordingManagerEnvironment::DisplayPick{5, QStringLiteral("Left")}); };
    };
    rig.env.presentWindowRecordingPicker = [&](bool, auto done) { answer = [done] { done(77u); }; };
    rig.reinstall();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    QVERIFY(answer);
    if (!engine.isEmpty()) rig.settings->setRecordingEngine(engine);
    if (!newTarget.isEmpty()) rig.settings->setRecordingTarget(newTarget);
    rig.hooks.clear();
    answer();
    rig.scheduler.runPending();
    QVERIFY(!rig.manager->isRecording());
    QVERIFY(rig.engine.starts.isEmpty());
    QVERIFY(rig.integration->picks.isEmpty());
    QVERIFY2(!rig.hooks.contains("showControlBarForWindowRecording") && !rig.hooks.contains("showControlBar") &&
                 !rig.hooks.contains("openCameraCoreWindow"),
             qPrintable(rig.hooks.join(QStringLiteral(", "))));
    QCOMPARE(rig.notifications.size(), 1);
    QVERIFY2(rig.notifications.first().startsWith(QStringLiteral("New Recording Not Started | ")),
             qPrintable(rig.notifications.first()));
  }

  void regionTargetsWithoutTheSelectorAnswerCancelled() {
    LogCapture log;
    RecordingManagerRig rig;
    rig.settings->setRecordingTarget(QStringLiteral("region"));
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    QVERIFY(log.contains("🎬 Region selection cancelled"));
    QVERIFY(!rig.manager->isRecording());
    QVERIFY(rig.engine.starts.isEmpty());
  }

  void stopSavesEveryUsableFileAndTellsTheUser_data() {
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<double>("pictureSeconds");  // the engine's counts, summed over the files; < 0: none kept
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("reveals");
    const QString tooShort =
        QStringLiteral("Recording Too Short | The recording ended before it held more than a moment of picture, so it was not kept.");
    QTest::newRow("three displays") << QList<qint64>{4096, 4096, 4096} << -1.0 << "Recording Saved | Saved 3 recordings to Videos"
                                    << "end: Recording saved" << 3 << 1;
    QTest::newRow("one file") << QList<qint64>{4096} << -1.0 << "Recording Saved | Saved recording to Videos"
                              << "end: Recording saved" << 1 << 1;
    QTest::newRow("one too small") << QList<qint64>{4096, 2047} << -1.0
                                   << "Recording Not Saved | Recording was not saved (file missing)."
                                   << "end: Verify failed" << 1 << 0;
    QTest::newRow("no file") << QList<qint64>{} << -1.0 << "Recording Not Saved | Recording was not saved (file missing)."
                             << "end: Verify failed" << 0 << 0;
    // Stopped within its first picture: the movie is there but holds next to nothing.
    QTest::newRow("only one, too small") << QList<qint64>{1200} << -1.0 << tooShort << "end: Too short" << 0 << 0;
    // The recording key pressed twice quickly, the engine having answered in between: a movie of
    // a few pictures, which its counts tell.
    QTest::newRow("a moment of picture") << QList<qint64>{40960} << 0.26 << tooShort << "end: Too short" << 0 << 0;
    QTest::newRow("a moment on each of three displays")
        << QList<qint64>{40960, 40960, 40960} << 1.2 << tooShort << "end: Too short" << 0 << 0;
    QTest::newRow("just more than a moment") << QList<qint64>{40960} << 0.55 << "Recording Saved | Saved recording to Videos"
                                             << "end: Recording saved" << 1 << 1;
  }
  void stopSavesEveryUsableFileAndTellsTheUser() {
    QFETCH(QList<qint64>, sizes);
    QFETCH(double, pictureSeconds);
    QFETCH(QString, notice);
    QFETCH(QString, end);
    QFETCH(int, records);
    QFETCH(int, reveals);
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.notifications.clear();
    QList<QUrl> files;
    for (int i = 0; i < sizes.size(); ++i) files << rig.file(QStringLiteral("movie-%1.mov").arg(i), sizes[i]);
    if (pictureSeconds >= 0) {
      RecordingFrameCounts counts;
      counts.requestedFps = 60;
      counts.seconds = pictureSeconds;
      counts.written = qint64(pictureSeconds * 60);
      rig.integration->frames = counts;
    }
    rig.manager->stopRecording();
    QCOMPARE(rig.engine.stops.size(), 1);
    const QString described = RecordingManager::describeRecordedFiles(files);  // as the stop finds them
    rig.answerStop(files);
    QVERIFY(!rig.manager->isRecording());
    QCOMPARE(rig.notifications, QStringList{notice});
    QCOMPARE(rig.history.size(), records);
    QCOMPARE(rig.reveals.size(), reveals);
    QCOMPARE(rig.run.last(), end);
    QVERIFY(rig.run.contains(QStringLiteral("stopping: Stopping MobilityCore recording")));
    QVERIFY(rig.run.contains(QStringLiteral("verify: ") + described));
    QCOMPARE(rig.run.count(end), 1);  // the falling edge left the closing to the stop
    // Told as not kept, and so not left behind unlisted.
    if (end == QLatin1String("end: Too short"))
      for (const QUrl& f : files) QVERIFY2(!QFileInfo::exists(f.toLocalFile()), qPrintable(f.toLocalFile()));
    if (end == QLatin1String("end: Verify failed")) {
      QStringList paths;
      for (const QUrl& f : files) paths << f.toLocalFile();
      QCOMPARE(rig.diagnostics.last(), QStringLiteral("mobilitycore save.verify: ") + paths.join('\n'));
    }
    QVERIFY(rig.hooks.contains("hideControlBar"));
    QVERIFY(rig.hooks.contains("cancelRegionSelection"));
  }

  // The engine cannot go on (a full disk, the recorded window closed): the manager stops the
  // recording once and tells the user why; "Recording Saved" only ever means a whole file.
  void anInterruptionStopsTheRecordingAndSaysWhy_data() {
    QTest::addColumn<QString>("reason");  // empty: the user's own stop
    QTest::addColumn<bool>("keepsFile");
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("incompleteRecords");
    QTest::addColumn<qint64>("skipped");  // of 600 ticks
    QTest::newRow("full disk, part kept")
        << "the disk is full" << true << true
        << "Recording Failed | Recording stopped: the disk is full. What was recorded until then was saved to Videos."
        << 0 << 1 << qint64(0);
    QTest::newRow("full disk, nothing kept") << "the disk is full" << false << false
                                             << "Recording Failed | Recording stopped: the disk is full. Nothing could be saved."
                                             << 0 << 0 << qint64(200);
    QTest::newRow("window closed")
        << "the recorded window was closed" << true << false
        << "Recording Stopped | Recording stopped: the recorded window was closed. The recording was saved to Videos." << 1
        << 0 << qint64(0);
    QTest::newRow("window closed, a third of the frames dropped")
        << "the recorded window was closed" << true << false
        << "Recording Stopped | Recording stopped: the recorded window was closed. The recording was saved to Videos. 200 of "
           "600 frames were dropped: the machine could not keep up."
        << 1 << 0 << qint64(200);
    QTest::newRow("the user's stop comes out short")
        << QString() << true << true
        << "Recording Failed | Recording stopped: the disk is full. What was recorded until then was saved to Videos."
        << 0 << 1 << qint64(0);
  }
  void anInterruptionStopsTheRecordingAndSaysWhy() {
    QFETCH(QString, reason);
    QFETCH(bool, keepsFile);
    QFETCH(bool, cutShort);
    QFETCH(QString, notice);
    QFETCH(int, records);
    QFETCH(int, incompleteRecords);
    QFETCH(qint64, skipped);
    RecordingManagerRig rig;
    if (skipped > 0) rig.integration->frames = RecordingFrameCounts{600 - skipped, skipped, 60, 10.0};
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.notifications.clear();
    if (reason.isEmpty()) {
      rig.manager->stopRecording();
    } else {
      // Every writer of the recording may fail: the stop is asked for once.
      rig.center.post(QStringLiteral("MobilityCoreRecordingInterrupted"), {}, {{QStringLiteral("reason"), reason}});
      rig.center.post(QStringLiteral("MobilityCoreRecordingInterrupted"), {}, {{QStringLiteral("reason"), reason}});
      rig.scheduler.runPending();
    }
    QCOMPARE(rig.engine.stops.size(), 1);
    QVERIFY(rig.hooks.contains("hideControlBar"));
    const QUrl movie = rig.file(QStringLiteral("movie.mov"), 4096);
    if (cutShort) {
      rig.integration->cutShort = {movie};
      rig.integration->cutShortWhy = QStringLiteral("the disk is full");
    }
    rig.answerStop(keepsFile ? QList<QUrl>{movie} : QList<QUrl>{});
    QVERIFY(!rig.manager->isRecording());
    QCOMPARE(rig.notifications, QStringList{notice});
    QCOMPARE(rig.history.size(), records);
    QCOMPARE(rig.incompleteHistory.size(), incompleteRecords);
    QCOMPARE(rig.run.last(), QStringLiteral("end: Recording stopped: ") +
                                 (reason.isEmpty() ? QStringLiteral("the disk is full") : reason));
    // A later interruption, with nothing recording, changes nothing.
    rig.center.post(QStringLiteral("MobilityCoreRecordingInterrupted"), {}, {{QStringLiteral("reason"), reason}});
    rig.scheduler.runPending();
    QCOMPARE(rig.engine.stops.size(), 0);
    QCOMPARE(rig.notifications.size(), 1);
  }

  // The frames the files got go into the run: a line always, a warning below 80 % of the rate
  // asked for, and the counts for the journal.
  void theRunCountsTheFramesAndWarnsWhenFarTooFew_data() {
    QTest::addColumn<qint64>("written");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("notice");  // the saved notice's body: it tells of more than 5 % of the ticks dropped
    QTest::newRow("all frames") << qint64(600) << qint64(0) << false << "Saved recording to Videos";
    QTest::newRow("5 % dropped") << qint64(570) << qint64(30) << false << "Saved recording to Videos";
    QTest::newRow("6 % dropped") << qint64(564) << qint64(36) << false
                                 << "Saved recording to Videos. 36 of 600 frames were dropped: the machine could not keep up.";
    QTest::newRow("81 %") << qint64(486) << qint64(114) << false
                          << "Saved recording to Videos. 114 of 600 frames were dropped: the machine could not keep up.";
    QTest::newRow("53 %") << qint64(318) << qint64(282) << true
                          << "Saved recording to Videos. 282 of 600 frames were dropped: the machine could not keep up.";
  }
  void theRunCountsTheFramesAndWarnsWhenFarTooFew() {
    QFETCH(qint64, written);
    QFETCH(qint64, skipped);
    QFETCH(bool, warns);
    QFETCH(QString, notice);
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.manager->stopRecording();
    rig.integration->frames = RecordingFrameCounts{written, skipped, 60, 10.0};
    rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("movie.mov"), 4096)});
    QVERIFY(rig.run.contains(QStringLiteral("verify: Frames: %1 frames written, %2 skipped: %3 of 60 fps over 10.0 s")
                                 .arg(written)
                                 .arg(skipped)
                                 .arg(QString::number(written / 10.0, 'f', 1))));
    QCOMPARE(rig.notifications.last(), QStringLiteral("Recording Saved | ") + notice);
    QCOMPARE(rig.run.filter(QStringLiteral("could not keep up")).size(), warns ? 1 : 0);
    if (warns)
      QVERIFY(rig.run.contains(QStringLiteral(
          "verify: ⚠️ Only 31.8 of the 60 frames per second asked for were recorded (53 %): the machine could not keep up")));
    QCOMPARE(rig.journalFrames.size(), 1);
    QCOMPARE(rig.journalFrames.first().skipped, skipped);
  }

  // The start that waited for the save goes ahead a turn of the event loop after it, and until
  // then it still waits: an engine chosen in that turn is refused as in any other moment of a
  // pending start, and a Stop (the audio-only window closed as the save is told) or a quit in that
  // turn drops it, as it would a moment before, so it never reaches the engine; a second start in
  // that turn (the tray's Start) takes its place, and one recording starts.
  void inTheTurnTheWaitingStartLeaves_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("notice");  // none: the start goes ahead
    QTest::newRow("an engine chosen") << QStringLiteral("engine") << QString();
    QTest::newRow("a second start") << QStringLiteral("start") << QString();
    QTest::newRow("a stop") << QStringLiteral("stop") << QStringLiteral("New Recording Not Started | It was stopped before it began.");
    QTest::newRow("the quit") << QStringLiteral("quit") << QStringLiteral("New Recording Not Started | Quillora is quitting.");
  }
  void inTheTurnTheWaitingStartLeaves() {
    QFETCH(QString, what);
    QFETCH(QString, notice);
    LogCapture log;
    RecordingManagerRig rig;
    RecordingActivity::install(rig.manager.get());
    auto uninstall = qScopeGuard([] { RecordingActivity::install(nullptr); });
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.manager->stopRecording();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(rig.manager->hasStartWaitingForStop());
    rig.engine.stops.takeLast()(QList<QUrl>{rig.file(QStringLiteral("first.mov"), 4096)});
    // Runs as soon as the save is done, before anything that posted after it.
    std::optional<bool> pendingAfterTheSave;
    std::function<void()> act = [&] {
      if (rig.manager->isStopInProgress()) return rig.scheduler.async(act);
      pendingAfterTheSave = rig.manager->isStartPending();
      if (what == QLatin1String("engine")) rig.settings->setRecordingEngine(QStringLiteral("cameracore"));
      else if (what == QLatin1String("start")) rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
      else if (what == QLatin1String("quit")) rig.manager->refuseStartsForQuit(QStringLiteral("Quillora is quitting."));
      else rig.manager->stopRecording();
    };
    rig.scheduler.async(act);
    rig.scheduler.runPending();
    QVERIFY2(pendingAfterTheSave.has_value(), "the save never ended");
    QVERIFY(*pendingAfterTheSave);
    QVERIFY(log.contains("starting the one that waited"));
    QCOMPARE(rig.settings->recordingEngine(), QStringLiteral("sc"));
    QCOMPARE(rig.engine.starts.size(), notice.isEmpty() ? 1 : 0);
    if (notice.isEmpty()) {
      for (const QString& told : rig.notifications) QVERIFY2(!told.contains(QStringLiteral("Not Started")), qPrintable(told));
    } else {
      QVERIFY(!rig.manager->isStartPending());
      QCOMPARE(rig.notifications.last(), notice);
      QVERIFY(!log.contains("Not currently recording"));
    }
  }

  // Once the engine says it is stopping the recording is off, its file still being written: a Stop
  // pressed then (from a menu that still showed it) stops nothing twice and is told, not only logged.
  void aStopWhileTheFileIsSavedIsTold() {
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.manager->stopRecording();
    rig.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::stopping));
    rig.scheduler.runPending();
    QVERIFY(!rig.manager->isRecording());
    rig.notifications.clear();
    rig.manager->stopRecording();
    QCOMPARE(rig.engine.stops.size(), 1);
    QCOMPARE(rig.notifications,
             QStringList{"Recording Already Stopping | The recording was stopped already and is being saved."});
    rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("first.mov"), 4096)});
    QCOMPARE(rig.notifications.last(), QStringLiteral("Recording Saved | Saved recording to Videos"));
    QVERIFY(!log.contains("Not currently recording"));
  }

  // A recording being saved still streams its camera until its last pictures are in: no camera is
  // chosen or switched on until the file is saved (the bubble would start another beside it), and
  // the refusal says what to wait for.
  void theCameraIsHeldUntilTheStoppedRecordingIsSaved() {
    RecordingManagerRig rig;
    RecordingActivity::install(rig.manager.get());
    auto uninstall = qScopeGuard([] { RecordingActivity::install(nullptr); });
    RecordingAlertPresenter alerts;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    QVERIFY(RecordingCameraHold::isHeld());
    rig.manager->stopRecording();
    for (MobilityCoreState state : {MobilityCoreState::stopping, MobilityCoreState::finalizing}) {
      rig.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(state));
      rig.scheduler.runPending();
      QVERIFY(!rig.manager->isRecording());
      QVERIFY2(RecordingCameraHold::isHeld(), qPrintable(mobilityCoreStateName(state)));
    }
    RecordingCameraHold::sayRefused();
    QCOMPARE(alerts.alerts.size(), 1);
    QVERIFY2(alerts.alerts.first().message.contains(QStringLiteral("saved")), qPrintable(alerts.alerts.first().message));
    rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("held.mov"), 4096)});
    rig.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::idle));
    rig.scheduler.runPending();
    QVERIFY(!RecordingCameraHold::isHeld());
  }

  // A press while the last recording is being saved neither stops it twice nor starts the engine
  // under the stop: the start waits for the save, says so, and goes ahead once the file is listed
  // and "Recording Saved" told; a quit drops such a start.
  void aStartDuringTheStopWaitsForTheSave() {
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.notifications.clear();
    rig.manager->stopRecording();
    rig.manager->stopRecording();
    QCOMPARE(rig.engine.stops.size(), 1);
    QVERIFY(log.contains("🎬 MobilityCore recording is already stopping"));
    // The second Stop (a menu still showing it) is told, not only logged.
    QCOMPARE(rig.notifications,
             QStringList{"Recording Already Stopping | The recording was stopped already and is being saved."});
    rig.notifications.clear();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(rig.engine.starts.isEmpty());
    QVERIFY(rig.manager->hasStartWaitingForStop());
    QCOMPARE(rig.notifications,
             QStringList{"Saving the last recording… | The new recording starts as soon as it is saved."});
    rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("first.mov"), 4096)});
    QCOMPARE(rig.notifications.last(), QStringLiteral("Recording Saved | Saved recording to Videos"));
    QCOMPARE(rig.history.size(), 1);
    rig.scheduler.runPending();
    QCOMPARE(rig.engine.starts.size(), 1);
    QVERIFY(!rig.manager->hasStartWaitingForStop());

    // A waiting start that the quit drops never reaches the engine, and the promise that it
    // would start is taken back.
    rig.answerStart();
    rig.manager->stopRecording();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    QVERIFY(rig.manager->hasStartWaitingForStop());
    rig.manager->dropStartWaitingForStop(QStringLiteral("Quillora is quitting."));
    QCOMPARE(rig.notifications.last(), QStringLiteral("New Recording Not Started | Quillora is quitting."));
    rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("second.mov"), 4096)});
    rig.scheduler.runPending();
    QVERIFY(rig.engine.starts.isEmpty());
  }

  // Once a quit has begun no door starts a recording: the hot key, the audio-only window's start
  // and the start that waited for the last save are each refused and say why.
  void onceAQuitBeganNothingStarts() {
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.manager->stopRecording();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    QVERIFY(rig.manager->hasStartWaitingForStop());
    rig.notifications.clear();
    rig.manager->refuseStartsForQuit(QStringLiteral("Quillora is quitting."));
    QVERIFY(!rig.manager->hasStartWaitingForStop());
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.manager->startEngineRecording();
    rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("last.mov"), 4096)});
    rig.scheduler.runPending();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    QVERIFY(rig.engine.starts.isEmpty());  // the first start's request was answered above
    QVERIFY(!rig.manager->isRecording() && !rig.manager->isStartAwaitingEngine());
    QCOMPARE(rig.notifications.filter(QStringLiteral("New Recording Not Started | Quillora is quitting.")).size(), 4);
  }

  // A start the engine was already asked for when the quit began ends as soon as it answers.
  void aStartAnsweredDuringAQuitEndsAtOnce() {
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(rig.manager->isStartAwaitingEngine());
    rig.manager->refuseStartsForQuit(QStringLiteral("Quillora is quitting."));
    rig.answerStart();
    rig.scheduler.runPending();
    QCOMPARE(rig.engine.stops.size(), 1);
  }

  void stopFailureAndStopWhileIdle() {
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->stopRecording();
    QVERIFY(log.hasLine("🎬 Not currently recording"));
    // A Stop from a menu still showing it once the file was saved: the user is told, not left guessing.
    QCOMPARE(rig.notifications, QStringList{"Nothing to Stop | No recording is running, so there is nothing to stop."});
    QVERIFY(rig.engine.stops.isEmpty());
    QVERIFY(rig.run.isEmpty() && rig.hooks.isEmpty());

    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.manager->stopRecording();
    rig.answerStop(EngineFailure(PlatformError{QStringLiteral("Test"), 2, QStringLiteral("writer broke")}));
    QCOMPARE(rig.notifications.last(), QStringLiteral("Recording Not Saved | Recording was not saved (file missing)."));
    QCOMPARE(rig.run.mid(rig.run.size() - 2),
             (QStringList{"failed: Failed to finalize: writer broke", "end: Finalize failed"}));
  }

  void stopFollowsTheEngineTheRecordingStartedWith() {
    RecordingManagerRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    rig.answerStart();
    // The engine setting changes under a running recording (a preset, a stale window).
    rig.settings->setRecordingEngine(QStringLiteral("cameracore"));
    rig.manager->stopRecording();
    QCOMPARE(rig.engine.stops.size(), 1);
    QVERIFY(rig.run.contains("stopping: Stopping AppCore recording"));
    rig.answerStop(EngineResult<QList<QUrl>>(EngineFailure(PlatformError{QStringLiteral("T"), 1, QStringLiteral("x")})));
    QCOMPARE(rig.diagnostics.last(), QStringLiteral("appcore finalize.stop: x"));
  }

  void engineStatesDriveTheMirrorTheFlagAndTheRun() {
    RecordingManagerRig rig;
    const auto post = [&](MobilityCoreState s) {
      rig.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(s));
    };
    post(MobilityCoreState::recording);
    QVERIFY(rig.manager->isRecording());
    QCOMPARE(rig.run.first(), QStringLiteral("begin recording: Run started"));
    post(MobilityCoreState::paused);
    QCOMPARE(rig.manager->mobilityCoreState(), MobilityCoreState::paused);
    QVERIFY(rig.hooks.contains("pausedOverlay"));
    QVERIFY(rig.manager->isCurrentRecordingPaused());
    post(MobilityCoreState::stopping);
    QVERIFY(!rig.manager->isRecording());
    QCOMPARE(rig.run.last(), QStringLiteral("end: Recording inactive"));
    // No object: the facade's own state.
    rig.center.post(QStringLiteral("MobilityCoreStateChanged"));
    QCOMPARE(rig.manager->mobilityCoreState(), MobilityCoreState::idle);
  }

  // Pause pressed before the engine answered the start: the pause is applied the moment the
  // engine records, a second press before then withdraws it, and a start that fails leaves
  // nothing to pause and says nothing more than its failure.
  void aPauseDuringTheStartWaitsForTheEngine_data() {
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("startFails");
    QTest::addColumn<bool>("answeredFirst");  // the start's answer arrives before the facade runs the engine
    QTest::addColumn<QList<QString>>("engineCalls");
    // The engine opens the recording paused: not one picture of the screen before the resume.
    QTest::newRow("one press: opened paused") << 1 << false << false << QList<QString>{"start", "opened paused"};
    QTest::newRow("one press, answer first") << 1 << false << true << QList<QString>{"start", "opened paused"};
    QTest::newRow("two presses: withdrawn") << 2 << false << false << QList<QString>{"start"};
    QTest::newRow("the start fails") << 1 << true << false << QList<QString>{};
    // The second press lands after the engine opened paused but before its answer reached us.
    QTest::newRow("two presses, the second late: resumed")
        << 3 << false << false << QList<QString>{"start", "opened paused", "resume"};
  }
  void aPauseDuringTheStartWaitsForTheEngine() {
    QFETCH(int, presses);
    QFETCH(bool, startFails);
    QFETCH(bool, answeredFirst);
    QFETCH(QList<QString>, engineCalls);
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(rig.manager->isStartAwaitingEngine());
    QVERIFY(rig.manager->pauseRecording());
    QVERIFY(rig.manager->isPauseHeld());
    if (presses == 2) {
      QVERIFY(rig.manager->resumeRecording());
      QVERIFY(!rig.manager->isPauseHeld());
    }
    rig.scheduler.runPending();
    if (startFails) {
      rig.answerStart(EngineFailure(PlatformError{QStringLiteral("Test"), 1, QStringLiteral("No display to record")}));
    } else if (answeredFirst) {
      rig.answerStart();
      // Still held, so the doors go on reading it as paused until the facade can take it.
      QCOMPARE(rig.manager->isPauseHeld(), presses == 1);
      rig.startFacade();
      rig.scheduler.advance(50);
    } else {
      rig.startFacade();
      if (presses == 3) QVERIFY(rig.manager->resumeRecording());
      rig.answerStart();
    }
    QVERIFY(!rig.manager->isPauseHeld());
    QCOMPARE(rig.script->calls, engineCalls);
    const bool paused = !engineCalls.isEmpty() && engineCalls.last() == QStringLiteral("opened paused");
    QCOMPARE(rig.integration->facade.state() == MobilityCoreState::paused, paused);
    QVERIFY(!rig.integration->facade.isPauseHeldForStart());  // the next start opens unpaused
    QCOMPARE(log.contains("⏸️ RecordingManager: Screen recording paused"), paused);
    QVERIFY(!log.contains("Pause ignored") && !log.contains("Pause request ignored"));
  }

  // Pause pressed while the next start is parked behind the last recording's save: it is held
  // (and read as paused), applied once that recording runs, withdrawn by the next press, and goes
  // quietly with its start when the start never reaches the engine.
  void aPauseWhileTheStartWaitsForTheSaveIsHeld_data() {
    QTest::addColumn<QString>("then");
    QTest::addColumn<QList<QString>>("engineCalls");
    QTest::addColumn<QString>("notice");  // the last notice, when the start does not go ahead
    QTest::newRow("opened paused once it runs") << "run" << QList<QString>{"start", "opened paused"} << QString();
    QTest::newRow("withdrawn by a resume") << "resume" << QList<QString>{"start"} << QString();
    QTest::newRow("dropped with it by a stop") << "stop" << QList<QString>{}
                                               << "New Recording Not Started | It was stopped before it began.";
    QTest::newRow("dropped with it by the quit") << "quit" << QList<QString>{} << "New Recording Not Started | Quitting.";
    QTest::newRow("held through its region picker") << "pick" << QList<QString>{"start", "opened paused"} << QString();
    QTest::newRow("dropped with its cancelled picker") << "cancel" << QList<QString>{} << QString();
  }
  void aPauseWhileTheStartWaitsForTheSaveIsHeld() {
    QFETCH(QString, then);
    QFETCH(QList<QString>, engineCalls);
    QFETCH(QString, notice);
    LogCapture log;
    RecordingManagerRig rig;
    std::function<void(std::optional<RecordingManagerEnvironment::RegionPick>)> pickDone;
    rig.env.startRegionSelection = [&](auto done) { pickDone = std::move(done); };
    rig.reinstall();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.manager->stopRecording();
    if (then == QLatin1String("pick") || then == QLatin1String("cancel"))
      rig.settings->setRecordingTarget(QStringLiteral("region"));
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    QVERIFY(rig.manager->hasStartWaitingForStop());
    QVERIFY(rig.manager->pauseRecording());
    QVERIFY(rig.manager->isPauseHeld());
    QVERIFY(rig.manager->isCurrentRecordingPaused());  // the tray's badge and the bar read it so
    if (then == QLatin1String("resume")) QVERIFY(rig.manager->resumeRecording());
    if (then == QLatin1String("stop")) rig.manager->stopRecording();
    if (then == QLatin1String("quit")) rig.manager->refuseStartsForQuit(QStringLiteral("Quitting."));
    QCOMPARE(rig.manager->isPauseHeld(), then == QLatin1String("run") || then == QLatin1String("pick") ||
                                             then == QLatin1String("cancel"));
    rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("first.mov"), 4096)});
    rig.scheduler.runPending();
    if (then == QLatin1String("pick") || then == QLatin1String("cancel")) {
      QVERIFY(pickDone);
      QVERIFY(rig.manager->isPauseHeld());  // the user is still choosing the region
      if (then == QLatin1String("pick")) pickDone(RecordingManagerEnvironment::RegionPick{});
      else pickDone(std::nullopt);
      rig.scheduler.runPending();
    }
    rig.runAskedStart();
    QVERIFY(!rig.manager->isPauseHeld());
    QCOMPARE(rig.script->calls, engineCalls);
    if (!notice.isEmpty()) QVERIFY2(rig.notifications.contains(notice), qPrintable(rig.notifications.join(QLatin1Char('\n'))));
    // The stop that dropped the waiting start did what it was pressed for: it is no second stop.
    QVERIFY2(!rig.notifications.join(QLatin1Char('\n')).contains(QStringLiteral("Already Stopping")),
             qPrintable(rig.notifications.join(QLatin1Char('\n'))));
    QCOMPARE(log.contains("⏸️ RecordingManager: Screen recording paused"), engineCalls.contains(QStringLiteral("opened paused")));
    QVERIFY(!log.contains("ignored"));
  }

  // Pause pressed while the user still chooses the start's target (a region, a window): held and
  // read as paused, applied once the chosen target records; a cancelled choice takes it with it.
  void aPauseWhileTheTargetIsChosenIsHeld_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QList<QString>>("engineCalls");
    QTest::newRow("region, picked") << "region" << true << QList<QString>{"start", "opened paused"};
    QTest::newRow("region, cancelled") << "region" << false << QList<QString>{};
    QTest::newRow("window, picked") << "window" << true << QList<QString>{"start", "opened paused"};
  }
  void aPauseWhileTheTargetIsChosenIsHeld() {
    QFETCH(QString, target);
    QFETCH(bool, picked);
    QFETCH(QList<QString>, engineCalls);
    LogCapture log;
    RecordingManagerRig rig;
    std::function<void(bool)> choose;
    rig.env.startRegionSelection = [&](auto done) {
      choose = [done](bool pick) { done(pick ? std::optional(RecordingManagerEnvironment::RegionPick{}) : std::nullopt); };
    };
    rig.env.presentWindowRecordingPicker = [&](bool, auto done) {
      choose = [done](bool pick) { done(pick ? std::optional<quint32>(7) : std::nullopt); };
    };
    rig.reinstall();
    rig.settings->setRecordingTarget(target);
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(choose);
    QVERIFY(rig.manager->hasStartUnderWay());  // the hot key and the tray ask the manager then
    QVERIFY(rig.manager->pauseRecording());
    QVERIFY(rig.manager->isPauseHeld());
    QVERIFY(rig.manager->isCurrentRecordingPaused());
    choose(picked);
    rig.scheduler.runPending();
    rig.runAskedStart();
    QVERIFY(!rig.manager->isPauseHeld());
    QCOMPARE(rig.script->calls, engineCalls);
    QVERIFY2(!log.contains("ignored"), qPrintable(log.lines().join('\n')));
  }

  // A recording paused before it began and stopped without a resume has nothing in it: the engine
  // keeps no file, and the notice says why rather than calling it a failure.
  void aRecordingPausedFromItsStartToItsStopSaysNothingWasRecorded_data() {
    QTest::addColumn<bool>("resumed");
    QTest::addColumn<bool>("stoppedBeforeItBegan");  // the stop came while the engine still started
    QTest::addColumn<QString>("notice");
    const QString nothing =
        QStringLiteral("Nothing Recorded | The recording was paused from its start to its stop, so there is nothing to save.");
    QTest::newRow("never resumed") << false << false << nothing;
    QTest::newRow("stopped before it began") << false << true << nothing;
    QTest::newRow("resumed, then the file is missing") << true << false
                                                       << "Recording Not Saved | Recording was not saved (file missing).";
  }
  void aRecordingPausedFromItsStartToItsStopSaysNothingWasRecorded() {
    QFETCH(bool, resumed);
    QFETCH(bool, stoppedBeforeItBegan);
    QFETCH(QString, notice);
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(rig.manager->pauseRecording());
    if (stoppedBeforeItBegan) rig.manager->stopRecording();
    rig.runAskedStart();
    if (stoppedBeforeItBegan) {
      rig.scheduler.runPending();  // what opened (paused) stops at once
    } else {
      QCOMPARE(rig.integration->facade.state(), MobilityCoreState::paused);
      if (resumed) {
        QVERIFY(rig.manager->resumeRecording());
        rig.scheduler.runPending();
        QCOMPARE(rig.integration->facade.state(), MobilityCoreState::recording);
      }
      rig.manager->stopRecording();
    }
    rig.answerStop(QList<QUrl>{});
    QCOMPARE(rig.notifications.last(), notice);
  }

  // A press while the start's picker is open: Stop (the tray's, the bar's) and the recording
  // toggle pressed again withdraw the start and close the picker, and a pause held for it goes
  // with it, even when the closed picker answers after; a start by another door is refused with
  // a notice and leaves the picker, and its held pause, to the user's choice.
  void aPressWhileTheTargetIsChosenIsTakenOrRefused_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("closed");  // the picker's close hook, or none when the picker stays
    QTest::newRow("region, stop") << "region" << "stop" << "cancelRegionSelection";
    QTest::newRow("region, the toggle again") << "region" << "toggle" << "cancelRegionSelection";
    QTest::newRow("window, stop") << "window" << "stop" << "dismissWindowPicker";
    QTest::newRow("display, the toggle again") << "current" << "toggle" << "cancelDisplayRecordingPicker";
    QTest::newRow("region, a start from the menu") << "region" << "menu" << QString();
  }
  void aPressWhileTheTargetIsChosenIsTakenOrRefused() {
    QFETCH(QString, target);
    QFETCH(QString, press);
    QFETCH(QString, closed);
    LogCapture log;
    RecordingManagerRig rig;
    int presented = 0;
    std::function<void(bool)> answer;
    rig.env.startRegionSelection = [&](auto done) {
      ++presented;
      answer = [done](bool pick) { done(pick ? std::optional(RecordingManagerEnvironment::RegionPick{}) : std::nullopt); };
    };
    rig.env.presentWindowRecordingPicker = [&](bool, auto done) {
      ++presented;
      answer = [done](bool pick) { done(pick ? std::optional<quint32>(7) : std::nullopt); };
    };
    rig.env.presentDisplayRecordingPicker = [&](auto done) {
      ++presented;
      answer = [done](bool pick) {
        done(pick ? std::optional(RecordingManagerEnvironment::DisplayPick{1, std::nullopt}) : std::nullopt);
      };
    };
    rig.env.isWindowPickerActive = [] { return true; };
    rig.env.dismissWindowPicker = [&] { rig.hooks << QStringLiteral("dismissWindowPicker"); };
    rig.env.cancelDisplayRecordingPicker = [&] { rig.hooks << QStringLiteral("cancelDisplayRecordingPicker"); };
    rig.reinstall();
    rig.settings->setRecordingTarget(target);
    if (target == QLatin1String("current")) rig.settings->setDisplayMode(QStringLiteral("multi"));
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QCOMPARE(presented, 1);
    QVERIFY(rig.manager->pauseRecording());
    QVERIFY(rig.manager->isPauseHeld());
    if (press == QLatin1String("stop")) rig.manager->stopRecording();
    else if (press == QLatin1String("toggle")) rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    else rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    QCOMPARE(presented, 1);  // never opened again over itself
    if (closed.isEmpty()) {
      QVERIFY(rig.manager->hasStartUnderWay());
      QVERIFY(rig.manager->isPauseHeld());
      QVERIFY2(rig.notifications.contains(
                   "Recording Not Started | Choose what to record in the selection that is open, or cancel it first."),
               qPrintable(rig.notifications.join('\n')));
      answer(true);
      rig.scheduler.runPending();
      rig.runAskedStart();
      QCOMPARE(rig.script->calls, (QList<QString>{"start", "opened paused"}));
      return;
    }
    QVERIFY2(rig.hooks.contains(closed), qPrintable(rig.hooks.join(' ')));
    QVERIFY(!rig.manager->hasStartUnderWay());
    QVERIFY(!rig.manager->isPauseHeld());
    QVERIFY(!rig.manager->isCurrentRecordingPaused());
    QVERIFY2(log.contains("the start is withdrawn"), qPrintable(log.lines().join('\n')));
    QVERIFY(!log.contains("Not currently recording"));
    // The closed picker's answer, whatever it is, starts nothing.
    answer(true);
    rig.scheduler.runPending();
    QVERIFY(rig.engine.starts.isEmpty());
    QVERIFY(rig.integration->picks.isEmpty());
    QVERIFY(!rig.manager->isPauseHeld());
    // And the next start is the user's own, unpaused.
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QCOMPARE(presented, 2);
    answer(true);
    rig.scheduler.runPending();
    rig.runAskedStart();
    QCOMPARE(rig.script->calls, (QList<QString>{"start"}));
  }

  // An AppCore start is not counted as recording until its engine answers (on Wayland, while the
  // desktop's chooser is open): a stop then withdraws it, as it does a screen-engine start. Whatever
  // the engine answers after, nothing goes on recording and nothing is told.
  void aStopBeforeTheAppCoreEngineAnswersWithdrawsTheStart_data() {
    QTest::addColumn<bool>("started");  // the engine's answer was "started" after all
    QTest::newRow("the engine answers the withdrawal") << false;
    QTest::newRow("the engine had just started") << true;
  }
  void aStopBeforeTheAppCoreEngineAnswersWithdrawsTheStart() {
    QFETCH(bool, started);
    LogCapture log;
    RecordingManagerRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(rig.manager->isStartAwaitingEngine() && !rig.manager->isRecording());
    rig.manager->stopRecording();
    QVERIFY2(log.contains("Stopping the AppCore recording before it began"), qPrintable(log.lines().join('\n')));
    if (started) rig.answerStart();
    else rig.answerStart(EngineFailure(PlatformError{QStringLiteral("Test"), 1, QStringLiteral("withdrawn")}));
    rig.scheduler.runPending();
    QCOMPARE(rig.engine.stops.size(), started ? 1 : 0);  // what started is stopped at once
    QVERIFY2(rig.notifications.isEmpty(), qPrintable(rig.notifications.join('\n')));
    QVERIFY(!log.contains("Not currently recording"));
  }

  // On X11 nothing waits for the desktop: a stop pressed before the engine answered is taken, and
  // what the engine had started is stopped at once; the moment it wrote is no recording of the
  // user's, so it is not kept, and the notice says so rather than "Recording Saved".
  void aStopBeforeTheEngineAnswersLeavesNoMovie_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("shownRecording");  // the engine reported recording before the stop
    QTest::newRow("screen") << "sc" << false;
    QTest::newRow("AppCore") << "appcore" << false;
    QTest::newRow("screen, the bar already showed it recording") << "sc" << true;
  }
  void aStopBeforeTheEngineAnswersLeavesNoMovie() {
    QFETCH(QString, engine);
    QFETCH(bool, shownRecording);
    LogCapture log;
    RecordingManagerRig rig;
    rig.settings->setRecordingEngine(engine);
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    if (shownRecording) {
      rig.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::recording));
      rig.scheduler.runPending();
      QVERIFY(rig.manager->isRecording());
    }
    rig.manager->stopRecording();
    rig.answerStart();
    rig.scheduler.runPending();
    QCOMPARE(rig.engine.stops.size(), 1);
    const QUrl movie = rig.file(QStringLiteral("movie.mov"), 4096);
    rig.answerStop(QList<QUrl>{movie});
    QVERIFY(!rig.manager->isRecording());
    if (shownRecording) {
      // What the user saw recording is kept, as after any stop.
      QVERIFY2(QFileInfo::exists(movie.toLocalFile()), qPrintable(rig.notifications.join('\n')));
      QVERIFY2(!rig.notifications.join('\n').contains("Nothing Recorded"), qPrintable(rig.notifications.join('\n')));
      return;
    }
    QCOMPARE(rig.notifications,
             QStringList{"Nothing Recorded | The recording was stopped before it began, so there is nothing to save."});
    QVERIFY2(!QFileInfo::exists(movie.toLocalFile()), qPrintable(movie.toLocalFile()));
    QVERIFY(rig.history.isEmpty());
    QVERIFY(rig.reveals.isEmpty());
    // Nothing waited for the desktop, and the log does not say it did.
    QVERIFY2(!log.contains("withdrawing the request to the desktop"), qPrintable(log.lines().join('\n')));
    QVERIFY2(log.contains("recording before it began: it stops as soon as its engine answers"),
             qPrintable(log.lines().join('\n')));
  }

  // A pause pressed once the start was stopped before its engine answered has no recording to
  // hold for: it is refused in a notice, never "held" for a start that ends unseen. One pressed
  // for a start parked behind that stop is the parked start's, and is held.
  void aPauseAfterAStopBeforeItBeganIsRefusedUnlessAStartWaits() {
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.manager->stopRecording();
    QVERIFY(rig.manager->isStopBeforeItBeganUnderWay());
    rig.notifications.clear();
    QVERIFY(!rig.manager->pauseRecording());
    QVERIFY(!rig.manager->isPauseHeld());
    QCOMPARE(rig.notifications, QStringList{"Recording Not Paused | The recording was stopped before it began, so there is "
                                            "nothing to pause."});
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY(rig.manager->hasStartWaitingForStop());
    QVERIFY(rig.manager->pauseRecording());
    QVERIFY(rig.manager->isPauseHeld());
    QVERIFY(log.contains("Pause held until the recording that waits for the last save starts"));
  }

  // A start pressed after a stop that came before the engine answered is the next recording: it
  // waits for the stopped one to end, as it would behind a save, and is neither refused as
  // "already recording" nor dropped by that stop's own end.
  void aStartAfterAStopBeforeItBeganWaitsForIt_data() {
    QTest::addColumn<bool>("started");  // the engine's answer to the stopped start
    QTest::newRow("the engine had started") << true;
    QTest::newRow("the engine answers the withdrawal") << false;
  }
  void aStartAfterAStopBeforeItBeganWaitsForIt() {
    QFETCH(bool, started);
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.manager->stopRecording();
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    QVERIFY2(rig.manager->hasStartWaitingForStop(), qPrintable(log.lines().join('\n')));
    QVERIFY2(!log.contains("Already recording"), qPrintable(log.lines().join('\n')));
    QCOMPARE(rig.notifications,
             QStringList{"Stopping the last recording… | The new recording starts as soon as it has stopped."});
    if (started) {
      rig.answerStart();
      QCOMPARE(rig.engine.stops.size(), 1);
      QVERIFY(rig.manager->hasStartWaitingForStop());
      rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("movie.mov"), 4096)});
    } else {
      rig.answerStart(EngineFailure(PlatformError{QStringLiteral("Test"), 1, QStringLiteral("withdrawn")}));
    }
    rig.scheduler.runPending();
    QVERIFY2(!rig.manager->hasStartWaitingForStop(), qPrintable(log.lines().join('\n')));
    QCOMPARE(rig.engine.starts.size(), 1);  // the next recording was asked of the engine
    QVERIFY2(!rig.notifications.join('\n').contains("New Recording Not Started"), qPrintable(rig.notifications.join('\n')));
    rig.answerStart();
    QVERIFY(rig.manager->isRecording());
  }

  // The engine says it records a moment before the facade takes it on as its running engine: a
  // pause pressed then is held and applied, not passed to a facade that would refuse it.
  void aPauseBeforeTheFacadeTakesTheEngineOnIsHeld_data() {
    QTest::addColumn<bool>("answered");  // the start's answer came before the press
    QTest::newRow("the engine reports recording") << false;
    QTest::newRow("the start was answered") << true;
  }
  void aPauseBeforeTheFacadeTakesTheEngineOnIsHeld() {
    QFETCH(bool, answered);
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    if (answered) rig.answerStart();
    rig.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::recording));
    rig.scheduler.runPending();
    QVERIFY(rig.manager->pauseRecording());
    rig.scheduler.runPending();
    QVERIFY(rig.manager->isPauseHeld());
    rig.startFacade();
    if (!answered) rig.answerStart();
    rig.scheduler.advance(50);
    QVERIFY(!rig.manager->isPauseHeld());
    QCOMPARE(rig.script->calls, (QList<QString>{"start", "opened paused"}));
    QCOMPARE(rig.integration->facade.state(), MobilityCoreState::paused);
    QVERIFY(!log.contains("ignored"));
  }

  void pauseAndResumeAreGatedByTheEngineState() {
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->pauseRecording();
    QVERIFY(log.hasLine("⚠️ RecordingManager: Pause ignored — engine state idle, mirror idle"));
    rig.manager->resumeRecording();
    QVERIFY(log.hasLine("⚠️ RecordingManager: Resume ignored — engine state idle, mirror idle"));
    rig.scheduler.runPending();
    QVERIFY(rig.script->calls.isEmpty());

    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.startFacade();
    QCOMPARE(rig.integration->facade.state(), MobilityCoreState::recording);
    rig.manager->pauseRecording();
    rig.scheduler.runPending();
    QVERIFY(log.contains("⏸️ RecordingManager: Screen recording paused"));
    QVERIFY(rig.run.contains("paused: Screen recording paused"));
    QCOMPARE(rig.integration->facade.state(), MobilityCoreState::paused);
    rig.manager->resumeRecording();
    rig.scheduler.runPending();
    QVERIFY(log.contains("▶️ RecordingManager: Screen recording resumed"));
    QVERIFY(rig.run.contains("resumed: Screen recording resumed"));
    QCOMPARE(rig.script->calls, (QList<QString>{"start", "pause", "resume"}));
  }

  // Pause or Resume pressed once Stop has been pressed, before the movie is saved: the movie ends
  // where Stop was pressed, so the press cannot change it; it is refused in words the user reads,
  // and the engine under its stop is left alone.
  void aPauseOrResumeDuringTheStopIsRefusedWithAReason_data() {
    QTest::addColumn<bool>("pausedFirst");
    QTest::newRow("pause while recording") << false;
    QTest::newRow("resume while paused") << true;
  }
  void aPauseOrResumeDuringTheStopIsRefusedWithAReason() {
    QFETCH(bool, pausedFirst);
    LogCapture log;
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::hotkey);
    rig.scheduler.runPending();
    rig.answerStart();
    rig.startFacade();
    if (pausedFirst) {
      QVERIFY(rig.manager->pauseRecording());
      rig.scheduler.runPending();
      QCOMPARE(rig.integration->facade.state(), MobilityCoreState::paused);
    }
    const QList<QString> before = rig.script->calls;
    rig.notifications.clear();
    rig.manager->stopRecording();
    QVERIFY(rig.manager->isStopInProgress());
    QVERIFY(!(pausedFirst ? rig.manager->resumeRecording() : rig.manager->pauseRecording()));
    rig.scheduler.runPending();
    QCOMPARE(rig.script->calls, before);
    QVERIFY(!rig.manager->isPauseHeld());
    const QString refusal = pausedFirst ? QStringLiteral("Recording Not Resumed | ") : QStringLiteral("Recording Not Paused | ");
    QVERIFY2(std::any_of(rig.notifications.begin(), rig.notifications.end(),
                         [&](const QString& n) { return n.startsWith(refusal) && n.contains("being saved"); }),
             qPrintable(rig.notifications.join('\n')));
    QVERIFY2(!log.contains("ignored"), qPrintable(log.lines().join('\n')));
    // The save goes on as if nothing was pressed.
    rig.engine.stops.takeLast()(QList<QUrl>{rig.file(QStringLiteral("kept.mov"), 4096)});
    rig.scheduler.runPending();
    QVERIFY(!rig.manager->isStopInProgress());
    QVERIFY2(std::any_of(rig.notifications.begin(), rig.notifications.end(),
                         [](const QString& n) { return n.startsWith("Recording Saved"); }),
             qPrintable(rig.notifications.join('\n')));
  }

  void workspaceActivationPausesExclusionScanningWhileRecording() {
    RecordingManagerRig rig;
    QStringList posted;
    for (const char* name : {"PauseExclusionScanning", "ResumeExclusionScanning", "GameModeActivated", "GameModeDeactivated"})
      rig.center.addObserver(QString::fromLatin1(name), [&posted, name](const Notification& n) {
        posted << QString::fromLatin1(name) + (n.userInfo.contains("gameMode") ? QStringLiteral(" game") : QString());
      });
    rig.env.bundleIdentifierOfProcess = [](qint32 pid) -> std::optional<QString> {
      return pid == 7 ? QStringLiteral("org.example.Game") : QStringLiteral("org.example.Editor");
    };
    rig.env.isGame = [](const QString& id) { return id == QLatin1String("org.example.Game"); };
    rig.reinstall();
    const auto activate = [&](int pid) {
      rig.workspace.post(QStringLiteral("QuilloraWorkspaceDidActivateApplication"), {}, {{"pid", pid}});
      rig.scheduler.runPending();
    };
    activate(3);
    QVERIFY(posted.isEmpty());  // not recording
    rig.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::recording));
    activate(3);
    QCOMPARE(posted, QStringList{"PauseExclusionScanning"});
    rig.scheduler.advance(2999);
    QCOMPARE(posted.size(), 1);
    rig.scheduler.advance(1);
    QCOMPARE(posted, (QStringList{"PauseExclusionScanning", "ResumeExclusionScanning"}));
    posted.clear();
    activate(7);
    QCOMPARE(posted, (QStringList{"PauseExclusionScanning game", "GameModeActivated"}));
    activate(3);  // switching away from the game
    QCOMPARE(posted.mid(2, 2), (QStringList{"GameModeDeactivated", "ResumeExclusionScanning"}));
  }

  void recordedFileDescriptions() {
    RecordingManagerRig rig;
    const QUrl file = rig.file(QStringLiteral("a.mov"), 3000);
    QCOMPARE(RecordingManager::describeRecordedFiles({}), QStringLiteral("files=0"));
    QCOMPARE(RecordingManager::describeRecordedFiles({file, QUrl::fromLocalFile(rig.home.filePath("missing.mov"))}),
             QStringLiteral("path=%1 size_bytes=3000; path=%2 size_bytes=unknown")
                 .arg(file.toLocalFile(), rig.home.filePath("missing.mov")));
  }

  void resetStopsTheRunningEngineBeforeForgettingTheRecording() {
    RecordingManagerRig rig;
    rig.manager->startScreenRecording(RecordingManager::RecordingSource::menu);
    rig.scheduler.runPending();
    rig.answerStart();
    QVERIFY(rig.manager->isRecording());
    rig.manager->resetRecordingState();
    // The engine was asked to stop: nothing keeps capturing after the reset.
    QCOMPARE(rig.engine.stops.size(), 1);
    QVERIFY(!rig.manager->isRecording());
    QVERIFY(!rig.manager->isCaptureRunOpen());
    QCOMPARE(rig.run.last(), QStringLiteral("end: Recording state reset"));
    // The finished file still reaches the history; the closed run stays closed.
    const QUrl saved = rig.file("reset.mp4", 4096);
    rig.answerStop(EngineResult<QList<QUrl>>(QList<QUrl>{saved}));
    QCOMPARE(rig.history, QStringList{saved.toLocalFile()});
    QCOMPARE(rig.run.count("end: Recording state reset"), 1);
    QCOMPARE(rig.run.last(), QStringLiteral("end: Recording state reset"));

    // Nothing running: only the flags change.
    RecordingManagerRig idle;
    idle.manager->resetRecordingState();
    QVERIFY(idle.engine.stops.isEmpty());
    QVERIFY(!idle.manager->isRecording());
  }
};

QUILLORA_TEST_MAIN(TestRecordingManager)
#include "test_recording_manager.moc"
