#include "platform/testing/test_registry.h"
#include "notifications/notification_helper.h"

#include "notifications/notification_log_manager.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

qsizetype asked() { return dbusMockCalls(kService, kPath, QStringLiteral("GetCapabilities")).size(); }

// A helper with a log of its own, speaking to the session's daemon through a centre of its own.
struct Notifying {
  QTemporaryDir dir;
  NotificationLogManager log{dir.path(), Scheduler::main()};
  FreedesktopNotificationCenter center;
  NotificationHelper helper{&log, center};
  LogCapture capture;
};
}  // namespace

// Against the session's notification daemon: one request, one silent Notify, one log entry.
class NotificationHelperSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void oneNotificationIsOneSilentNotifyCall() {
    clearDBusMockCalls(kService, kPath);
    Notifying n;

    n.helper.showNotification(QStringLiteral("Screenshot Captured"), QStringLiteral("Saved <1> & more"), false);
    QTRY_VERIFY(n.capture.hasLine(QStringLiteral("📢 Notification sent: Screenshot Captured")));

    const auto calls = dbusMockCalls(kService, kPath, QStringLiteral("Notify"));
    QCOMPARE(calls.size(), 1);
    const QVariantList& args = calls.first().arguments;
    QCOMPARE(args.size(), 8);
    QCOMPARE(args.at(0).toString(), QStringLiteral("Quillora"));
    QCOMPARE(args.at(3).toString(), QStringLiteral("Screenshot Captured"));
    // The mock speaks body markup, so the text must not read as markup.
    QCOMPARE(args.at(4).toString(), QStringLiteral("Saved &lt;1&gt; &amp; more"));
    const QVariantMap hints = dbusVariantMap(args.at(6));
    QCOMPARE(hints.value(QStringLiteral("suppress-sound")).toBool(), true);
    QVERIFY(!hints.contains(QStringLiteral("sound-file")));
    QVERIFY(!hints.contains(QStringLiteral("sound-name")));
    QVERIFY(hints.value(QStringLiteral("x-quillora-request-id")).toString().startsWith(QStringLiteral("quillora-")));

    QTRY_COMPARE(n.log.entries().size(), 1);
    QCOMPARE(n.log.entries().first().title, QStringLiteral("Screenshot Captured"));
  }

  // A notice true only for a while is transient, and taken back goes off the screen: closed once
  // up, never sent at all when taken back before it was (and the log says so).
  void aPassingNoticeTakenBackIsClosed_data() {
    QTest::addColumn<bool>("takenBackAtOnce");
    QTest::newRow("once it is up") << false;
    QTest::newRow("before it was sent") << true;
  }
  void aPassingNoticeTakenBackIsClosed() {
    QFETCH(bool, takenBackAtOnce);
    clearDBusMockCalls(kService, kPath);
    Notifying n;

    const QString id = n.helper.showPassingNotification(QStringLiteral("Screenshot Waiting"), QStringLiteral("Close it first."), false);
    if (takenBackAtOnce) {
      n.helper.withdrawNotification(id);
      QTRY_VERIFY(n.capture.hasLine(QStringLiteral("📢 Notification taken back: Screenshot Waiting")));
      QVERIFY2(!n.capture.hasLine(QStringLiteral("📢 Notification sent: Screenshot Waiting")), "a notice never sent is logged as sent");
      QTest::qWait(300);
      QCOMPARE(dbusMockCalls(kService, kPath, QStringLiteral("Notify")).size(), 0);
      QCOMPARE(dbusMockCalls(kService, kPath, QStringLiteral("CloseNotification")).size(), 0);
      return;
    }
    QTRY_VERIFY(n.capture.hasLine(QStringLiteral("📢 Notification sent: Screenshot Waiting")));
    const auto sent = dbusMockCalls(kService, kPath, QStringLiteral("Notify"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(dbusVariantMap(sent.first().arguments.at(6)).value(QStringLiteral("transient")).toBool(), true);
    QCOMPARE(dbusMockCalls(kService, kPath, QStringLiteral("CloseNotification")).size(), 0);
    n.helper.withdrawNotification(id);
    QTRY_COMPARE(dbusMockCalls(kService, kPath, QStringLiteral("CloseNotification")).size(), 1);
    QVERIFY(dbusMockCalls(kService, kPath, QStringLiteral("CloseNotification")).first().arguments.value(0).toUInt() > 0);
  }

  // What the service said it reads stands while it answers: a second notice is one call to it
  // (a quit's last notice has only a moment to reach the desktop), and a notice it failed makes
  // the next one ask it again.
  void aServiceThatAnsweredIsAskedAgainOnlyAfterItFailed() {
    clearDBusMockCalls(kService, kPath);
    Notifying n;
    const auto notifyAnswers = [](const QString& code) {
      const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                               QStringLiteral("AddMethod"))
                                << QStringLiteral("org.freedesktop.Notifications") << QStringLiteral("Notify")
                                << QStringLiteral("susssasa{sv}i") << QStringLiteral("u") << code;
      return QDBusConnection::sessionBus().call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
    };

    n.helper.showNotification(QStringLiteral("First"), QStringLiteral("one"), false);
    QTRY_VERIFY(n.capture.hasLine(QStringLiteral("📢 Notification sent: First")));
    n.helper.showNotification(QStringLiteral("Second"), QStringLiteral("<two>"), false);
    QTRY_VERIFY(n.capture.hasLine(QStringLiteral("📢 Notification sent: Second")));
    QCOMPARE(asked(), 1);
    const auto sent = dbusMockCalls(kService, kPath, QStringLiteral("Notify"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last().arguments.at(4).toString(), QStringLiteral("&lt;two&gt;"));  // still read as markup

    QVERIFY(notifyAnswers(QStringLiteral("raise dbus.exceptions.DBusException('gone', name='org.freedesktop.DBus.Error.Failed')")));
    n.helper.showNotification(QStringLiteral("Third"), QStringLiteral("three"), false);
    QTRY_VERIFY(n.capture.hasLine(QStringLiteral("⚠️ Failed to show notification: gone")));
    QVERIFY(notifyAnswers(QStringLiteral("ret = dbus.UInt32(7)")));
    n.helper.showNotification(QStringLiteral("Fourth"), QStringLiteral("four"), false);
    QTRY_VERIFY(n.capture.hasLine(QStringLiteral("📢 Notification sent: Fourth")));
    QCOMPARE(asked(), 2);
  }

  void askingForPermissionOnlyChecksTheService() {
    FreedesktopNotificationCenter center;
    std::optional<bool> granted;
    center.requestAuthorization([&](bool answer) { granted = answer; });
    QVERIFY(!granted.has_value());  // never inside the call
    QTRY_VERIFY(granted.has_value());
    QVERIFY(*granted);
  }

  // A quit's notice may be the first one (the still's own question still on its way): the service
  // is asked once, as the centre is made, and whoever asks meanwhile waits for that answer.
  void theServiceIsAskedOnceHoweverManyAskAtOnce() {
    clearDBusMockCalls(kService, kPath);
    QTemporaryDir dir;
    NotificationLogManager log(dir.path(), Scheduler::main());
    LogCapture capture;
    {
      FreedesktopNotificationCenter center;
      NotificationHelper helper(&log, center);
      std::optional<bool> granted;
      center.requestAuthorization([&](bool answer) { granted = answer; });
      helper.showNotification(QStringLiteral("Screenshot Not Saved"), QStringLiteral("Quillora quit."), true);
      QTRY_VERIFY(capture.hasLine(QStringLiteral("📢 Notification sent: Screenshot Not Saved")));
      QTRY_VERIFY(granted.value_or(false));
      QTest::qWait(200);
      QCOMPARE(asked(), 1);
    }
    const qsizetype before = asked();
    FreedesktopNotificationCenter untouched;
    QTRY_COMPARE(asked(), before + 1);
  }

  // Last: the session's stand-in gives its name up for good. A daemon that takes the name over
  // is asked at once (the next notice, a quit's, is then one call) and its reading stands: this
  // one reads no markup, so the body goes as it is.
  void aServiceThatTakesTheNameOverIsAskedAtOnce() {
    Notifying n;
    n.helper.showNotification(QStringLiteral("First"), QStringLiteral("<one>"), false);
    QTRY_VERIFY(n.capture.hasLine(QStringLiteral("📢 Notification sent: First")));
    QCOMPARE(dbusMockCalls(kService, kPath, QStringLiteral("Notify")).last().arguments.at(4).toString(),
             QStringLiteral("&lt;one&gt;"));

    QDBusConnectionInterface* busNames = QDBusConnection::sessionBus().interface();
    const QString before = busNames->serviceOwner(kService);
    QProcess plain;
    plain.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    plain.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), QStringLiteral("-t"),
                 QStringLiteral("notification_daemon"), QStringLiteral("-p"),
                 QStringLiteral(R"({"capabilities": "body actions"})")});
    QVERIFY(plain.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(busNames->serviceOwner(kService).value() != before, 15000);
    QTRY_COMPARE(asked(), 1);  // before any notice

    n.helper.showNotification(QStringLiteral("Second"), QStringLiteral("<two> & more"), false);
    QTRY_VERIFY(n.capture.hasLine(QStringLiteral("📢 Notification sent: Second")));
    const auto sent = dbusMockCalls(kService, kPath, QStringLiteral("Notify"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().arguments.at(4).toString(), QStringLiteral("<two> & more"));
    QCOMPARE(asked(), 1);
    plain.terminate();
    plain.waitForFinished();
  }
};

QUILLORA_TEST_MAIN(NotificationHelperSessionTest)
#include "test_notification_helper_session.moc"
