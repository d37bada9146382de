#include "platform/testing/test_registry.h"

#include "app/tests/camera_app_seed.h"
#include "app/tests/quillora_app_process.h"

#include "app/menu_bar/views/status_menu_builder.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"
#include "settings/store/app_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRect>
#include <QRegularExpression>
#include <QtTest>

namespace {

QStringList cameraDoorsMovies() {
  const QDir videos(QDir::home().filePath(QStringLiteral("Videos")));
  QStringList movies;
  for (const QFileInfo& info : videos.entryInfoList({QStringLiteral("CameraCore-*.mov")}, QDir::Files))
    movies << info.absoluteFilePath();
  return movies;
}

QString cameraDoorsRead(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList cameraDoorsVisibleWindows(int pid) {
  const QString ids = SessionTools::output(QStringLiteral("xdotool"),
                                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(pid)});
  QStringList found = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  found.sort();
  return found;
}

// The visible windows of the application that are 640 × 520: the camera window in its first place.
QStringList cameraDoorsWindows(int pid) {
  QStringList found;
  for (const QString& id : cameraDoorsVisibleWindows(pid)) {
    const QString geometry = SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id.trimmed()});
    if (geometry.contains(QStringLiteral("Geometry: 640x520"))) found << id.trimmed();
  }
  return found;
}

QRect cameraDoorsGeometry(const QString& window) {
  const QHash<QString, int> values = SessionTools::windowGeometry(window);
  if (!values.contains(QStringLiteral("WIDTH"))) return {};
  return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
               values.value(QStringLiteral("HEIGHT")));
}

// The monitor the window opened on: the first one xrandr lists.
QRect cameraDoorsFirstMonitor() {
  const QString text = SessionTools::output(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
  const auto match = QRegularExpression(QStringLiteral("(\\d+)/\\d+x(\\d+)/\\d+\\+(-?\\d+)\\+(-?\\d+)")).match(text);
  if (!match.hasMatch()) return {};
  return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
}

void cameraDoorsClick(const QString& window, int x, int y) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                                   QString::number(x), QString::number(y), QStringLiteral("click"),
                                                   QStringLiteral("1")});
}

// The camera window opened by its hot key once the application's keys are in: its window, or
// none when it did not come.
QString cameraDoorsOpenByHotKey(QuilloraAppProcess& app) {
  if (!app.waitForLine(QStringLiteral("✅ Hotkey verification complete"))) return {};
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
  if (!app.waitForLine(QStringLiteral("📢 CameraCore: Window confirmed visible"))) return {};
  QStringList windows;
  (void)QTest::qWaitFor([&] { return !(windows = cameraDoorsWindows(int(app.processId()))).isEmpty(); }, 5000);
  return windows.isEmpty() ? QString() : windows.first();
}

// How many presses of Down, from the freshly opened tray menu, select the item: the same menu built
// from the same settings here and walked with the same keys (hidden, disabled and separator rows
// are skipped as the menu skips them).
int downPressesTo(const QString& identifier) {
  StatusMenuContext context;
  context.settings = &AppSettings::shared();
  StatusMenuBuilder builder(context);
  std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
  builder.rebuildStatusMenu(menu.get());
  menu->popup(QPoint(100, 100));
  if (!QTest::qWaitForWindowExposed(menu.get())) return -1;
  for (int presses = 1; presses <= menu->actions().size(); ++presses) {
    QTest::keyClick(menu.get(), Qt::Key_Down);
    if (menu->activeAction() && menu->activeAction()->objectName() == identifier) return presses;
  }
  return -1;
}

}  // namespace

class CameraWindowDoorsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // The tray menu's "Open Capture Window" (engine CameraCore) shows the camera window.
  void theTrayMenuOpensTheCaptureWindow() {
    if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    QVERIFY(seed.seed(QVariantMap{{QStringLiteral("RecordingEngine"), QStringLiteral("cameracore")}}));
    const int presses = downPressesTo(QStringLiteral("CameraCoreOpenCaptureWindowItem"));
    QVERIFY(presses > 0);
    TrayHost tray;
    QVERIFY(tray.start());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Dock visibility applied on startup")), qPrintable(app.log()));
    std::optional<QPoint> icon;
    QTRY_VERIFY2_WITH_TIMEOUT((icon = TrayHost::iconCentre(QStringLiteral("Quillora"))).has_value(),
                              qPrintable(TrayHost::windowTree()), 10000);
    app.pump(500);
    // The keys go out once the menu is on screen.
    QVERIFY2(TrayHost::openMenu(*icon, QStringLiteral("Quillora")), "the tray menu did not open");
    QStringList keys{QStringLiteral("key")};
    for (int i = 0; i < presses; ++i) keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    SessionTools::output(QStringLiteral("xdotool"), keys);
    QElapsedTimer clicked;
    clicked.start();
    QStringList windows;
    while ((windows = cameraDoorsWindows(int(app.processId()))).isEmpty() && clicked.elapsed() < 2000) app.pump(50);
    QVERIFY2(!windows.isEmpty(), qPrintable(app.log().right(3000)));
    // The log is written on a thread of its own: its lines may arrive after the window.
    QVERIFY2(app.waitForLine(QStringLiteral("🎬 CameraCore: Opening capture window from menu"), 5000),
             qPrintable(app.log().right(3000)));
    QVERIFY(!app.contains(QStringLiteral("showCameraCoreWindow not wired")));
  }

  void hotKeyShowsTheCameraWindowWhichRecords() {
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    QVERIFY(seed.seed(QVariantMap{{QStringLiteral("RecordingEngine"), QStringLiteral("cameracore")}}));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("🎥 WINDOW: Started camera session on window open")), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 CameraCore: Window confirmed visible")), qPrintable(app.log()));
    QStringList windows;
    QTRY_VERIFY_WITH_TIMEOUT(!(windows = cameraDoorsWindows(int(app.processId()))).isEmpty(), 5000);
    QCOMPARE(windows.size(), 1);
    const QString window = windows.first();
    const QRect frame = cameraDoorsGeometry(window);
    const QRect monitor = cameraDoorsFirstMonitor();
    QVERIFY2(monitor.contains(frame), qPrintable(SessionTools::output(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")})));
    QVERIFY(qAbs(frame.center().x() - monitor.center().x()) <= 2);

    // Start, pause, resume and stop from the window's buttons (Start spans the row; while
    // recording Pause takes the left half and Stop the right).
    const int buttonsY = 520 - 4 - 16 - 24;
    cameraDoorsClick(window, 320, buttonsY);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ CameraCore: Recording started via beginCameraCoreCaptureSession")),
             qPrintable(app.log()));
    app.pump(1500);
    cameraDoorsClick(window, 160, buttonsY);
    QVERIFY2(app.waitForLine(QStringLiteral("⏸️ CameraCore: Recording paused")), qPrintable(app.log()));
    app.pump(500);
    cameraDoorsClick(window, 160, buttonsY);
    QVERIFY2(app.waitForLine(QStringLiteral("▶️ CameraCore: Recording resumed")), qPrintable(app.log()));
    app.pump(1000);
    cameraDoorsClick(window, 480, buttonsY);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ CameraCore: Recording stopped via stopCameraCoreRecording"), 30000),
             qPrintable(app.log()));
    QCOMPARE(cameraDoorsMovies().size(), 1);

    // Closing while recording: hidden at once, the movie finalised and listed, the camera off.
    cameraDoorsClick(window, 320, buttonsY);
    const QString started = QStringLiteral("✅ CameraCore: Recording started via beginCameraCoreCaptureSession");
    QElapsedTimer waiting;
    waiting.start();
    while (app.count(started) < 2 && waiting.elapsed() < 20000) app.pump(200);
    QVERIFY2(app.count(started) == 2, qPrintable(app.log()));
    app.pump(1500);
    SessionTools::output(QStringLiteral("xdotool"),
                         {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                          QStringLiteral("ctrl+w")});
    QTRY_VERIFY_WITH_TIMEOUT(cameraDoorsWindows(int(app.processId())).isEmpty(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(cameraDoorsMovies().size() == 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(cameraDoorsRead(qEnvironmentVariable("XDG_DATA_HOME") +
                                             QStringLiteral("/QuilloraLogs/activity.json"))
                                     .count(QStringLiteral("CameraCore-")) == 2,
                             20000);
    app.pump(500);
    QVERIFY2(app.contains(QStringLiteral("Camera 1 session stopRunning()")), qPrintable(app.log()));
  }

  // Start pressed 0.3 s after Stop, five times over: each start waits for the last movie to be
  // saved and then records; none fails for a camera still finishing.
  void aStartJustAfterAStopRecordsAgain() {
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    QVERIFY(seed.seed(QVariantMap{{QStringLiteral("RecordingEngine"), QStringLiteral("cameracore")}}));
    QuilloraAppProcess app;
    const QString window = cameraDoorsOpenByHotKey(app);
    QVERIFY2(!window.isEmpty(), qPrintable(app.log()));
    const int buttonsY = 520 - 4 - 16 - 24;
    const QString started = QStringLiteral("✅ CameraCore: Recording started via beginCameraCoreCaptureSession");
    const QString stopped = QStringLiteral("✅ CameraCore: Recording stopped via stopCameraCoreRecording");
    cameraDoorsClick(window, 320, buttonsY);
    QVERIFY2(app.waitForLine(started, 30000), qPrintable(app.log()));
    constexpr int kRounds = 5;
    int recorded = 0;
    for (int round = 1; round <= kRounds; ++round) {
      app.pump(1500);
      cameraDoorsClick(window, 480, buttonsY);  // Stop
      app.pump(300);
      cameraDoorsClick(window, 320, buttonsY);  // Start, while the last movie is being saved
      QElapsedTimer waiting;
      waiting.start();
      while (app.count(started) < round + 1 && waiting.elapsed() < 20000) app.pump(200);
      if (app.count(started) == round + 1) ++recorded;
      else break;
    }
    qInfo("Start 0.3 s after Stop recorded %d of %d times", recorded, kRounds);
    QVERIFY2(recorded == kRounds, qPrintable(app.log()));
    app.pump(1500);
    cameraDoorsClick(window, 480, buttonsY);
    QElapsedTimer waiting;
    waiting.start();
    while (app.count(stopped) < kRounds + 1 && waiting.elapsed() < 30000) app.pump(200);
    QCOMPARE(app.count(stopped), kRounds + 1);
    QVERIFY(!app.contains(QStringLiteral("Camera not ready")));
    QCOMPARE(cameraDoorsMovies().size(), kRounds + 1);
  }
};

QUILLORA_TEST_MAIN(CameraWindowDoorsSessionTest)
#include "test_camera_window_doors_session.moc"
