#include "platform/testing/test_registry.h"
#include "history/playback/recent_capture_playback_session.h"
#include "history_windows/recent_capture_playback_controls.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "recording/appcore/app_core_audio_input_monitor.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/views/waveform_lane_view.h"
#include "recording_windows/appcore/tools/appcore_audio_window_rig.h"
#include "recording_windows/appcore/views/app_core_audio_only_waveform_view.h"
#include "fixtures/audio_only_window_test_tools.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/windows/views/immersive_window_style.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

// The audio-only window with the real AppCore engine, driven by the X server's pointer.
class AppCoreAudioOnlyRecordingSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    installAppCoreAudioWindowRig();
  }
  // Each case starts from the closed window, whatever the one before left behind when it failed.
  void cleanup() {
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    AppCoreAudioWaveformModel& model = AppCoreAudioWaveformModel::shared();
    if (model.isActive() && controller.waveformView()->stopButton()->isVisible()) controller.waveformView()->stopButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!model.isActive(), 15000);
    LogCapture log;
    controller.closeWindow();
    // The teardown comes a turn later; left to the next case, it would stop that case's start.
    QTRY_VERIFY(log.contains(QStringLiteral("🎙️ AppCoreAudioOnly: close teardown finished in ")));
    QTRY_VERIFY(!controller.window()->isVisible() && !model.finalizedURL().has_value());
  }
  void cleanupTestCase() {
    AppCoreAudioOnlyWindowController::shared().window()->hide();
    AppCoreAudioInputMonitor::shared().stop();
  }

  // Record, Pause at 2 s, Resume at 3 s, Stop at 4 s: one m4a that holds the time the engine ran
  // unpaused (about 3 s; a busy machine takes the clicks later), played back in the window with
  // seeking on the lane; Record again starts listening afresh.
  void recordsPausesResumesAndPlaysBack() {
    LogCapture log;
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    AppCoreAudioWaveformModel& model = AppCoreAudioWaveformModel::shared();
    RecordingManager::shared().startScreenRecording(RecordingManager::RecordingSource::menu);
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    QTRY_VERIFY(AppCoreAudioInputMonitor::shared().isRunning());
    AppCoreAudioOnlyWaveformView* view = controller.waveformView();
    QTRY_VERIFY_WITH_TIMEOUT(!view->lane()->buckets().empty(), 2000);

    AudioOnlyWindowTestTools::click(view->recordButton());
    QTRY_VERIFY_WITH_TIMEOUT(model.isActive(), 10000);
    QVERIFY(!AppCoreAudioInputMonitor::shared().isRunning());
    QTest::qWait(2000);
    AudioOnlyWindowTestTools::click(view->pauseResumeButton());
    QTRY_VERIFY_WITH_TIMEOUT(model.isPaused(), 2000);
    QCOMPARE(view->pauseResumeButton()->text(), QStringLiteral("Resume"));
    QCOMPARE(view->recordingDotColor().red(), view->recordingDotColor().green());  // grey
    QTest::qWait(1000);
    AudioOnlyWindowTestTools::click(view->pauseResumeButton());
    QTRY_VERIFY_WITH_TIMEOUT(!model.isPaused(), 2000);
    QTest::qWait(1000);
    AudioOnlyWindowTestTools::click(view->stopButton());
    QTRY_VERIFY_WITH_TIMEOUT(model.finalizedURL().has_value(), 15000);

    const QString path = model.finalizedURL()->toLocalFile();
    QVERIFY2(QRegularExpression(QStringLiteral("^Quillora_AppCore_AudioOnly_.+\\.m4a$")).match(QFileInfo(path).fileName()).hasMatch(),
             qPrintable(path));
    const QJsonObject probe = MediaTools::ffprobe(path);
    const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    const QRegularExpressionMatch ran =
        QRegularExpression(QStringLiteral("audio-only recording ran ([0-9.]+) s, pauses left out")).match(log.lines().join(QLatin1Char('\n')));
    QVERIFY2(ran.hasMatch(), "the engine did not say how long it ran");
    const double recorded = ran.captured(1).toDouble();
    QVERIFY2(recorded >= 2.9, qPrintable(QString::number(recorded)));  // the pause is left out, nothing more
    // Every part of it, the last moment before the stop too: the sound server hands sound over late.
    QVERIFY2(std::abs(seconds - recorded) <= 0.1,
             qPrintable(QStringLiteral("the file lasts %1 s, the recording ran %2 s").arg(seconds).arg(recorded)));

    QTRY_VERIFY_WITH_TIMEOUT(view->playback() && view->playback()->duration() > 0, 10000);
    QCOMPARE(view->controlRow(), AppCoreAudioOnlyWaveformView::ControlRow::finishedFile);
    QVERIFY(view->playbackControls() && view->recordAgainButton()->isVisible());
    QVERIFY(!view->lane()->levelMeter()->isVisible());
    QWidget* canvas = view->lane()->canvas();
    AudioOnlyWindowTestTools::click(canvas, QPoint(canvas->width() / 2, canvas->height() / 2));
    const double duration = view->playback()->duration();
    QTRY_VERIFY(std::abs(view->playback()->currentTime() - duration / 2) <= 0.2);

    AudioOnlyWindowTestTools::click(view->recordAgainButton());
    QTRY_VERIFY(!model.finalizedURL().has_value());
    QTRY_VERIFY(AppCoreAudioInputMonitor::shared().isRunning());
    QCOMPARE(view->controlRow(), AppCoreAudioOnlyWaveformView::ControlRow::waiting);
    QVERIFY(view->lane()->levelMeter()->isVisible());
  }

  // Pause pressed in the window at once after Record, while the engine still starts: the press is
  // held for the start, which opens paused, so the file keeps only the sound after the Resume.
  void aPausePressedWhileTheStartIsUnderWayIsHeld() {
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    AppCoreAudioWaveformModel& model = AppCoreAudioWaveformModel::shared();
    RecordingManager::shared().startScreenRecording(RecordingManager::RecordingSource::menu);
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    AppCoreAudioOnlyWaveformView* view = controller.waveformView();
    QTRY_VERIFY_WITH_TIMEOUT(view->recordButton()->isVisible(), 5000);
    view->recordButton()->click();
    view->pauseResumeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(model.isActive() && model.isPaused(), 10000);
    QTest::qWait(1500);
    QElapsedTimer unpaused;
    AudioOnlyWindowTestTools::click(view->pauseResumeButton());
    unpaused.start();
    QTRY_VERIFY_WITH_TIMEOUT(!model.isPaused(), 2000);
    QTest::qWait(2000);
    AudioOnlyWindowTestTools::click(view->stopButton());
    const double recorded = unpaused.elapsed() / 1000.0;
    QTRY_VERIFY_WITH_TIMEOUT(model.finalizedURL().has_value(), 15000);
    const QJsonObject probe = MediaTools::ffprobe(model.finalizedURL()->toLocalFile());
    const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    // The 1.5 s held paused would be in a file that let it in; a busy machine's late presses are
    // well inside the margin.
    QVERIFY2(std::abs(seconds - recorded) <= 0.75, qPrintable(QStringLiteral("%1 s of %2 s unpaused").arg(seconds).arg(recorded)));
    AudioOnlyWindowTestTools::click(view->recordAgainButton());
    QTRY_VERIFY(!model.finalizedURL().has_value());
  }

  // A door that opens the window (the tray's item, the recording hot key) pressed while the engine
  // still starts, just after Record or just after the engine's first word reached the window: the
  // window goes on showing the recording, and the level monitor stays closed (the engine's stream
  // is the only one on the microphone). The manager counts the recording only once the engine
  // answers, which is why the door still opens the window then.
  void aDoorPressedWhileTheStartIsUnderWayKeepsTheRecordingOnShow_data() {
    QTest::addColumn<bool>("afterTheEnginesFirstWord");
    QTest::newRow("just after Record") << false;
    QTest::newRow("after the engine's first word") << true;
  }
  void aDoorPressedWhileTheStartIsUnderWayKeepsTheRecordingOnShow() {
    QFETCH(bool, afterTheEnginesFirstWord);
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    AppCoreAudioWaveformModel& model = AppCoreAudioWaveformModel::shared();
    RecordingManager& recording = RecordingManager::shared();
    QVERIFY(openedListening([&] { recording.startScreenRecording(RecordingManager::RecordingSource::menu); }));
    AppCoreAudioOnlyWaveformView* view = controller.waveformView();
    int pressedUnanswered = 0;
    const auto pressTheDoor = [&] {
      if (recording.isRecording()) return;
      ++pressedUnanswered;
      recording.startScreenRecording(RecordingManager::RecordingSource::menu);
    };
    QObject watching;
    if (afterTheEnginesFirstWord)
      connect(&model, &AppCoreAudioWaveformModel::changed, &watching, [&] {
        if (model.isActive() && pressedUnanswered == 0) pressTheDoor();
      });
    else
      connect(view->recordButton(), &QAbstractButton::clicked, &watching, [&] { pressTheDoor(); });
    AudioOnlyWindowTestTools::click(view->recordButton());
    QTRY_VERIFY_WITH_TIMEOUT(recording.isRecording(), 10000);
    QCOMPARE(pressedUnanswered, 1);
    QTest::qWait(1000);  // the permission's answer and the monitor's start, were they to come
    const bool shown = model.isActive() && view->controlRow() == AppCoreAudioOnlyWaveformView::ControlRow::recording;
    const bool monitoring = AppCoreAudioInputMonitor::shared().isRunning();
    const int streams = int(AudioOnlyWindowTestTools::sourceOutputs().size());
    recording.stopRecording();
    QTRY_VERIFY_WITH_TIMEOUT(!recording.isRecording() && model.finalizedURL().has_value(), 15000);
    QVERIFY2(shown, "the window showed no recording while the engine recorded");
    QVERIFY2(!monitoring && streams == 1,
             qPrintable(QStringLiteral("the level monitor ran beside the recording, %1 streams on the microphone").arg(streams)));
  }

  // A start that fails (the sound server gone as Record is pressed) ends the recording the
  // engine announced to the window: Record is there again, and the next opening listens.
  void aStartThatFailsLeavesTheWindowReadyToRecord() {
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    AppCoreAudioWaveformModel& model = AppCoreAudioWaveformModel::shared();
    LogCapture log;
    QVERIFY(openedListening([&] { controller.showWindow(); }));
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillora/native");
    AudioOnlyWindowTestTools::click(controller.waveformView()->recordButton());
    const bool failed = QTest::qWaitFor([&] { return log.contains(QStringLiteral("AppCore recording failed to start: ")); }, 10000);
    if (saved.isEmpty()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", saved);
    QVERIFY(failed);
    QTRY_VERIFY2(!model.isActive() && controller.waveformView()->recordButton()->isVisible(),
                 "the window stays on a recording that never began");
    QCOMPARE(controller.waveformView()->controlRow(), AppCoreAudioOnlyWaveformView::ControlRow::waiting);
    controller.closeWindow();
    QTRY_VERIFY(!controller.window()->isVisible());
    QVERIFY(openedListening([] { RecordingManager::shared().startScreenRecording(RecordingManager::RecordingSource::hotkey); }));
    QVERIFY(controller.waveformView()->recordButton()->isVisible());
  }

  // A start ended before its engine answered (the window closed as Record is pressed; Stop, or
  // Stop and then the close button, as the engine's first word reaches the window) keeps nothing:
  // the window, open or opened again, listens for the next take rather than offering a file that
  // was removed, and a close after the Stop asks for no second stop.
  void aStartEndedBeforeItBeganLeavesNothingOnShow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("closed at Record") << QStringLiteral("close");
    QTest::newRow("stopped at the first word") << QStringLiteral("stop");
    QTest::newRow("stopped, then closed, at the first word") << QStringLiteral("stop, close");
  }
  void aStartEndedBeforeItBeganLeavesNothingOnShow() {
    QFETCH(QString, how);
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    AppCoreAudioWaveformModel& model = AppCoreAudioWaveformModel::shared();
    LogCapture log;
    QVERIFY(openedListening([&] { controller.showWindow(); }));
    bool ended = false;
    const auto end = [&] {
      if (ended || RecordingManager::shared().isRecording()) return;
      ended = true;
      if (how.startsWith(QLatin1String("stop"))) controller.stop();
      if (how.endsWith(QLatin1String("close"))) controller.windowShouldClose();
    };
    QObject watching;
    if (how == QLatin1String("close"))
      connect(controller.waveformView()->recordButton(), &QAbstractButton::clicked, &watching, end);
    else
      connect(&model, &AppCoreAudioWaveformModel::changed, &watching, [&] {
        if (model.isActive()) end();
      });
    AudioOnlyWindowTestTools::click(controller.waveformView()->recordButton());
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    if (!QTest::qWaitFor([&] { return log.contains(QStringLiteral("AppCore recording stopped before it began; nothing kept")); }, 15000))
      QSKIP("the engine answered before the stop");
    QTRY_VERIFY_WITH_TIMEOUT(!RecordingManager::shared().isRecording() && !RecordingManager::shared().isStopUnderWay(), 15000);
    QVERIFY(openedListening([&] {
      if (!controller.window()->isVisible()) controller.showWindow();
    }));
    QVERIFY2(!model.finalizedURL().has_value(), qPrintable(model.finalizedURL().value_or(QUrl()).toLocalFile()));
    QCOMPARE(controller.waveformView()->controlRow(), AppCoreAudioOnlyWaveformView::ControlRow::waiting);
    QVERIFY2(!log.contains(QStringLiteral("recording is already stopping")), "the close asked for a second stop");
  }

  // Record pressed again as the last take is saved waits for that save; the close button pressed
  // in the turn the save ends (its notice) takes that waiting start with it: nothing records once
  // the window is closed.
  void aCloseAsTheWaitingStartLeavesTakesItAlong() {
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    AppCoreAudioWaveformModel& model = AppCoreAudioWaveformModel::shared();
    RecordingManager& recording = RecordingManager::shared();
    const RecordingManagerEnvironment before = recording.environment();
    auto restored = qScopeGuard([&] { recording.setEnvironment(before); });
    bool armed = false, closed = false;
    RecordingManagerEnvironment env = before;
    env.showCaptureNotification = [&](const QString& title, const QString&) {
      if (!armed || closed || title != QLatin1String("Recording Saved")) return;
      closed = true;
      controller.windowShouldClose();
    };
    recording.setEnvironment(env);
    QVERIFY(openedListening([&] { controller.showWindow(); }));
    AudioOnlyWindowTestTools::click(controller.waveformView()->recordButton());
    QTRY_VERIFY_WITH_TIMEOUT(recording.isRecording(), 10000);
    QTest::qWait(1000);
    QObject watching;
    connect(&model, &AppCoreAudioWaveformModel::changed, &watching, [&] {
      if (armed || !model.finalizedURL()) return;
      armed = true;
      controller.recordAgain();
      controller.record();  // waits for the save
    });
    controller.stop();
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
    QTest::qWait(3000);  // the waiting start's engine would have answered
    const bool recorded = recording.isRecording();
    if (recorded) recording.stopRecording();
    QTRY_VERIFY_WITH_TIMEOUT(!recording.isRecording() && !recording.isStopUnderWay(), 15000);
    QVERIFY2(!recorded, "a recording began after its window was closed");
    QVERIFY(!controller.window()->isVisible());
  }

  // The close button during a recording stops it; the next opening shows the finished file and
  // leaves the microphone closed.
  void closingWhileRecordingStopsIt() {
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    AppCoreAudioWaveformModel& model = AppCoreAudioWaveformModel::shared();
    LogCapture log;
    controller.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    AudioOnlyWindowTestTools::click(controller.waveformView()->recordButton());
    QTRY_VERIFY_WITH_TIMEOUT(model.isActive(), 10000);
    QTest::qWait(1000);
    auto* close = controller.window()->findChild<QAbstractButton*>(QString::fromLatin1(ImmersiveWindowButtons::close));
    AudioOnlyWindowTestTools::click(close);
    QTRY_VERIFY(!controller.window()->isVisible());
    QTRY_VERIFY(log.contains(QStringLiteral("🎙️ AppCoreAudioOnly: close teardown finished in ")));
    QTRY_VERIFY_WITH_TIMEOUT(!RecordingManager::shared().isRecording() && model.finalizedURL().has_value(), 15000);
    QVERIFY(QFileInfo::exists(model.finalizedURL()->toLocalFile()));

    controller.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    QTest::qWait(300);
    QVERIFY(!AppCoreAudioInputMonitor::shared().isRunning());
    QTRY_COMPARE(controller.waveformView()->controlRow(), AppCoreAudioOnlyWaveformView::ControlRow::finishedFile);
    QCOMPARE(AudioOnlyWindowTestTools::sourceOutputs().size(), 0);
    controller.closeWindow();
    QTRY_VERIFY(!model.finalizedURL().has_value());
  }

  // Without a sound server the window waits, empty, saying so in the log; the next opening
  // (the server back) listens.
  void withoutASoundServerTheWindowWaitsAndRetries() {
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    LogCapture log;
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillora/native");
    controller.showWindow();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("⚠️ AppCoreAudioInputMonitor: failed to start microphone — ")), 5000);
    if (saved.isEmpty()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", saved);
    QVERIFY(!AppCoreAudioInputMonitor::shared().isRunning());
    QVERIFY(controller.waveformView()->lane()->showsIdleReady());
    QCOMPARE(controller.waveformView()->controlRow(), AppCoreAudioOnlyWaveformView::ControlRow::waiting);
    controller.closeWindow();
    QTRY_VERIFY(!controller.window()->isVisible());
    controller.showWindow();
    QTRY_VERIFY_WITH_TIMEOUT(AppCoreAudioInputMonitor::shared().isRunning(), 5000);
  }

 private:
  // Opens the window by `door` and waits until it shows and listens.
  static bool openedListening(const std::function<void()>& door) {
    door();
    return QTest::qWaitForWindowExposed(AppCoreAudioOnlyWindowController::shared().window()) &&
           QTest::qWaitFor([] { return AppCoreAudioInputMonitor::shared().isRunning(); }, 5000);
  }
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
};

QUILLORA_TEST_MAIN(AppCoreAudioOnlyRecordingSessionTest)
#include "test_app_core_audio_only_recording_session.moc"
