#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/tests/camera_app_seed.h"
#include "app/tests/camera_inset_reading.h"
#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <algorithm>

namespace {

QStringList cameraPiPMovies() {
  const QDir videos(QDir::home().filePath(QStringLiteral("Videos")));
  QStringList movies;
  for (const QFileInfo& info : videos.entryInfoList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files))
    movies << info.absoluteFilePath();
  return movies;
}

// One frame of the movie, `at` seconds in, as RGB rows.
struct CameraPiPFrame {
  int width = 0;
  int height = 0;
  QByteArray rgb;

  CameraPiPFrame(const QString& path, double at) {
    for (const QJsonValue& stream : MediaTools::ffprobe(path).value(QStringLiteral("streams")).toArray())
      if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) {
        width = stream.toObject().value(QStringLiteral("width")).toInt();
        height = stream.toObject().value(QStringLiteral("height")).toInt();
      }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                                            QString::number(at), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
                                            QStringLiteral("1"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                            QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    ffmpeg.waitForFinished(60000);
    rgb = ffmpeg.readAllStandardOutput();
  }
  bool complete() const { return width > 0 && rgb.size() == qsizetype(width) * height * 3; }
  QColor at(int x, int y) const {
    const auto* p = reinterpret_cast<const uchar*>(rgb.constData()) + (qsizetype(y) * width + x) * 3;
    return QColor(p[0], p[1], p[2]);
  }
  // The median blue of a run of pixels on one row.
  int medianBlue(int x0, int x1, int y) const {
    std::vector<int> values;
    for (int x = x0; x < x1; ++x) values.push_back(at(x, y).blue());
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  }
};

bool cameraPiPNear(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

// One visible camera bubble of the application, medium-sized at the stored bottom-right place;
// `geometry` receives what xwininfo says of it.
bool cameraPiPBubbleInPlace(qint64 pid, QString* geometry) {
  const QStringList ids = SessionTools::output(QStringLiteral("xdotool"),
                                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                                QStringLiteral("^Camera$")})
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  *geometry = ids.join(QLatin1Char(' '));
  if (ids.size() != 1) return false;
  *geometry = SessionTools::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), ids.first()});
  return geometry->contains(QStringLiteral("Absolute upper-left X:  1520")) &&
         geometry->contains(QStringLiteral("Absolute upper-left Y:  855")) &&
         geometry->contains(QStringLiteral("Width: 320")) && geometry->contains(QStringLiteral("Height: 180"));
}

// The AppCore camera switched on by its hot key, and its bubble up in its place; false (with what
// was seen in `geometry`) when either does not come.
bool cameraPiPAppCoreBubbleUp(QuilloraAppProcess& app, QString* geometry) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+c")});
  if (!app.waitForLine(QStringLiteral("📹 CameraPowerController[Hotkey]: Setting AppCore appCoreCameraEnabled -> true"))) {
    *geometry = app.log();
    return false;
  }
  return QTest::qWaitFor([&] { return cameraPiPBubbleInPlace(app.processId(), geometry); }, 10000);
}

}  // namespace

// A screen recording started from its hot key with the overlay camera on carries the synthetic
// camera's picture at the bottom right, through the real doors of the application.
class CameraPiPRecordingSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void hotKeyRecordingCarriesTheCamera_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("switchedOn");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("cameraConnected");
    QTest::newRow("sc") << "sc" << "Setting MobilityCore cameraEnabled -> true" << "MobilityCore" << true;
    QTest::newRow("appcore") << "appcore" << "Setting AppCore appCoreCameraEnabled -> true" << "AppCore Pipeline" << true;
    QTest::newRow("sc, no camera") << "sc" << "Setting MobilityCore cameraEnabled -> true" << "MobilityCore" << false;
  }
  void hotKeyRecordingCarriesTheCamera() {
    QFETCH(QString, engine);
    QFETCH(QString, switchedOn);
    QFETCH(QString, prefix);
    QFETCH(bool, cameraConnected);
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    const QVariantMap settings{{QStringLiteral("RecordingEngine"), engine},
                               {QStringLiteral("RecordingTarget"), QStringLiteral("main")},
                               {QStringLiteral("RecordMicrophone"), false},
                               {QStringLiteral("AppCoreMicrophoneEnabled"), false},
                               {QStringLiteral("CameraSizePreset"), QStringLiteral("medium")},
                               {QStringLiteral("CameraPiPNormalizedX"), 0.95},
                               {QStringLiteral("CameraPiPNormalizedY"), 0.05}};
    QVERIFY(seed.seed(settings, cameraConnected));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));

    // The camera switch from its hot key (the AppCore one always starts off).
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+c")});
    QVERIFY2(app.waitForLine(QStringLiteral("📹 CameraPowerController[Hotkey]: ") + switchedOn), qPrintable(app.log()));
    if (cameraConnected) {
      // The camera bubble comes up at the stored position: one window, the medium size.
      QString geometry;
      QTRY_VERIFY2_WITH_TIMEOUT(cameraPiPBubbleInPlace(app.processId(), &geometry), qPrintable(geometry), 10000);
    }
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral(" recording started successfully")), qPrintable(app.log()));
    if (cameraConnected) {
      QVERIFY2(app.waitForLine(QStringLiteral("📹 ") + prefix + QStringLiteral(": Headless camera started (720p, fps=30)")),
               qPrintable(app.log()));
      QVERIFY2(app.waitForLine(QStringLiteral("📹 CameraPiPCompositor: Frame 1 - PiP: 320×180, cornerRadius: 13.5px (proportional)")),
               qPrintable(app.log()));
    } else {
      // No camera: the recording goes on without the picture.
      QVERIFY2(app.waitForLine(QStringLiteral("⚠️ ") + prefix + QStringLiteral(": Failed to setup headless camera: ")),
               qPrintable(app.log()));
    }
    app.pump(5000);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
    const QStringList movies = cameraPiPMovies();
    QCOMPARE(movies.size(), 1);
    if (!cameraConnected) {
      QVERIFY(!app.contains(QStringLiteral("📹 CameraPiPCompositor: Frame ")));
      return;
    }
    QVERIFY2(app.waitForLine(QStringLiteral("⏹️ CameraHeadless: Stopped and hardware released")), qPrintable(app.log()));
    const CameraPiPFrame frame(movies.first(), 3.0);
    QVERIFY(frame.complete());
    QCOMPARE(frame.width, 1920);
    QCOMPARE(frame.height, 1080);
    // The synthetic picture: blue grows left to right (either way round when mirrored), red 64.
    const int y = 855 + 150;
    const int left = frame.medianBlue(1530, 1590, y);
    const int right = frame.medianBlue(1770, 1830, y);
    QVERIFY2(std::abs(right - left) > 100, qPrintable(QStringLiteral("blue %1 … %2").arg(left).arg(right)));
    QVERIFY2(std::abs(frame.at(1680, y).red() - 64) < 30 || frame.at(1680, y).red() > 230,
             qPrintable(frame.at(1680, y).name()));
    // The rounded corner and everything outside the picture show the screen.
    QVERIFY(cameraPiPNear(frame.at(1520, 855), frame.at(1510, 845)));
    QVERIFY(cameraPiPNear(frame.at(1919, 1079), frame.at(1910, 845)));
    QVERIFY(cameraPiPNear(frame.at(0, 0), frame.at(10, 10)));
  }

  // AppCore with two cameras: the recording's picture-in-picture is the camera chosen for the
  // engine (and the bubble), read back from the movie by the frame numbers that camera draws in
  // its top row (the other camera is 4:3, whose top row the 16:9 picture crops away).
  void theAppCoreInsetIsTheChosenCamera() {
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    const QVariantMap settings{{QStringLiteral("RecordingEngine"), QStringLiteral("appcore")},
                               {QStringLiteral("RecordingTarget"), QStringLiteral("main")},
                               {QStringLiteral("AppCoreMicrophoneEnabled"), false},
                               {QStringLiteral("AppCoreCameraDeviceID"), QStringLiteral("synthetic:B")},
                               {QStringLiteral("CameraSizePreset"), QStringLiteral("medium")},
                               {QStringLiteral("CameraPiPNormalizedX"), 0.95},
                               {QStringLiteral("CameraPiPNormalizedY"), 0.05}};
    QVERIFY(seed.seed(settings, false, {{QStringLiteral("A"), "640x480@30"}, {QStringLiteral("B"), "1280x720@30"}}));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QString geometry;
    QVERIFY2(cameraPiPAppCoreBubbleUp(app, &geometry), qPrintable(geometry));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral(" recording started successfully")), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("📹 CameraPiPCompositor: Frame 1 - PiP: 320×180")), qPrintable(app.log()));
    app.pump(3000);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
    const QStringList movies = cameraPiPMovies();
    QCOMPARE(movies.size(), 1);
    const QRect inset(1520, 855, 320, 180);
    qint64 best = 0;
    for (bool mirrored : {false, true})
      best = std::max(best, CameraInsetReading::longestNumberRun(
                                CameraInsetReading::insetFrameNumbers(movies.first(), inset, mirrored)));
    // B's frames in order through a good part of the movie (its moving bar hides the number in a
    // few of them): a second at the least.
    const qint64 frames = MediaTools::countFrames(movies.first()).frames.value(0);
    QVERIFY2(best >= 30, qPrintable(QStringLiteral("B's numbers run over %1 of its frames (the movie has %2)").arg(best).arg(frames)));
  }

  // The camera and its preview already on when the application starts: the bubble comes up at
  // launch, with picture-in-picture switched on to match, without waiting for a settings change.
  void theBubbleFollowsTheSettingsFoundAtLaunch() {
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    const QVariantMap settings{{QStringLiteral("RecordingEngine"), QStringLiteral("sc")},
                               {QStringLiteral("CameraEnabled"), true},
                               {QStringLiteral("CameraPreviewEnabled"), true},
                               {QStringLiteral("CameraPiPEnabled"), false},
                               {QStringLiteral("CameraSizePreset"), QStringLiteral("medium")},
                               {QStringLiteral("CameraPiPNormalizedX"), 0.95},
                               {QStringLiteral("CameraPiPNormalizedY"), 0.05}};
    QVERIFY(seed.seed(settings));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QString geometry;
    QTRY_VERIFY2_WITH_TIMEOUT(cameraPiPBubbleInPlace(app.processId(), &geometry), qPrintable(geometry), 10000);
    app.stop();
    UserDefaults stored(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
    QCOMPARE(stored.boolValue(QStringLiteral("CameraPiPEnabled")), std::optional<bool>(true));
  }

  // The engine changed on the bus 50 ms after an AppCore recording with the camera was asked for,
  // while that start waits for its engine: refused with its reason (the bus answers so), and the recording goes on
  // with its camera inset and its control bar; once it is saved its camera is released.
  void anEngineChangeWhileTheStartIsPendingIsRefused() {
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    QVERIFY(seed.seed(QVariantMap{{QStringLiteral("RecordingEngine"), QStringLiteral("appcore")},
                                  {QStringLiteral("RecordingTarget"), QStringLiteral("main")},
                                  {QStringLiteral("AppCoreMicrophoneEnabled"), false}}));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QString geometry;
    QVERIFY2(cameraPiPAppCoreBubbleUp(app, &geometry), qPrintable(geometry));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    app.pump(50);
    const AppBusCall refused = callAppAction(QStringLiteral("SetRecordingEngine"), {QStringLiteral("cameracore")});
    QVERIFY2(refused.exitCode != 0 && refused.output.contains(QStringLiteral("cannot change while a recording")),
             qPrintable(refused.output));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ AppCore recording started successfully"), 30000), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("📹 CameraPiPCompositor: Frame 1 - PiP: ")), qPrintable(app.log()));
    QVERIFY2(!app.contains(QStringLiteral("🔧 AppSettings: Recording engine changed to 'cameracore'")), qPrintable(app.log()));
    QVERIFY(app.contains(QStringLiteral("🚫 Engine change blocked: a recording is starting")));
    app.pump(2000);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("⏹️ CameraHeadless: Stopped and hardware released")), qPrintable(app.log()));
    QCOMPARE(cameraPiPMovies().size(), 1);
  }
};

QUILLORA_TEST_MAIN(CameraPiPRecordingSessionTest)
#include "test_camera_pip_recording_session.moc"
