#include "platform/testing/test_registry.h"
#include "capture_targets/launcher_pickers.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/game_client_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

RunningApplication launcherApp(const QString& id, const QString& name,
                               RunningApplication::ActivationPolicy policy = RunningApplication::ActivationPolicy::regular) {
  RunningApplication app;
  app.processIdentifier = 0;
  app.bundleIdentifier = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  app.localizedName = name;
  app.activationPolicy = policy;
  return app;
}

bool writeLauncherFile(const QString& path, const QByteArray& contents) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

}  // namespace

class LauncherPickersTest : public QObject {
  Q_OBJECT
 private slots:
  void runningLaunchersLeaveOutAgentsOurselvesAndNamelessOnes() {
    using Policy = RunningApplication::ActivationPolicy;
    const QList<LauncherPickers::RunningLauncher> launchers = LauncherPickers::runningLaunchers(
        {launcherApp(QStringLiteral("org.example.Zeta"), QStringLiteral("zeta")),
         launcherApp(QStringLiteral("org.example.Agent"), QStringLiteral("Agent"), Policy::accessory),
         launcherApp(QStringLiteral("quillora"), QStringLiteral("Quillora")),
         launcherApp(QString(), QStringLiteral("No id")),
         launcherApp(QStringLiteral("org.example.Daemon"), QString(), Policy::prohibited),
         launcherApp(QStringLiteral("org.example.Alpha"), QStringLiteral("Alpha"))});
    QStringList names;
    for (const auto& l : launchers) names << l.info.name;
    QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("org.example.Daemon"), QStringLiteral("zeta")}));
  }

  void theSearchAndTheSystemAppsRule() {
    QList<LauncherPickers::RunningLauncher> all;
    all << LauncherPickers::RunningLauncher{{QStringLiteral("org.example.Helper"), QStringLiteral("Helper"), {}}, false};
    all << LauncherPickers::RunningLauncher{{QStringLiteral("org.freedesktop.Agent"), QStringLiteral("Agent"), {}}, true};
    QCOMPARE(LauncherPickers::filteredLaunchers(all, QStringLiteral("   "), true).size(), 1);
    QCOMPARE(LauncherPickers::filteredLaunchers(all, QString(), false).size(), 2);
    QCOMPARE(LauncherPickers::filteredLaunchers(all, QStringLiteral("EXAMPLE.HEL"), true).size(), 1);
    QCOMPARE(LauncherPickers::filteredLaunchers(all, QStringLiteral("agent"), true).size(), 0);
    QCOMPARE(LauncherPickers::filteredLaunchers(all, QStringLiteral("agent"), false).size(), 1);
  }

  void systemExecutables_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("system");
    QTest::newRow("libexec") << "/usr/libexec/gsd-xsettings" << true;
    QTest::newRow("lib") << "/usr/lib/x86_64-linux-gnu/agent" << true;
    QTest::newRow("lib64") << "/usr/lib64/agent" << true;
    QTest::newRow("bin") << "/usr/bin/steam" << false;
    QTest::newRow("home") << "/home/me/Games/launcher" << false;
    QTest::newRow("library lookalike") << "/usr/library-apps/x" << true;
    QTest::newRow("unreadable") << "" << false;
  }
  void systemExecutables() {
    QFETCH(QString, path);
    QFETCH(bool, system);
    QCOMPARE(LauncherPickers::isSystemExecutable(path), system);
  }

  void onlyApplicationEntriesRegisterAndNothingTwice() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("applications/games")));
    TestScheduler scheduler;
    NotificationCenter center;
    auto defaults = UserDefaults::makeScratch();
    AppSettings settings(*defaults, center, scheduler);

    const QString text = home.path() + QStringLiteral("/notes.desktop");
    QVERIFY(writeLauncherFile(text, "just some text\n"));
    QVERIFY(!LauncherPickers::registerLauncherFile(settings, text));
    const QString link = home.path() + QStringLiteral("/applications/site.desktop");
    QVERIFY(writeLauncherFile(link, "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n"));
    QVERIFY(!LauncherPickers::registerLauncherFile(settings, link));
    QVERIFY(userRecognizedGameClients(settings).isEmpty());

    const QString app = home.path() + QStringLiteral("/applications/games/org.example.Helper.desktop");
    QVERIFY(writeLauncherFile(app, "[Desktop Entry]\nType=Application\nName=Example Helper\nExec=/bin/false\n"));
    QVERIFY(LauncherPickers::registerLauncherFile(settings, app));
    QVERIFY(LauncherPickers::registerLauncherFile(settings, app));
    const QList<UserRecognizedGameClientEntry> entries = userRecognizedGameClients(settings);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().bundleID, std::optional<QString>(QStringLiteral("games-org.example.Helper")));
    QCOMPARE(entries.first().role, UserRecognizedGameClientRole::launcher);
    QVERIFY(LauncherPickers::isAlreadyAdded(settings, QStringLiteral("games-org.example.Helper")));

    // Names: the running application, else the installed entry, else the identifier.
    QCOMPARE(LauncherPickers::appInfo(QStringLiteral("games-org.example.Helper"), {}).name, QStringLiteral("Example Helper"));
    QCOMPARE(LauncherPickers::appInfo(QStringLiteral("games-org.example.Helper"),
                                      {launcherApp(QStringLiteral("games-org.example.Helper"), QStringLiteral("Running"))})
                 .name,
             QStringLiteral("Running"));
    const AppInfo unknown = LauncherPickers::appInfo(QStringLiteral("org.example.Gone"), {});
    QCOMPARE(unknown.name, QStringLiteral("org.example.Gone"));
    QVERIFY(unknown.icon.isNull());
    qputenv("XDG_DATA_HOME", previousDataHome);
  }
};

QUILLORA_TEST_MAIN(LauncherPickersTest)
#include "test_launcher_pickers.moc"
