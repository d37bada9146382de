// The camera a screen or AppCore recording writes is the camera its bubble shows, with the real
// start-up wiring and two synthetic cameras (A at 1280 × 720 and B at 640 × 480, told apart in the
// movie by the speed of their moving bar in the 320-pixel inset: 60 px/s and 120 px/s). A camera
// chosen a few seconds into a recording, by the engine's camera card, by a preferences import or
// by the bus's camera switch, is refused in words: the bubble stays on the recording's camera, the
// movie goes on with it, and no other camera streams. A recording of every display lays the camera
// into the file of the display the bubble is on.
#include "platform/testing/test_registry.h"

#include "app/tests/camera_door_support.h"
#include "app/tests/camera_inset_reading.h"
#include "camera/engine/camera_headless_capture_service.h"
#include "camera_windows/pip/camera_overlay_capture_service.h"
#include "camera_windows/pip/camera_overlay_manager.h"
#include "camera_windows/pip/camera_overlay_window_controller.h"
#include "platform/capture/display_helpers.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/camera_power_control.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QtTest>

namespace {

using CameraDoors::callActionsBus;

const QString kBubbleRecordingCameraA = QStringLiteral("synthetic:A");
const QString kBubbleRecordingCameraB = QStringLiteral("synthetic:B");

void bubbleRecordingPlug(const QString& name, const QString& format) {
  SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
  description.formats.push_back(*SyntheticCamera::parseFormat(format));
  CameraDeviceRegistry::shared().plug(SyntheticCamera::make(description));
}

QSet<QString> bubbleRecordingStreams() {
  QSet<QString> names;
  for (const auto& device : CameraDeviceRegistry::shared().devices())
    if (device->isStreaming()) names << device->localizedName();
  return names;
}

// The camera the bubble films while it is on screen; empty without a bubble.
QString bubbleRecordingCamera() {
  CameraOverlayManager& overlay = CameraOverlayManager::shared();
  const auto input = overlay.isOverlayOnScreen() ? overlay.service().videoInput() : nullptr;
  return input ? input->localizedName() : QString();
}

void bubbleRecordingRun(int ms) {
  QElapsedTimer timer;
  timer.start();
  do QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  while (timer.elapsed() < ms);
}

QStringList bubbleRecordingMovies() {
  QStringList found;
  for (const QFileInfo& info :
       QDir(StandardFolders::movies()).entryInfoList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files))
    found << info.absoluteFilePath();
  return found;
}

QString bubbleRecordingMethod(const char* action) { return QString::fromLatin1(action); }

// The screen holding the bubble's centre.
QScreen* bubbleRecordingScreen() {
  QWidget* bubble = CameraOverlayManager::shared().windowController()->window();
  return QGuiApplication::screenAt(bubble->geometry().center());
}

}  // namespace

class CameraBubbleRecordingSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  std::unique_ptr<RecordingAlertPresenter> m_alerts;
  std::unique_ptr<QWidget> m_page;

  AppSettings& settings() { return AppSettings::shared(); }
  RecordingManager& manager() { return RecordingManager::shared(); }

  void setCameraSwitch(const QString& engine, bool on) {
    if (engine == QLatin1String("sc")) CameraPowerControl::installed()->setMobilityCoreCameraEnabled(on, "Hotkey");
    else CameraPowerControl::installed()->setAppCoreCameraEnabled(on, "Hotkey");
  }

  // The engine chosen with camera A and its switch on, the bubble up showing A.
  bool prepare(const QString& engine, const QString& target, QString* why) {
    setCameraSwitch(QStringLiteral("sc"), false);
    setCameraSwitch(QStringLiteral("appcore"), false);
    settings().setRecordingEngine(engine);
    settings().setRecordingTarget(target);
    settings().setSelectedCameraDeviceID(kBubbleRecordingCameraA);
    settings().setAppCoreCameraDeviceID(kBubbleRecordingCameraA);
    setCameraSwitch(engine, true);
    if (!QTest::qWaitFor([] { return bubbleRecordingCamera() == QLatin1String("A"); }, 10000)) {
      *why = QStringLiteral("the bubble shows '%1'").arg(bubbleRecordingCamera());
      return false;
    }
    return true;
  }

  bool startRecording(QString* why) {
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    if (!QTest::qWaitFor([this] { return manager().isRecording() && CameraHeadlessCaptureService::shared().isDeliveringFrames(); },
                         20000)) {
      *why = QStringLiteral("the recording with its camera did not start");
      return false;
    }
    return true;
  }

  // The movie the recording saved, once it is saved; empty when none came.
  QString stopRecording(const QStringList& before) {
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QString saved;
    (void)QTest::qWaitFor(
        [&] {
          if (manager().isRecording() || manager().isStopInProgress()) return false;
          for (const QString& movie : bubbleRecordingMovies())
            if (!before.contains(movie)) saved = movie;
          return !saved.isEmpty();
        },
        30000);
    return saved;
  }

  // The doors, each taken three times.
  static void cameraDoors() {
    QTest::addColumn<QString>("door");
    for (const char* door : {"card", "import", "bus"})
      for (int take = 1; take <= 3; ++take) QTest::addRow("%s, %d", door, take) << QString::fromLatin1(door);
  }
  void refusesACameraChosenDuringARecording(const QString& engine) {
    QFETCH(QString, door);
    QString why;
    QVERIFY2(prepare(engine, QStringLiteral("main"), &why), qPrintable(why));
    const QStringList before = bubbleRecordingMovies();
    QVERIFY2(startRecording(&why), qPrintable(why));
    bubbleRecordingRun(3000);
    m_alerts->alerts.clear();

    const bool switchedOff = door == QLatin1String("bus");
    if (door == QLatin1String("card")) {
      const QString done = CameraDoors::chooseOnEngineCard(m_page.get(), kBubbleRecordingCameraB);
      QCOMPARE(done, QStringLiteral("card: %1 camera %2").arg(engine, kBubbleRecordingCameraB));
    } else if (door == QLatin1String("import")) {
      QVERIFY(CameraDoors::importCameraChoices(kBubbleRecordingCameraB));
    } else {
      QVERIFY(callActionsBus(bubbleRecordingMethod("ToggleCamera")));
      bubbleRecordingRun(1000);
      QVERIFY(callActionsBus(bubbleRecordingMethod("ToggleCamera")));
    }

    // From the change on: what the bubble shows is what streams, and that is the recording's camera.
    const QString expected = switchedOff ? QString() : QStringLiteral("A");
    const QSet<QString> streamingExpected = switchedOff ? QSet<QString>() : QSet<QString>{expected};
    QElapsedTimer watched;
    watched.start();
    bubbleRecordingRun(1000);  // a switched-off camera is let go in the background
    while (watched.elapsed() < 4000) {
      bubbleRecordingRun(100);
      QCOMPARE(bubbleRecordingCamera(), expected);
      QCOMPARE(bubbleRecordingStreams(), streamingExpected);
    }
    // Refused in words, once (an import run as root also hears that the web pages cannot open).
    QStringList alerted;
    for (const AlertRequest& alert : m_alerts->alerts) alerted << alert.title + QStringLiteral(": ") + alert.message;
    QVERIFY2(m_alerts->titles().count(QStringLiteral("Cannot Change Camera")) == 1, qPrintable(alerted.join('\n')));
    QCOMPARE(engine == QLatin1String("sc") ? settings().selectedCameraDeviceID() : settings().appCoreCameraDeviceID(),
             kBubbleRecordingCameraA);

    const QString movie = stopRecording(before);
    QVERIFY2(!movie.isEmpty(), "no movie was saved");
    const QRect inset(1520, 855, 320, 180);
    const CameraInsetReading::InsetBar early = CameraInsetReading::insetBar(movie, inset, 0.5, 2.5);
    // The last 2.5 s: well after the change, which came 3 s in and was watched for 5 s.
    const double duration = MediaTools::ffprobe(movie)
                                .value(QStringLiteral("format"))
                                .toObject()
                                .value(QStringLiteral("duration"))
                                .toString()
                                .toDouble();
    QVERIFY2(duration > 7, qPrintable(QString::number(duration)));
    const CameraInsetReading::InsetBar late = CameraInsetReading::insetBar(movie, inset, duration - 2.7, duration - 0.2);
    const auto said = [](const CameraInsetReading::InsetBar& bar) {
      return QStringLiteral("%1 px/s, the bar in %2 of %3 pictures")
          .arg(bar.pixelsPerSecond)
          .arg(bar.withBar)
          .arg(bar.samples);
    };
    qInfo("inset before the change: %s; after it: %s", qPrintable(said(early)), qPrintable(said(late)));
    QVERIFY2(std::abs(early.pixelsPerSecond - 60) <= 15, qPrintable(said(early)));
    if (switchedOff) {
      QVERIFY2(late.samples >= 20 && late.withBar == 0, qPrintable(said(late)));
    } else {
      QVERIFY2(late.samples >= 20 && std::abs(late.pixelsPerSecond - 60) <= 15, qPrintable(said(late)));
    }
  }

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    bubbleRecordingPlug(QStringLiteral("A"), QStringLiteral("1280x720@30"));
    bubbleRecordingPlug(QStringLiteral("B"), QStringLiteral("640x480@30"));
    m_alerts = std::make_unique<RecordingAlertPresenter>();
    settings().setRecordMicrophone(false);
    settings().setAppCoreMicrophoneEnabled(false);
    settings().setDisplayMode(QStringLiteral("multi"));
    settings().setCameraPreviewEnabled(true);
    settings().setCameraSizePreset(QStringLiteral("medium"));
    settings().setCameraMirrorEnabled(false);
    settings().setCameraPiPNormalizedX(0.95);
    settings().setCameraPiPNormalizedY(0.05);
    m_page = CameraDoors::startWithRecordingTab(QSize(900, 1600));
  }
  // A failed step leaves no recording behind for the next one.
  void cleanup() {
    if (manager().isRecording() || manager().isStartPending()) stopRecording(bubbleRecordingMovies());
  }
  void cleanupTestCase() {
    if (manager().isRecording()) stopRecording(bubbleRecordingMovies());
    setCameraSwitch(QStringLiteral("sc"), false);
    setCameraSwitch(QStringLiteral("appcore"), false);
    bubbleRecordingRun(500);
    m_page.reset();
    UserDefaults::synchronizeAll();
    m_alerts.reset();
    m_home.reset();
  }

  // Camera B chosen 3 s into a recording of camera A: refused in words, the bubble stays on A, A
  // alone streams, and the movie's inset moves at A's speed to its end. The bus's camera switch
  // turns the camera off (never refused: the bubble goes, nothing streams, the inset ends) and is
  // refused switching it on again.
  void aCameraChosenDuringAnAppCoreRecordingIsRefused_data() { cameraDoors(); }
  void aCameraChosenDuringAnAppCoreRecordingIsRefused() {
    refusesACameraChosenDuringARecording(QStringLiteral("appcore"));
  }
  void aCameraChosenDuringAScreenRecordingIsRefused_data() { cameraDoors(); }
  void aCameraChosenDuringAScreenRecordingIsRefused() { refusesACameraChosenDuringARecording(QStringLiteral("sc")); }

  // An all-displays recording (the screen engine's): the camera is in the file of the display the
  // bubble is on, and the other display's file has none.
  void anAllDisplaysRecordingLaysTheCameraWhereTheBubbleIs_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("bubbleScreen");
    QTest::newRow("sc, bubble on display 1") << "sc" << 0;
    QTest::newRow("sc, bubble on display 2") << "sc" << 1;
  }
  void anAllDisplaysRecordingLaysTheCameraWhereTheBubbleIs() {
    QFETCH(QString, engine);
    QFETCH(int, bubbleScreen);
    QString why;
    QVERIFY2(prepare(engine, QStringLiteral("all"), &why), qPrintable(why));
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QWidget* bubble = CameraOverlayManager::shared().windowController()->window();
    QScreen* target = screens.at(bubbleScreen);
    const QRect home = bubble->geometry();
    if (target != bubbleRecordingScreen()) {
      const QRect onIt = home.translated(target->geometry().x() - bubble->screen()->geometry().x(), 0);
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(bubble->winId()),
                                                       QString::number(onIt.x()), QString::number(onIt.y())});
      QTRY_COMPARE_WITH_TIMEOUT(bubbleRecordingScreen(), target, 5000);
    }
    const QString bubbleDisplay = QString::number(displayID(target));
    const QStringList before = bubbleRecordingMovies();
    QVERIFY2(startRecording(&why), qPrintable(why));
    bubbleRecordingRun(3000);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QStringList made;
    QVERIFY(QTest::qWaitFor(
        [&] {
          made.clear();
          for (const QString& movie : bubbleRecordingMovies())
            if (!before.contains(movie)) made << movie;
          return !manager().isRecording() && !manager().isStopInProgress() && made.size() == 2;
        },
        30000));
    if (bubbleScreen != 0) {
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(bubble->winId()),
                                                       QString::number(home.x()), QString::number(home.y())});
      QTRY_COMPARE_WITH_TIMEOUT(bubbleRecordingScreen(), screens.first(), 5000);
    }
    // Each display's file shows its display at the top left of its frame: the inset at the same place.
    const QRect inset(1520, 855, 320, 180);
    int withCamera = 0;
    for (const QString& movie : made) {
      const bool bubblesFile = QFileInfo(movie).completeBaseName().contains(bubbleDisplay);
      const CameraInsetReading::InsetBar bar = CameraInsetReading::insetBar(movie, inset, 0.5, 2.5);
      qInfo("%s: the bar in %d of %d pictures, %g px/s", qPrintable(QFileInfo(movie).fileName()), bar.withBar, bar.samples,
            bar.pixelsPerSecond);
      if (bubblesFile) {
        ++withCamera;
        QVERIFY2(std::abs(bar.pixelsPerSecond - 60) <= 15, qPrintable(movie));
      } else {
        QVERIFY2(bar.samples >= 10 && bar.withBar == 0, qPrintable(movie));
      }
    }
    QCOMPARE(withCamera, 1);
  }
};

QUILLORA_TEST_MAIN(CameraBubbleRecordingSessionTest)
#include "test_camera_bubble_recording_session.moc"
