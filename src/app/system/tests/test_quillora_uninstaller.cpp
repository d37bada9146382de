#include "platform/testing/test_registry.h"

#include "app/system/login_launch_manager.h"
#include "app/system/quillora_uninstaller.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void touchFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("x");
}

// A home whose path holds a single quote, with the XDG folders under it.
struct QuotedHome {
  TestEnvironment::IsolatedHome isolated;
  QString root = isolated.filePath(QStringLiteral("it's home"));
  QuotedHome() {
    QDir().mkpath(root);
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/.cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/run"));
    QDir().mkpath(root + "/run");
  }
};

// Stands in for polkit's pkcheck, answering with the given exit status.
QString fakePkcheck(const QString& folder, int status) {
  const QString path = folder + QStringLiteral("/pkcheck");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(status).toUtf8());
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

bool uninstallLogSays(const QString& path, const char* words) {
  QFile log(path);
  return log.open(QIODevice::ReadOnly) && log.readAll().contains(words);
}

}  // namespace

class QuilloraUninstallerTest : public QObject {
  Q_OBJECT

 private slots:
  void shellQuotingKeepsEveryCharacter() {
    QCOMPARE(QuilloraUninstaller::shellQuoted("/a b"), QStringLiteral("'/a b'"));
    QCOMPARE(QuilloraUninstaller::shellQuoted("it's"), QStringLiteral("'it'\\''s'"));
    QCOMPARE(QuilloraUninstaller::shellQuoted("$(rm -rf ~)"), QStringLiteral("'$(rm -rf ~)'"));
    QuotedHome home;
    const QString script = QuilloraUninstaller::buildUninstallScript(
        home.root + "/Quillora.AppImage", QuilloraUninstaller::removedPaths(), 1, home.root + "/run/log");
    QFile file(home.root + "/check.sh");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    QProcess bash;
    bash.start("/bin/bash", {"-n", file.fileName()});
    QVERIFY(bash.waitForFinished(5000));
    QVERIFY2(bash.exitCode() == 0, bash.readAllStandardError().constData());
    for (const QString& path : QuilloraUninstaller::removedPaths()) QVERIFY(path.startsWith(home.root));
  }

  // Authenticated: log-in entries and preferences go at once; the script waits for Quillora to
  // be gone, then removes only its own folders and keeps the installed program.
  void anAuthenticatedUninstallRemovesOnlyOurFilesOnceWeAreGone() {
    QuotedHome home;
    for (const QString& path : QuilloraUninstaller::removedPaths()) touchFile(path.endsWith(".desktop") ? path : path + "/f");
    const QString video = home.root + "/Videos/keep.mov";
    const QString otherData = home.root + "/.local/share/Other/keep";
    const QString otherConfig = home.root + "/.config/autostart/other.desktop";
    for (const QString& path : {video, otherData, otherConfig}) touchFile(path);

    QProcess owner;  // stands in for the quitting Quillora
    owner.start("/bin/sleep", {"30"});
    QVERIFY(owner.waitForStarted());
    UserDefaults defaults(QStringLiteral("com.orbitalquarry.Quillora"), StandardFolders::configuration());
    defaults.set("LaunchAtLogin", true);
    QVERIFY(defaults.synchronize());
    LoginLaunchManager login(defaults, AutostartEntries(), "/usr/bin/quillora");

    QuilloraUninstaller::Environment env;
    env.pkcheck = fakePkcheck(home.root, 0);
    env.processID = owner.processId();
    env.program = "/usr/bin/quillora";
    env.loginLaunch = &login;
    env.defaults = &defaults;
    int terminated = 0;
    env.terminate = [&] { ++terminated; };
    QuilloraUninstaller uninstaller(env);
    std::optional<UninstallAuthenticationResult> result;
    uninstaller.performUninstall([&](UninstallAuthenticationResult r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    QCOMPARE(*result, UninstallAuthenticationResult::authenticated);
    QCOMPARE(terminated, 1);
    QVERIFY(!QFile::exists(AutostartEntries().ourEntryPath()));
    QVERIFY(!defaults.boolValue("LaunchAtLogin").has_value());

    QTest::qWait(800);  // the owner still runs: nothing of its data goes yet
    QVERIFY(QFile::exists(home.root + "/.local/share/QuilloraLogs/f"));
    owner.kill();
    owner.waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(uninstallLogSays(uninstaller.logPath(), "program_files_kept"), 10000);
    for (const QString& path : QuilloraUninstaller::removedPaths()) QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString& path : {video, otherData, otherConfig}) QVERIFY2(QFile::exists(path), qPrintable(path));
    QFile log(uninstaller.logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ quillora_uninstall ok program_files_kept$)",
                                QRegularExpression::MultilineOption)
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
    // The script removes itself last.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(home.root + "/run").entryList({"quillora_uninstall_*.sh"}, QDir::Files).isEmpty(), 5000);
  }

  void withoutAuthenticationNothingIsTouched_data() {
    QTest::addColumn<int>("status");  // -1: no pkcheck at all
    QTest::addColumn<int>("expected");
    QTest::newRow("cancelled") << 3 << int(UninstallAuthenticationResult::cancelled);
    QTest::newRow("not authorised") << 1 << int(UninstallAuthenticationResult::unavailable);
    QTest::newRow("no polkit") << -1 << int(UninstallAuthenticationResult::unavailable);
  }
  void withoutAuthenticationNothingIsTouched() {
    QFETCH(int, status);
    QFETCH(int, expected);
    QuotedHome home;
    for (const QString& path : QuilloraUninstaller::removedPaths()) touchFile(path.endsWith(".desktop") ? path : path + "/f");
    QuilloraUninstaller::Environment env;
    env.pkcheck = status < 0 ? home.root + "/missing/pkcheck" : fakePkcheck(home.root, status);
    int terminated = 0;
    env.terminate = [&] { ++terminated; };
    QuilloraUninstaller uninstaller(env);
    std::optional<UninstallAuthenticationResult> result;
    uninstaller.performUninstall([&](UninstallAuthenticationResult r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    QCOMPARE(int(*result), expected);
    QCOMPARE(terminated, 0);
    QTest::qWait(300);
    for (const QString& path : QuilloraUninstaller::removedPaths()) QVERIFY(QFileInfo::exists(path));
    QVERIFY(!QFile::exists(uninstaller.logPath()));
  }
};

QUILLORA_TEST_MAIN(QuilloraUninstallerTest)
#include "test_quillora_uninstaller.moc"
