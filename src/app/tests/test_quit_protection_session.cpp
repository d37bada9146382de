// Quitting from the tray menu of the real application while it records, with quit protection
// on and off.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

namespace {

void seedQuitSettings(bool protection) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
  seed.set(QStringLiteral("RecordingTarget"), QStringLiteral("main"));
  seed.set(QStringLiteral("RecordMicrophone"), false);
  seed.set(QStringLiteral("QuitProtectionEnabled"), protection);
  seed.set(QStringLiteral("QuitProtectionOverlayDuration"), 2.0);
  QVERIFY(seed.synchronize());
}

// The tray menu's last item, "Quit Quillora", chosen by keyboard.
void quitFromTheTrayMenu() {
  std::optional<QPoint> icon;
  QTRY_VERIFY2_WITH_TIMEOUT((icon = TrayHost::iconCentre(QStringLiteral("Quillora"))).has_value(),
                            qPrintable(TrayHost::windowTree()), 10000);
  QVERIFY2(TrayHost::openMenu(*icon, QStringLiteral("Quillora")), "the tray menu never showed");
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
}

bool quitOverlayShown() {
  return !SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                           QStringLiteral("--name"), QStringLiteral("^Quit Blocked$")})
              .trimmed()
              .isEmpty();
}

int quitBanners() {
  int n = 0;
  for (const DBusMockCall& call : dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"),
                                                QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify")))
    if (call.arguments.value(3).toString() == QStringLiteral("Quit Blocked")) ++n;
  return n;
}

QStringList quitMovies() {
  QStringList movies;
  const QDir videos(QDir::home().filePath(QStringLiteral("Videos")));
  for (const QFileInfo& info : videos.entryInfoList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files))
    movies << info.absoluteFilePath();
  return movies;
}

bool startRecording(QuilloraAppProcess& app) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
  return app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully"));
}

}  // namespace

class QuitProtectionSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
  }

  // Blocked: explained by an overlay clicks pass through and a banner; both go by themselves.
  void aQuitWhileRecordingIsHeldBackAndExplained() {
    TestEnvironment::IsolatedHome home;
    seedQuitSettings(true);
    TrayHost tray;
    QVERIFY(tray.start());
    QPushButton beneath(QStringLiteral("beneath"));
    beneath.setGeometry(760, 440, 400, 200);  // under the middle of the primary monitor
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    int clicks = 0;
    connect(&beneath, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    const int bannersBefore = quitBanners();

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log().right(2000)));
    QVERIFY2(startRecording(app), qPrintable(app.log().right(2000)));
    quitFromTheTrayMenu();
    QVERIFY2(app.waitForLine(QStringLiteral("🚫 Quit blocked: Recording in progress")), qPrintable(app.log().right(2000)));
    QTRY_VERIFY_WITH_TIMEOUT(quitOverlayShown(), 3000);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("960"),
                                                     QStringLiteral("540"), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(quitBanners() - bannersBefore, 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!quitOverlayShown(), 6000);
    app.pump(500);
    QVERIFY(!app.contains(QStringLiteral("👋 Quillora: exited cleanly")));

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(2000)));
  }

  // Allowed (protection off): the recording is stopped and its file finished before the exit.
  void anAllowedQuitFinishesTheRecordingFirst() {
    TestEnvironment::IsolatedHome home;
    seedQuitSettings(false);
    TrayHost tray;
    QVERIFY(tray.start());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log().right(2000)));
    QVERIFY2(startRecording(app), qPrintable(app.log().right(2000)));
    app.pump(2000);
    quitFromTheTrayMenu();
    QVERIFY2(app.waitForLine(QStringLiteral("ℹ️ Quit protection disabled - allowing quit")), qPrintable(app.log().right(2000)));
    QVERIFY2(app.waitForLine(QStringLiteral("👋 Quillora: exited cleanly"), 20000), qPrintable(app.log().right(2000)));
    QVERIFY(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")));
    const QStringList movies = quitMovies();
    QCOMPARE(movies.size(), 1);
    const QJsonObject probe = MediaTools::ffprobe(movies.first());
    const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(seconds > 1.0, qPrintable(QString::number(seconds)));
  }
};

QUILLORA_TEST_MAIN(QuitProtectionSessionTest)
#include "test_quit_protection_session.moc"
