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

// The settings window of the running copy: its only large window (the tray's are small).
QString settingsWindowOf(QuilloraAppProcess& app) {
  for (int waited = 0; waited < 15000; waited += 250) {
    app.pump(250);
    const QString ids = SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                         QStringLiteral("--class"), QStringLiteral("quillora")});
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const QHash<QString, int> frame = SessionTools::windowGeometry(id);
      if (frame.value("WIDTH") > 600 && frame.value("HEIGHT") > 600) return id;
    }
  }
  return {};
}

// A click on a screenshot format's button of the Screenshots tab, where the window opens.
void chooseScreenshotFormat(QuilloraAppProcess& app, const QString& window, int column) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                                   QString::number(141 + 120 * column), QStringLiteral("405"),
                                                   QStringLiteral("click"), QStringLiteral("1")});
  app.pump(1500);
}

QByteArray settingsBytes() {
  QFile file(settingsFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

  // The whole configuration folder on a full 1 MB volume: the start, a change in the Settings
  // window and one on the bus leave the settings file as it was, and one notice says the disk is
  // full. With room again the next change saves them all, and the next start has every setting.
  void aFullDiskKeepsTheSettingsFileWholeAndSaysSoOnce() {
    TestEnvironment::IsolatedHome home;
    const QStringList excludedApps{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("signal-desktop")};
    {
      UserDefaults seed(UserDefaults::defaultDomain(), settingsFolder());
      seed.set(QStringLiteral("ScreenshotFormat"), QStringLiteral("png"));
      seed.set(QStringLiteral("ExcludedAppsFromWindowCapture"), excludedApps);
      seed.set(QStringLiteral("ExcludedAppsFromMobilityCoreRecording"), excludedApps);
      QVERIFY(seed.synchronize());
    }
    const QByteArray good = settingsBytes();
    const QString configuration = qEnvironmentVariable("XDG_CONFIG_HOME");
    TmpfsMount volume(configuration, 1 << 20);
    if (!volume.isMounted()) QSKIP(qPrintable(volume.error()));
    QDir().mkpath(settingsFolder());
    {
      QFile file(settingsFile());
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write(good) == good.size());
    }
    QVERIFY(volume.fill());
    {
      QuilloraAppProcess app;
      QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
      app.pump(1500);
      QCOMPARE(settingsBytes(), good);
      runHotkeyAction(QStringLiteral("show_settings"));
      const QString window = settingsWindowOf(app);
      QVERIFY(!window.isEmpty());
      app.pump(1000);
      chooseScreenshotFormat(app, window, 1);  // JPEG
      QCOMPARE(settingsBytes(), good);
      changeASetting(QStringLiteral("appcore"));
      app.pump(1500);
      QCOMPARE(settingsBytes(), good);
      const QStringList said = troubleNoticeBodies(QStringLiteral("Settings Cannot Be Saved"));
      QVERIFY2(said.size() == 1, qPrintable(said.join(QLatin1Char('\n')) + QLatin1Char('\n') + app.log().right(3000)));
      QVERIFY2(said.first().contains(QStringLiteral("the disk is full")), qPrintable(said.first()));
      QVERIFY(troubleNoticeBodies(QStringLiteral("Settings Could Not Be Read")).isEmpty());

      volume.release();
      chooseScreenshotFormat(app, window, 2);  // TIFF
      const QByteArray saved = settingsBytes();
      QVERIFY2(saved.contains("\"TIFF\""), "the change with room again was not saved");
      QVERIFY2(saved.contains("\"appcore\""), "the change on the full disk was not saved with it");
      QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
      QVERIFY2(app.waitForExit(30000), qPrintable(app.log().right(3000)));
    }
    QuilloraAppProcess again;
    QVERIFY2(again.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(again.log()));
    QVERIFY2(again.contains(QStringLiteral("📥 AppSettings: Loaded recording engine preference: 'appcore'")),
             qPrintable(again.log()));
    QVERIFY(::kill(pid_t(again.processId()), SIGTERM) == 0);
    QVERIFY2(again.waitForExit(30000), qPrintable(again.log().right(3000)));
    UserDefaults reread(UserDefaults::defaultDomain(), settingsFolder());
    QCOMPARE(reread.stringValue(QStringLiteral("ScreenshotFormat")), std::optional<QString>(QStringLiteral("TIFF")));
    QCOMPARE(reread.stringArrayValue(QStringLiteral("ExcludedAppsFromWindowCapture")), std::optional<QStringList>(excludedApps));
    QCOMPARE(reread.stringArrayValue(QStringLiteral("ExcludedAppsFromMobilityCoreRecording")),
             std::optional<QStringList>(excludedApps));
    QVERIFY(troubleNoticeBodies(QStringLiteral("Settings Could Not Be Read")).isEmpty());
    QVERIFY(QDir(settingsFolder()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).isEmpty());
  }

  // Started under a file size limit smaller than its settings (a shell's `ulimit -f`), Quillora
  // is not ended by the kernel at its first save: the save fails, the file stays as it was, and
  // one notice gives the reason.
  void aFileSizeLimitKeepsTheSettingsFileWholeAndSaysSoOnce() {
    TestEnvironment::IsolatedHome home;
    QStringList excludedApps;
    for (int n = 0; n < 300; ++n) excludedApps << QStringLiteral("org.example.ExcludedApplication%1").arg(n);
    {
      UserDefaults seed(UserDefaults::defaultDomain(), settingsFolder());
      seed.set(QStringLiteral("ScreenshotFormat"), QStringLiteral("png"));
      seed.set(QStringLiteral("ExcludedAppsFromWindowCapture"), excludedApps);
      QVERIFY(seed.synchronize());
    }
    const QByteArray good = settingsBytes();
    constexpr int kLimit = 4096;
    QVERIFY(good.size() > 2 * kLimit);
    QuilloraAppProcess app(QStringLiteral("/usr/bin/prlimit"),
                           {QStringLiteral("--fsize=%1:%1").arg(kLimit), QStringLiteral("--"),
                            testBuildPath(QUILLORA_EXECUTABLE)});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log().right(3000)));
    changeASetting(QStringLiteral("appcore"));
    app.pump(1500);
    changeASetting(QStringLiteral("sc"));
    app.pump(1500);
    QVERIFY2(!app.waitForExit(0), qPrintable(app.log().right(3000)));
    QCOMPARE(settingsBytes(), good);
    const QStringList said = troubleNoticeBodies(QStringLiteral("Settings Cannot Be Saved"));
    QVERIFY2(said.size() == 1, qPrintable(said.join(QLatin1Char('\n')) + QLatin1Char('\n') + app.log().right(3000)));
    QVERIFY2(said.first().contains(QStringLiteral("larger than this system allows")), qPrintable(said.first()));
    QVERIFY(QDir(settingsFolder()).entryList({QStringLiteral(".*.save-*")}, QDir::Files | QDir::Hidden).isEmpty());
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
