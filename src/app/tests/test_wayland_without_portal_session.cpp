// A Wayland desktop that offers no screenshot portal (this session's bus has none): the
// application says so and saves nothing, instead of a black picture of XWayland's root window.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

QStringList noticesTitled(const QString& title) {
  QStringList bodies;
  for (const DBusMockCall& call : dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"),
                                                QStringLiteral("/org/freedesktop/Notifications")))
    if (call.method == QLatin1String("Notify") && call.arguments.value(3).toString() == title)
      bodies << call.arguments.value(4).toString();
  return bodies;
}

}  // namespace

class WaylandWithoutPortalSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void noPortalMeansNoScreenshotAndSaysWhy() {
    TestEnvironment::IsolatedHome home;
    dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"));
    // What a Wayland session tells its programs; the windows still go to this session's X server.
    qputenv("XDG_SESSION_TYPE", "wayland");
    QuilloraAppProcess app;
    qputenv("XDG_SESSION_TYPE", "x11");
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("🪟 Wayland session")), qPrintable(app.log()));

    QProcess launcher;
    launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("take-screenshot")});
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(noticesTitled(QStringLiteral("Screenshot Not Saved")),
                              QStringList{QStringLiteral("This desktop offers no screenshot service.")}, 30000);
    QDirIterator pictures(home.path(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(!pictures.hasNext());
    QFile history(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuilloraLogs/activity.json"));
    QVERIFY(!history.open(QIODevice::ReadOnly) || !history.readAll().contains("Screenshot"));
  }
};

QUILLORA_TEST_MAIN(WaylandWithoutPortalSessionTest)
#include "test_wayland_without_portal_session.moc"
