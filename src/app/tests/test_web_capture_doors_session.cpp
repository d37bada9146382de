// The running application's doors to the web-capture browser: its hot key, which asks through the
// launch picker.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QFile>
#include <QStringList>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// The visible top-level windows of this size (the browser windows carry no title to search for;
// the window manager's frame sits between them and the root), read in one call.
QStringList webCaptureDoorsWindows(const QSize& size) {
  const QString text = SessionTools::output(
      QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--maxdepth"),
                                  QStringLiteral("2"), QStringLiteral("--name"), QStringLiteral(".*"), QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
  const QString wanted = QStringLiteral("Geometry: %1x%2").arg(size.width()).arg(size.height());
  QStringList out;
  QString window;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QStringLiteral("Window "))) window = line.mid(7).trimmed();
    else if (line.trimmed() == wanted) out << window;
  }
  return out;
}

void webCaptureDoorsSeed(bool network) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("WebCaptureNetworkEnabled"), network);
  QVERIFY(seed.synchronize());
}

}  // namespace

class WebCaptureDoorsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    // The application's web views start Chromium, which refuses its sandbox under root (as tests
    // may run); the process inherits this.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }

  void theHotKeyShowsTheLaunchPicker() {
    TestEnvironment::IsolatedHome home;
    webCaptureDoorsSeed(true);
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("🔥 Registered hotkey: Shift+Super+8 for Web Capture")), qPrintable(app.log()));

    QVERIFY(webCaptureDoorsWindows(QSize(480, 400)).isEmpty());
    // The web engine is a module of its own: the idle tray copy has none of it mapped.
    for (const char* library : {"libquillora_web.so", "libQt6WebEngineCore", "libQt6Quick", "libQt6Qml"})
      QVERIFY2(!app.maps(QLatin1String(library)), library);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+8")});
    QVERIFY2(app.waitForLine(QStringLiteral("🎯 Hotkey triggered: web_capture")), qPrintable(app.log()));
    // With no browser window open the key asks which kind of window to open; none opens yet.
    QTRY_VERIFY_WITH_TIMEOUT(!webCaptureDoorsWindows(QSize(480, 400)).isEmpty(), 15000);
    // The door loaded the module from beside the executable, and the engine with it.
    QVERIFY2(app.waitForLine(QStringLiteral("🌐 Web: module loaded")), qPrintable(app.log()));
    QVERIFY(app.maps(QStringLiteral("libquillora_web.so")));
    QVERIFY(app.maps(QStringLiteral("libQt6WebEngineCore")));
    app.pump(500);
    QVERIFY(webCaptureDoorsWindows(QSize(900, 700)).isEmpty());
    // Escape in the picker takes it down again and opens nothing.
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY_WITH_TIMEOUT(webCaptureDoorsWindows(QSize(480, 400)).isEmpty(), 5000);
    app.pump(500);
    QVERIFY(webCaptureDoorsWindows(QSize(900, 700)).isEmpty());
  }

  // A copy whose web engine cannot start says why the window cannot open, each time it is asked,
  // and the tray goes on: the key works again and the process stays up. Without its web module
  // (a broken installation), and as the root user without the engine's sandbox, which the engine
  // answers by ending the whole process.
  void whenTheEngineCannotStartTheDoorSaysSoAndTheTrayGoesOn_data() {
    QTest::addColumn<bool>("withoutModule");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("module missing") << true << QStringLiteral("⚠️ Web: the web module could not be loaded");
    QTest::newRow("root without sandbox") << false << QStringLiteral("⚠️ Web: not loading the web module as the root user");
  }
  void whenTheEngineCannotStartTheDoorSaysSoAndTheTrayGoesOn() {
    QFETCH(bool, withoutModule);
    QFETCH(QString, logLine);
    if (!withoutModule && ::geteuid() != 0) QSKIP("needs the root user");
    TestEnvironment::IsolatedHome home;
    webCaptureDoorsSeed(true);
    QTemporaryDir alone;
    QVERIFY(alone.isValid());
    QString program = testBuildPath(QUILLORA_EXECUTABLE);
    if (withoutModule) {
      const QString copy = alone.filePath(QStringLiteral("quillora"));
      QVERIFY(QFile::copy(program, copy));
      program = copy;
    } else {
      qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    }
    QuilloraAppProcess app(program, {});
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    for (int press = 1; press <= 2; ++press) {
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+8")});
      QTRY_COMPARE_WITH_TIMEOUT(SessionTools::visibleWindowsTitled(QStringLiteral("Quillora")).size(), 1, 10000);
      app.pump(300);
      QCOMPARE(app.count(QStringLiteral("🎯 Hotkey triggered: web_capture")), press);
      QVERIFY2(app.contains(logLine), qPrintable(app.log()));
      // Escape answers the notice; nothing else opened.
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
      QTRY_VERIFY_WITH_TIMEOUT(SessionTools::visibleWindowsTitled(QStringLiteral("Quillora")).isEmpty(), 5000);
      QVERIFY(webCaptureDoorsWindows(QSize(480, 400)).isEmpty());
    }
    QVERIFY(!app.maps(QStringLiteral("libQt6WebEngineCore")));
    QVERIFY(!app.waitForExit(500));
  }

  void withNetworkingOffTheKeyIsNotTaken() {
    TestEnvironment::IsolatedHome home;
    webCaptureDoorsSeed(false);
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+8")});
    app.pump(800);
    QVERIFY2(!app.contains(QStringLiteral("🎯 Hotkey triggered: web_capture")), qPrintable(app.log()));
    QVERIFY(webCaptureDoorsWindows(QSize(900, 700)).isEmpty());
  }
};

QUILLORA_TEST_MAIN(WebCaptureDoorsSessionTest)
#include "test_web_capture_doors_session.moc"
