// KDE's session itself (scripts/test-session --wayland --desktop kde): KDE's own pieces serve it
// where the tests and the application look for them, the session's stand-ins keep what KDE must
// not take, and stopping a session ends every process it started, by activation too, and nothing
// that is not its own.
#include "platform/testing/test_registry.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

qint64 ownerPid(const QString& name) {
  const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(name);
  return pid.isValid() ? qint64(pid.value()) : 0;
}

// The processes whose HOME is `home`: what a session started, each by its PID and name.
QStringList processesOfHome(const QString& home) {
  const QByteArray wanted = "HOME=" + QFile::encodeName(home);
  QStringList found;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!pid.front().isDigit()) continue;
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(wanted)) continue;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    found << pid + QLatin1Char(' ') + (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString());
  }
  return found;
}

// Running and not a zombie (what an orphan is until someone reaps it).
bool isRunning(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray fields = stat.readAll();
  const qsizetype end = fields.lastIndexOf(") ");
  return end >= 0 && fields.mid(end + 2, 1) != "Z";
}

}  // namespace

class TestKdeDesktop : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_KDE_SESSION(); }

  void kdesPiecesServeTheSession() {
    QCOMPARE(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    QCOMPARE(qEnvironmentVariable("KDE_FULL_SESSION"), QStringLiteral("true"));
    QVERIFY(qEnvironmentVariableIsEmpty("XAUTHORITY"));
    // The portal front end took KDE's backend, which the bus started for it.
    QVERIFY(ownerPid(QStringLiteral("org.freedesktop.portal.Desktop")) > 0);
    QVERIFY(ownerPid(QStringLiteral("org.freedesktop.impl.portal.desktop.kde")) > 0);
    // KDE's shortcut component is KWin's own, as on Plasma 5.27, and it answers.
    const qint64 kwin = ownerPid(QStringLiteral("org.kde.KWin"));
    QVERIFY(kwin > 0);
    QCOMPARE(ownerPid(QStringLiteral("org.kde.kglobalaccel")), kwin);
    const QDBusMessage components = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
                                       QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("allComponents")),
        QDBus::Block, 5000);
    QVERIFY2(components.type() == QDBusMessage::ReplyMessage, qPrintable(components.errorMessage()));
    // Notices go to the session's stand-in, which records them; nothing of KDE's took its name.
    const QDBusMessage calls = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls")),
        QDBus::Block, 5000);
    QVERIFY2(calls.type() == QDBusMessage::ReplyMessage, qPrintable(calls.errorMessage()));
    // KWin's own frames, the tests' reference: two outputs side by side.
    QCOMPARE(KdeDesktop::kwinFrame(QStringLiteral("Virtual-0")).size(), QSize(1920, 1080));
    QCOMPARE(KdeDesktop::kwinFrame(QStringLiteral("Virtual-1")).size(), QSize(1920, 1080));
    QCOMPARE(KdeDesktop::kwinFrame().size(), QSize(3840, 1080));
  }

  // Sessions started and stopped (start/stop, as a developer uses them), KDE's and GNOME's, whose
  // buses start portal backends by activation. A backend stopped by SIGSTOP cannot leave by itself
  // when its desktop goes: once the session is stopped, it is gone with every other process of the
  // session and the tree. What is not the session's stays: this session's own backend, and a
  // program of the same name whose bus address only begins like the stopped session's.
  void stoppingTheSessionEndsEveryProcess_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("backends");
    QTest::addColumn<QStringList>("programs");
    QTest::newRow("kde") << QStringLiteral("kde") << QStringList{QStringLiteral("org.freedesktop.impl.portal.desktop.kde")}
                         << QStringList{QStringLiteral("kwin_wayland"), QStringLiteral("Xwayland"), QStringLiteral("xdg-desktop-por"),
                                        QStringLiteral("pipewire"), QStringLiteral("wireplumber"), QStringLiteral("dbus-daemon")};
    QTest::newRow("gnome") << QStringLiteral("gnome")
                           << QStringList{QStringLiteral("org.freedesktop.impl.portal.desktop.gnome"),
                                          QStringLiteral("org.freedesktop.impl.portal.desktop.gtk")}
                           << QStringList{QStringLiteral("gnome-shell"), QStringLiteral("xdg-desktop-por"), QStringLiteral("pipewire"),
                                          QStringLiteral("wireplumber"), QStringLiteral("dbus-daemon")};
  }

  void stoppingTheSessionEndsEveryProcess() {
    QFETCH(QString, desktop);
    QFETCH(QStringList, backends);
    QFETCH(QStringList, programs);
    const qint64 ownBackend = ownerPid(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"));
    QVERIFY(ownBackend > 0);

    QTemporaryDir folder;
    const QString envFile = folder.filePath(QStringLiteral("env"));
    QProcess start;
    start.start(testBuildPath(QUILLORA_TEST_SESSION_SCRIPT),
                {QStringLiteral("start"), QStringLiteral("--wayland"), QStringLiteral("--desktop"), desktop, envFile});
    QVERIFY(start.waitForFinished(120000));
    QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());
    // Each backend is pinged, so that the bus has started it, and its PID asked for.
    QStringList askArguments{QStringLiteral("-c"),
                                     QStringLiteral(". \"$1\" && shift && printf '%s\\n' \"$HOME\" \"$QUILLORA_TEST_SESSION_DIR\" "
                                                    "\"$DBUS_SESSION_BUS_ADDRESS\" && for name; do "
                                                    "gdbus call --session --dest \"$name\" --object-path /org/freedesktop/portal/desktop "
                                                    "--method org.freedesktop.DBus.Peer.Ping >/dev/null && "
                                                    "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                                                    "--method org.freedesktop.DBus.GetConnectionUnixProcessID \"$name\" | "
                                                    "sed 's/.*uint32 \\([0-9]*\\).*/\\1/' || exit 1; done"),
                             QStringLiteral("sh"), envFile};
    QProcess ask;
    ask.start(QStringLiteral("sh"), askArguments + backends);
    QVERIFY(ask.waitForFinished(60000));
    QVERIFY2(ask.exitCode() == 0, ask.readAllStandardError().constData());
    const QStringList said = QString::fromUtf8(ask.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    QCOMPARE(said.size(), 3 + backends.size());
    const QString home = said.value(0);
    const QString tree = said.value(1);
    const QString address = said.value(2);
    QVERIFY(!home.isEmpty() && QDir(tree).exists() && !address.isEmpty());
    const QStringList running = processesOfHome(home);
    for (const QString& name : programs)
      QVERIFY2(running.filter(QLatin1Char(' ') + name).size() > 0, qPrintable(name + QStringLiteral(" not among: ") + running.join(u", ")));
    QList<qint64> backendPids;
    for (const QString& pid : said.mid(3)) {
      backendPids << pid.toLongLong();
      QVERIFY2(backendPids.back() > 0 && ::kill(pid_t(backendPids.back()), SIGSTOP) == 0, qPrintable(pid));
    }

    // The look-alike: the same name, another bus, outside the session's tree.
    const QString lookAlikePath = folder.filePath(QStringLiteral("xdg-desktop-portal-") + desktop);
    QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), lookAlikePath));
    QProcess lookAlike;
    QProcessEnvironment lookAlikeEnvironment = QProcessEnvironment::systemEnvironment();
    lookAlikeEnvironment.insert(QStringLiteral("DBUS_STARTER_ADDRESS"), address + QStringLiteral("-elsewhere,guid=0123456789abcdef"));
    lookAlikeEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address + QStringLiteral("-elsewhere"));
    lookAlike.setProcessEnvironment(lookAlikeEnvironment);
    lookAlike.start(lookAlikePath, {QStringLiteral("300")});
    QVERIFY(lookAlike.waitForStarted());

    QProcess stop;
    stop.start(testBuildPath(QUILLORA_TEST_SESSION_SCRIPT), {QStringLiteral("stop"), envFile});
    QVERIFY(stop.waitForFinished(120000));
    QVERIFY2(stop.exitCode() == 0, stop.readAllStandardError().constData());
    QTRY_VERIFY2_WITH_TIMEOUT(processesOfHome(home).isEmpty(), qPrintable(processesOfHome(home).join(u", ")), 5000);
    for (const qint64 pid : backendPids) QVERIFY2(!isRunning(pid), qPrintable(QStringLiteral("backend %1 survived").arg(pid)));
    QVERIFY(!QDir(tree).exists());
    QVERIFY2(isRunning(ownBackend), "this session's own backend was stopped");
    QVERIFY2(isRunning(lookAlike.processId()), "a look-alike outside the session was stopped");
    lookAlike.kill();
    lookAlike.waitForFinished();
  }
};

QUILLORA_TEST_MAIN(TestKdeDesktop)
#include "test_kde_desktop_kde_session.moc"
