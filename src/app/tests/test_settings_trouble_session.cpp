// The settings file's troubles reach the user, once: a damaged file is set aside and a notice
// names the copy; a settings folder that cannot be written says so when the first change cannot
// be saved, and not again for the changes after it.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>
#include <signal.h>

namespace {

const QString kTroubleNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kTroubleNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

QString settingsFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"); }
QString settingsFile() { return settingsFolder() + QStringLiteral("/com.orbitalquarry.Quillora.json"); }

// The notices sent with `title`, as their bodies.
QStringList troubleNoticeBodies(const QString& title) {
  QStringList bodies;
  for (const DBusMockCall& call : dbusMockCalls(kTroubleNotifications, kTroubleNotificationsPath, QStringLiteral("Notify")))
    if (call.arguments.value(3).toString() == title) bodies << call.arguments.value(4).toString();
  return bodies;
}

// A setting changed through the application's own bus door (its recording engine).
void changeASetting(const QString& engine) {
  SessionTools::output(QStringLiteral("gdbus"),
                       {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                        QStringLiteral("com.orbitalquarry.Quillora"), QStringLiteral("--object-path"),
                        QStringLiteral("/com/orbitalquarry/Quillora/Actions"), QStringLiteral("--method"),
                        QStringLiteral("com.orbitalquarry.Quillora.Actions.SetRecordingEngine"), engine});
}

// Seeds the settings and puts the settings folder on a volume of its own with the file on it.
// `volume` stays empty (the test skipped) where no volume can be mounted.
void settingsFolderOnItsOwnVolume(std::unique_ptr<TmpfsMount>& volume) {
  {
    UserDefaults seed(UserDefaults::defaultDomain(), settingsFolder());
    seed.set(QStringLiteral("ScreenshotFormat"), QStringLiteral("png"));
    QVERIFY(seed.synchronize());
  }
  QFile file(settingsFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray settings = file.readAll();
  file.close();
  auto mounted = std::make_unique<TmpfsMount>(settingsFolder(), 1 << 20);
  if (!mounted->isMounted()) QSKIP(qPrintable(mounted->error()));
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(settings) == settings.size());
  file.close();
  volume = std::move(mounted);
}

void makeSettingsFolderReadOnly() {
  QProcess remount;
  remount.start(QStringLiteral("/usr/bin/mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), settingsFolder()});
  QVERIFY(remount.waitForFinished(10000) && remount.exitCode() == 0);
}

void runHotkeyAction(const QString& action) {
  SessionTools::output(QStringLiteral("gdbus"),
                       {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                        QStringLiteral("com.orbitalquarry.Quillora"), QStringLiteral("--object-path"),
                        QStringLiteral("/com/orbitalquarry/Quillora/Actions"), QStringLiteral("--method"),
                        QStringLiteral("com.orbitalquarry.Quillora.Actions.RunHotkeyAction"), action});
}

}  // namespace

class SettingsTroubleSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }
  void init() { clearDBusMockCalls(kTroubleNotifications, kTroubleNotificationsPath); }

  void aDamagedFileIsSetAsideAndSaidOnce() {
    TestEnvironment::IsolatedHome home;
    {
      UserDefaults seed(UserDefaults::defaultDomain(), settingsFolder());
      seed.set(QStringLiteral("ScreenshotFormat"), QStringLiteral("jpeg"));
      QVERIFY(seed.synchronize());
    }
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    QVERIFY(file.resize(whole.size() / 2));  // cut off mid-write
    file.close();

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    app.pump(1500);
    const QStringList copies =
        QDir(settingsFolder()).entryList({QStringLiteral("com.orbitalquarry.Quillora.json.damaged-*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QStringList said = troubleNoticeBodies(QStringLiteral("Settings Could Not Be Read"));
    QVERIFY2(said.size() == 1, qPrintable(said.join(QLatin1Char('\n')) + QLatin1Char('\n') + app.log().right(3000)));
    QVERIFY2(said.first().contains(QDir(settingsFolder()).filePath(copies.first())), qPrintable(said.first()));
    QVERIFY(said.first().contains(QStringLiteral("default")));
    // The copy is the damaged file as it was.
    QFile copy(QDir(settingsFolder()).filePath(copies.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), whole.left(whole.size() / 2));
    QVERIFY(troubleNoticeBodies(QStringLiteral("Settings Cannot Be Saved")).isEmpty());
  }

  void aFolderThatCannotBeWrittenIsSaidAtTheFirstChangeOnly() {
    TestEnvironment::IsolatedHome home;
    std::unique_ptr<TmpfsMount> volume;
    settingsFolderOnItsOwnVolume(volume);
    if (QTest::currentTestFailed() || !volume) return;
    makeSettingsFolderReadOnly();
    if (QTest::currentTestFailed()) return;

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    app.pump(1000);
    changeASetting(QStringLiteral("appcore"));
    app.pump(1500);
    changeASetting(QStringLiteral("sc"));
    app.pump(1500);
    const QStringList said = troubleNoticeBodies(QStringLiteral("Settings Cannot Be Saved"));
    QVERIFY2(said.size() == 1, qPrintable(said.join(QLatin1Char('\n')) + QLatin1Char('\n') + app.log().right(3000)));
    QVERIFY2(said.first().contains(settingsFile()), qPrintable(said.first()));
    QVERIFY2(said.first().contains(QStringLiteral("until Quillora quits")), qPrintable(said.first()));
    QVERIFY(troubleNoticeBodies(QStringLiteral("Settings Could Not Be Read")).isEmpty());
  }

  // What the quit itself keeps (the open settings window's frame) in a folder that cannot be
  // written: the failure is told before Quillora leaves, not found by the last save after its
  // event loop has gone.
  void aChangeKeptByTheQuitIsSaidBeforeLeaving_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void aChangeKeptByTheQuitIsSaidBeforeLeaving() {
    QFETCH(int, signalNumber);
    TestEnvironment::IsolatedHome home;
    std::unique_ptr<TmpfsMount> volume;
    settingsFolderOnItsOwnVolume(volume);
    if (QTest::currentTestFailed() || !volume) return;

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    runHotkeyAction(QStringLiteral("show_settings"));
    app.pump(3000);
    // Everything so far is on file; from here nothing can be saved, and only the quit saves.
    makeSettingsFolderReadOnly();
    if (QTest::currentTestFailed()) return;
    app.pump(500);
    QVERIFY(troubleNoticeBodies(QStringLiteral("Settings Cannot Be Saved")).isEmpty());
    QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
    QVERIFY2(app.waitForExit(30000), qPrintable(app.log().right(3000)));
    QVERIFY2(app.contains(QStringLiteral("Saved settings window frame (window is open)")), qPrintable(app.log().right(3000)));
    const QStringList said = troubleNoticeBodies(QStringLiteral("Settings Cannot Be Saved"));
    QVERIFY2(said.size() == 1, qPrintable(said.join(QLatin1Char('\n')) + QLatin1Char('\n') + app.log().right(3000)));
    QVERIFY2(said.first().contains(settingsFile()), qPrintable(said.first()));
  }
};

QUILLORA_TEST_MAIN(SettingsTroubleSessionTest)
#include "test_settings_trouble_session.moc"
