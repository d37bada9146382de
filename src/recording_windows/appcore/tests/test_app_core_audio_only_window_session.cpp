#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "recording/appcore/app_core_audio_input_monitor.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/views/waveform_lane_view.h"
#include "recording_windows/appcore/views/app_core_audio_only_waveform_view.h"
#include "recording_windows/appcore/views/app_core_audio_only_window_controller.h"
#include "fixtures/audio_only_window_test_tools.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "colour_vision/colour_vision_settings.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "recording_windows/appcore/views/app_core_audio_only_window_chrome.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_window_pin_control.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QtTest>
#include <memory>

namespace {

// The window with its own model and monitor, and the outside world it reaches written down.
struct AudioOnlyWindowRig {
  AppCoreAudioWaveformModel model;
  AppCoreAudioInputMonitor monitor{model};
  bool recording = false;
  bool audioOnly = true;
  bool granted = true;
  QStringList calls;
  std::unique_ptr<AppCoreAudioOnlyWindowController> controller;

  AudioOnlyWindowRig() {
    AppCoreAudioOnlyWindowController::Services services;
    services.isRecording = [this] { return recording; };
    services.isAudioOnlyCapture = [this] { return audioOnly; };
    services.stopRecording = [this] { calls << QStringLiteral("stop"); };
    services.startEngineRecording = [this] { calls << QStringLiteral("start"); };
    services.pauseOrResumeEngine = [this](bool paused) { calls << (paused ? QStringLiteral("resume") : QStringLiteral("pause")); };
    services.ensureMicAuthorized = [this](std::function<void(bool)> done) { done(granted); };
    services.showMicrophonePermissionAlert = [this] { calls << QStringLiteral("alert"); };
    controller = std::make_unique<AppCoreAudioOnlyWindowController>(model, monitor, services);
  }
  ~AudioOnlyWindowRig() {
    controller.reset();
    monitor.stop();
  }
};

}  // namespace

class AppCoreAudioOnlyWindowSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  }

  // Two openings: one 560 × 360 window and one stream on the sine source; "Listening…" until the
  // first bars, within a second. The close button hides the window and closes the stream.
  void opensOnceListensAndClosesWithATeardown() {
    AudioOnlyWindowRig rig;
    LogCapture log;
    rig.controller->showWindow();
    rig.controller->showWindow();
    AppCoreAudioOnlyWindow* window = rig.controller->window();
    AppCoreAudioOnlyWaveformView* view = rig.controller->waveformView();
    // What the view shows is noted as the model changes: on a loaded machine the first bars may
    // come while the checks below still wait, and "Listening…" is gone by the time they are done.
    const auto listening = [view] {
      return view->lane()->showsIdleReady() && view->isReadyPulsing() &&
             view->controlRow() == AppCoreAudioOnlyWaveformView::ControlRow::waiting;
    };
    bool listened = listening();
    QObject watching;  // goes before `listened` does; the rig's teardown may still change the model
    connect(&rig.model, &AppCoreAudioWaveformModel::changed, &watching, [&] { listened = listened || listening(); });
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), QSize(560, 360));
    QVERIFY(immersiveWindows().contains(QPointer<QWidget>(window)));
    QTRY_VERIFY(rig.monitor.isRunning());
    const QStringList outputs = AudioOnlyWindowTestTools::sourceOutputs();
    QCOMPARE(outputs.size(), 1);
    QCOMPARE(outputs.first().section(QLatin1Char('\t'), 1, 1), AudioOnlyWindowTestTools::sourceIndex(QStringLiteral("quillora_sine")));
    QTRY_VERIFY(listened);
    QTRY_VERIFY_WITH_TIMEOUT(!view->lane()->showsIdleReady(), 1200);
    QVERIFY(!view->lane()->buckets().empty());
    QVERIFY(!view->isReadyPulsing());

    auto* close = window->findChild<QAbstractButton*>(QString::fromLatin1(ImmersiveWindowButtons::close));
    QVERIFY(close);
    AudioOnlyWindowTestTools::click(close);
    QTRY_VERIFY(!window->isVisible());
    QTRY_VERIFY(log.contains(QStringLiteral("🎙️ AppCoreAudioOnly: close teardown finished in ")));
    QVERIFY(log.contains(QStringLiteral("🎙️ AppCoreAudioOnly: window hidden in ")));
    QVERIFY(!rig.monitor.isRunning());
    QVERIFY(!rig.model.isMonitoring());
    QTRY_COMPARE(AudioOnlyWindowTestTools::sourceOutputs().size(), 0);
    QVERIFY(rig.calls.isEmpty());  // nothing was recording: nothing to stop
    // The window stays; opening it again listens again.
    rig.controller->showWindow();
    QTRY_VERIFY(rig.monitor.isRunning());
  }

  // Record stops the monitor before the engine starts; a finished file is kept across openings
  // and Record again brings the monitor back; closing during an audio-only recording stops it.
  void theActionsReachTheRecordingInOrder() {
    AudioOnlyWindowRig rig;
    rig.controller->showWindow();
    QTRY_VERIFY(rig.monitor.isRunning());
    rig.controller->record();
    QVERIFY(!rig.monitor.isRunning());
    QCOMPARE(rig.calls, QStringList{"start"});
    rig.recording = true;
    rig.controller->record();  // ignored while recording
    rig.model.beginRecording(QStringLiteral("Microphone"));
    auto* view = rig.controller->waveformView();
    QCOMPARE(view->controlRow(), AppCoreAudioOnlyWaveformView::ControlRow::recording);
    rig.controller->togglePauseResume();
    QTRY_COMPARE(rig.calls.size(), 2);
    QCOMPARE(rig.calls.last(), QStringLiteral("pause"));
    rig.model.setPaused(true);
    QCOMPARE(view->pauseResumeButton()->text(), QStringLiteral("Resume"));
    QVERIFY(qAbs(view->recordingDotColor().alphaF() - 0.6) < 0.01);
    rig.controller->togglePauseResume();
    QTRY_COMPARE(rig.calls.last(), QStringLiteral("resume"));

    rig.controller->closeWindow();
    QTRY_COMPARE(rig.calls.last(), QStringLiteral("stop"));
    rig.recording = false;
    rig.model.markFinished(QUrl::fromLocalFile(QStringLiteral("/nonexistent/take.m4a")));
    rig.controller->showWindow();
    QTest::qWait(200);
    QVERIFY(!rig.monitor.isRunning());  // the finished file stays on show
    QVERIFY(rig.model.finalizedURL().has_value());
    rig.controller->recordAgain();
    QVERIFY(rig.monitor.isRunning());
    QVERIFY(!rig.model.finalizedURL());

    // Closing while another engine records leaves that recording alone.
    rig.audioOnly = false;
    rig.recording = true;
    const int calls = rig.calls.size();
    rig.controller->closeWindow();
    QTRY_VERIFY(!rig.monitor.isRunning());
    QCOMPARE(rig.calls.size(), calls);
  }

  // The microphone's permission answers after Record was pressed (it answers on another thread):
  // the monitor stays closed and the window shows the recording, whether the manager counts the
  // start by then (the engine's first word still to come) or only the engine's first word has come.
  void aPermissionAnsweredAfterRecordLeavesTheRecordingOnShow_data() {
    QTest::addColumn<bool>("startCounted");
    QTest::addColumn<bool>("engineSpokeFirst");
    QTest::newRow("the start counted") << true << false;
    QTest::newRow("only the engine's word") << false << true;
  }
  void aPermissionAnsweredAfterRecordLeavesTheRecordingOnShow() {
    QFETCH(bool, startCounted);
    QFETCH(bool, engineSpokeFirst);
    AudioOnlyWindowRig rig;
    rig.controller->showWindow();  // its answer is on its way to the main thread
    rig.controller->record();
    QCOMPARE(rig.calls, QStringList{"start"});
    rig.recording = startCounted;
    if (engineSpokeFirst) rig.model.beginRecording(QStringLiteral("Microphone"));
    QTest::qWait(200);
    if (!engineSpokeFirst) rig.model.beginRecording(QStringLiteral("Microphone"));
    QVERIFY2(rig.model.isActive() &&
                 rig.controller->waveformView()->controlRow() == AppCoreAudioOnlyWaveformView::ControlRow::recording,
             "the window showed no recording while the engine recorded");
    QVERIFY2(!rig.monitor.isRunning(), "the level monitor ran beside the recording");
  }

  void pinningKeepsTheWindowAbove() {
    AudioOnlyWindowRig rig;
    rig.controller->showWindow();
    AppCoreAudioOnlyWindow* window = rig.controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    rig.controller->session().togglePin();
    QVERIFY(rig.controller->session().isWindowPinned());
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QTRY_VERIFY(window->isVisible());
    rig.controller->updatePinState(false);
    QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
    QTRY_VERIFY(window->isVisible());
  }

  // At its default size, in every theme: the title and the window buttons stand out from the
  // window's black (laid over white, the lightest desktop it may float over) by at least 4.5:1,
  // and every text by 4.5:1, 7:1 under high contrast.
  // QUILLORA_THEME_GRABS names a folder for the grabs.
  void titleAndWindowButtonsAreReadableInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void titleAndWindowButtonsAreReadableInEveryTheme() {
    QFETCH(QString, theme);
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setUiTheme(theme);
    AudioOnlyWindowRig rig;
    AppCoreAudioOnlyWindow* window = rig.controller->window();
    ThemedRoot::install(window, settings);
    rig.controller->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), QSize(560, 360));
    QImage grab(window->size(), QImage::Format_ARGB32_Premultiplied);
    grab.fill(Qt::white);
    {
      QPainter painter(&grab);
      painter.drawImage(0, 0, window->grab().toImage());
    }
    const QString grabs = qEnvironmentVariable("QUILLORA_THEME_GRABS");
    if (!grabs.isEmpty()) grab.save(QDir(grabs).filePath(QStringLiteral("audio-only-window-%1.png").arg(theme)));
    QuilloraImmersiveTitleBar* bar = rig.controller->chrome()->chrome()->titleBar();
    QList<QWidget*> parts{bar->titleText()};
    for (const char* name : {ImmersiveWindowButtons::close, ImmersiveWindowButtons::minimize, ImmersiveWindowButtons::zoom})
      parts << bar->findChild<QWidget*>(QString::fromLatin1(name));
    if (bar->pinControl()) parts << bar->pinControl();
    for (QWidget* part : parts) {
      QVERIFY(part && part->isVisible());
      const QRect area(part->mapTo(window, QPoint(0, 0)), part->size());
      const double contrast = PixelContrast::strongestContrast(grab, area);
      QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(part->objectName()).arg(contrast, 0, 'f', 2)));
    }
    // Every text of the window, the title's included, at 4.5:1 (7:1 under high contrast) on what
    // it is drawn on.
    const double textRatio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    QStringList problems;
    QList<std::pair<QWidget*, QString>> texts{{bar->titleText(), QStringLiteral("title")}};
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().trimmed().isEmpty()) texts.append({label, label->text()});
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
      if (button->isVisible() && button->isEnabled() && !button->text().trimmed().isEmpty()) texts.append({button, button->text()});
    for (const auto& [part, text] : texts) {
      const QRect area = QRect(part->mapTo(window, QPoint(0, 0)), part->size()).adjusted(1, 1, -1, -1);
      const double contrast = PixelContrast::strongestContrast(grab, area);
      if (contrast < textRatio) problems << QStringLiteral("\"%1\": %2:1").arg(text.left(40)).arg(contrast, 0, 'f', 2);
    }
    // "Listening…", painted right of the lane's centre beside its dot, while the lane waits for
    // the first sound (held there: the null source may already have sent some).
    auto* waveform = window->findChild<AppCoreAudioOnlyWaveformView*>();
    QVERIFY(waveform);
    waveform->lane()->setShowsIdleReady(true);
    QWidget* canvas = waveform->lane()->canvas();
    QImage waiting(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    waiting.fill(Qt::white);
    {
      QPainter painter(&waiting);
      painter.drawImage(0, 0, window->grab(QRect(canvas->mapTo(window, QPoint(0, 0)), canvas->size())).toImage());
    }
    const QPoint centre = waiting.rect().center();
    const double listening = PixelContrast::strongestContrast(waiting, QRect(centre.x() - 10, centre.y() - 5, 40, 10));
    if (listening < textRatio) problems << QStringLiteral("\"Listening…\": %1:1").arg(listening, 0, 'f', 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
  }

  // The window is black in every theme, so what it draws must read on black whatever the theme
  // makes of its colours (Essential turns them near-black): the level and the waveform at 3:1 at
  // least. And nothing touches the window's edges: the controls and their focus rings keep a
  // margin.
  void theLevelReadsAndTheControlsKeepAMarginInEveryTheme_data() { titleAndWindowButtonsAreReadableInEveryTheme_data(); }
  void theLevelReadsAndTheControlsKeepAMarginInEveryTheme() {
    QFETCH(QString, theme);
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setUiTheme(theme);
    useSettingsForColorVision(settings);
    auto restore = qScopeGuard([] { setColorVisionSettingsSource({}); });
    AudioOnlyWindowRig rig;
    AppCoreAudioOnlyWindow* window = rig.controller->window();
    ThemedRoot::install(window, settings);
    rig.controller->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* meter = window->findChild<LevelMeter*>();
    QVERIFY(meter);
    meter->setLevel(1);
    QImage grab(window->size(), QImage::Format_ARGB32_Premultiplied);
    grab.fill(Qt::white);
    {
      QPainter painter(&grab);
      painter.drawImage(0, 0, window->grab().toImage());
    }
    const QColor black = grab.pixelColor(window->width() / 2, window->height() - 2);
    const QRect level(meter->mapTo(window, QPoint(0, 0)), meter->size());
    const double contrast = PixelContrast::strongestContrast(grab, level, black);
    QVERIFY2(contrast >= 3, qPrintable(QStringLiteral("the level at %1:1 on %2").arg(contrast, 0, 'f', 2).arg(black.name())));

    const QRect inside = window->rect().adjusted(12, 0, -12, -12);
    for (QWidget* part : window->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(part) || qobject_cast<QLabel*>(part);
      if (!control || !part->isVisible() || part->window() != window || part->mapTo(window, QPoint(0, 0)).y() < 60) continue;
      const QRect area(part->mapTo(window, QPoint(0, 0)), part->size());
      QVERIFY2(inside.contains(area), qPrintable(QStringLiteral("%1 at %2,%3 %4×%5 in a %6×%7 window")
                                                     .arg(part->objectName().isEmpty() ? part->metaObject()->className() : part->objectName())
                                                     .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())
                                                     .arg(window->width()).arg(window->height())));
    }
  }

  // Refused access: the alert each time the waiting window opens, and no monitor.
  void refusedMicrophoneAccessShowsTheAlert() {
    AudioOnlyWindowRig rig;
    rig.granted = false;
    rig.controller->showWindow();
    QTRY_COMPARE(rig.calls, QStringList{"alert"});
    rig.controller->showWindow();
    QTRY_COMPARE(rig.calls.size(), 2);
    QVERIFY(!rig.monitor.isRunning());
  }
};

QUILLORA_TEST_MAIN(AppCoreAudioOnlyWindowSessionTest)
#include "test_app_core_audio_only_window_session.moc"
