// Running applications as the window list shows them: identifiers from the launch environment or
// the desktop entries, names, and the activation policy from how the windows are managed.
#include "platform/testing/test_registry.h"
#include "platform/desktop/running_applications.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

DesktopEntry entry(const QString& id, const QString& name, const QString& wmClass = QString(), const QString& icon = QString()) {
  DesktopEntry e;
  e.id = id;
  e.name = name;
  e.startupWMClass = wmClass;
  e.icon = icon;
  return e;
}

// A process whose environment says it was launched from `desktopFile`, for itself or not.
struct Launched {
  QProcess process;
  Launched(const QString& desktopFile, bool forItself) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), desktopFile);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), forItself ? QStringLiteral("export GIO_LAUNCHED_DESKTOP_FILE_PID=$$; exec sleep 30")
                                                   : QStringLiteral("export GIO_LAUNCHED_DESKTOP_FILE_PID=1; exec sleep 30")});
    process.waitForStarted();
    // Until exec has replaced the shell and laid out the new environment: only then does the
    // process's environment hold the pid (the name changes a moment before).
    const QString environ = QStringLiteral("/proc/%1/environ").arg(process.processId());
    (void)QTest::qWaitFor([&environ] {
      QFile file(environ);
      return file.open(QIODevice::ReadOnly) && file.readAll().contains("GIO_LAUNCHED_DESKTOP_FILE_PID=");
    }, 10000);
  }
  ~Launched() {
    process.kill();
    process.waitForFinished();
  }
  qint32 pid() const { return qint32(process.processId()); }
};

}  // namespace

class RunningApplicationsTest : public QObject {
  Q_OBJECT
 private slots:
  void identifiersAndNames() {
    const QList<DesktopEntry> entries{entry("Helper", "Named Like The Class"), entry("org.example.Helper", "Helper Tool", "Helper", "helper-icon"),
                                      entry("org.example.Launched", "Launched App", QString(), "launched")};
    // StartupWMClass wins over an entry named like the class.
    auto identity = RunningApplications::identify(0, QStringLiteral("Helper"), entries);
    QCOMPARE(identity.bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.Helper")));
    QCOMPARE(identity.name, QStringLiteral("Helper Tool"));
    QCOMPARE(identity.iconName, QStringLiteral("helper-icon"));
    identity = RunningApplications::identify(0, QStringLiteral("Other"), entries);
    QCOMPARE(identity.bundleIdentifier, std::optional<QString>(QStringLiteral("Other")));
    QCOMPARE(identity.name, QStringLiteral("Other"));

    // The launch environment names the application only for the process it was meant for.
    Launched launched(QStringLiteral("/usr/share/applications/org.example.Launched.desktop"), true);
    identity = RunningApplications::identify(launched.pid(), QStringLiteral("sleep"), entries);
    QCOMPARE(identity.bundleIdentifier, std::optional<QString>(QStringLiteral("org.example.Launched")));
    QCOMPARE(identity.name, QStringLiteral("Launched App"));
    Launched inherited(QStringLiteral("/usr/share/applications/org.example.Launched.desktop"), false);
    identity = RunningApplications::identify(inherited.pid(), QString(), entries);
    QCOMPARE(identity.bundleIdentifier, std::nullopt);
    QCOMPARE(identity.name, QStringLiteral("sleep"));  // /proc/<pid>/comm
    QCOMPARE(RunningApplications::parentProcessID(launched.pid()), qint32(QCoreApplication::applicationPid()));
    QCOMPARE(RunningApplications::parentProcessID(0), 0);

    identity = RunningApplications::identify(qint32(QCoreApplication::applicationPid()), QStringLiteral("x"), entries);
    QCOMPARE(identity.bundleIdentifier, std::optional<QString>(QStringLiteral("quillora")));
  }

  void activationPolicyFollowsTheWindows() {
    using Policy = RunningApplication::ActivationPolicy;
    const QList<WindowOwnerFacts> owners{{10, "Editor", true, false}, {20, "Clock", true, true},
                                         {30, "Daemon", false, false}, {10, "Editor", true, true},
                                         {40, "Mixed", false, false}, {40, "Mixed", true, true}, {0, "NoPid", true, false}};
    const QList<RunningApplication> apps = RunningApplications::fromWindowOwners(owners, {});
    QCOMPARE(apps.size(), 4);
    QCOMPARE(apps[0].processIdentifier, 10);
    QCOMPARE(apps[0].activationPolicy, Policy::regular);
    QCOMPARE(apps[1].activationPolicy, Policy::accessory);
    QCOMPARE(apps[2].activationPolicy, Policy::prohibited);
    QCOMPARE(apps[3].activationPolicy, Policy::accessory);
  }
};

QUILLORA_TEST_MAIN(RunningApplicationsTest)
#include "test_running_applications.moc"
