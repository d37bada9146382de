// KDE's session itself (scripts/test-session --wayland --desktop kde): KDE's own pieces serve it
// where the tests and the application look for them, the session's stand-ins keep what KDE must
// not take, and stopping it ends every process it started, by activation too.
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

  // A session started and stopped (start/stop, as a developer uses it): once stopped, none of its
  // processes runs, the portal backend the bus started for it neither, and its tree is gone.
  void stoppingTheSessionEndsEveryProcess() {
    QTemporaryDir folder;
    const QString envFile = folder.filePath(QStringLiteral("env"));
    QProcess start;
    start.start(testBuildPath(QUILLORA_TEST_SESSION_SCRIPT),
                {QStringLiteral("start"), QStringLiteral("--wayland"), QStringLiteral("--desktop"), QStringLiteral("kde"), envFile});
    QVERIFY(start.waitForFinished(90000));
    QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());
    QProcess ask;
    ask.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                     QStringLiteral(". \"$1\" && printf '%s\\n' \"$HOME\" \"$QUILLORA_TEST_SESSION_DIR\" && "
                                                    "gdbus call --session --dest org.freedesktop.impl.portal.desktop.kde "
                                                    "--object-path /org/freedesktop/portal/desktop --method "
                                                    "org.freedesktop.DBus.Peer.Ping"),
                                     QStringLiteral("sh"), envFile});
    QVERIFY(ask.waitForFinished(30000));
    QVERIFY2(ask.exitCode() == 0, ask.readAllStandardError().constData());
    const QStringList said = QString::fromUtf8(ask.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QString home = said.value(0);
    const QString tree = said.value(1);
    QVERIFY(!home.isEmpty() && QDir(tree).exists());
    const QStringList running = processesOfHome(home);
    for (const QString& name : {QStringLiteral("kwin_wayland"), QStringLiteral("Xwayland"), QStringLiteral("xdg-desktop-por"),
                                QStringLiteral("pipewire"), QStringLiteral("wireplumber"), QStringLiteral("dbus-daemon")})
      QVERIFY2(running.filter(QLatin1Char(' ') + name).size() > 0, qPrintable(name + QStringLiteral(" not among: ") + running.join(u", ")));

    QProcess stop;
    stop.start(testBuildPath(QUILLORA_TEST_SESSION_SCRIPT), {QStringLiteral("stop"), envFile});
    QVERIFY(stop.waitForFinished(90000));
    QVERIFY2(stop.exitCode() == 0, stop.readAllStandardError().constData());
    QTRY_VERIFY2_WITH_TIMEOUT(processesOfHome(home).isEmpty(), qPrintable(processesOfHome(home).join(u", ")), 5000);
    QVERIFY(!QDir(tree).exists());
  }
};

QUILLORA_TEST_MAIN(TestKdeDesktop)
#include "test_kde_desktop_kde_session.moc"
