#include "platform/testing/test_registry.h"
#include "hotkeys/capture_notifications.h"

#include "notifications/notification_log_manager.h"
#include "platform/testing/test_environment.h"

#include <QtTest>

class CaptureNotificationsTest : public QObject {
  Q_OBJECT

 private slots:
  void failureIsReadFromTheTitleAlone_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("failure");
    QTest::newRow("failed") << QStringLiteral("Multi-Display Capture Failed") << true;
    QTest::newRow("error") << QStringLiteral("Export Error") << true;
    QTest::newRow("not saved") << QStringLiteral("Recording Not Saved") << true;
    QTest::newRow("blocked") << QStringLiteral("Screenshot Blocked") << false;
    QTest::newRow("captured") << QStringLiteral("Screenshot Captured") << false;
    QTest::newRow("lower case") << QStringLiteral("screenshot failed") << false;
  }
  void failureIsReadFromTheTitleAlone() {
    QFETCH(QString, title);
    QFETCH(bool, failure);
    QCOMPARE(captureNotificationIsFailure(title), failure);
  }

  void reachesTheNotificationLog() {
    TestEnvironment::IsolatedHome home;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillora-test-bus");
    showCaptureNotification(QStringLiteral("Screenshot Not Saved"), QStringLiteral("Capture Failed in body"));
    showCaptureNotification(QStringLiteral("Screenshot Captured"), QStringLiteral("Failed appears only in the body"));
    NotificationLogManager& log = NotificationLogManager::shared();
    QTRY_COMPARE(log.entries().size(), 2);
    QCOMPARE(log.entries().at(0).type, LogEntryType::failure);
    QCOMPARE(log.entries().at(1).type, LogEntryType::success);
    QVERIFY(log.logFilePath().startsWith(home.path()));
    QVERIFY(log.logFilePath().endsWith(QStringLiteral("/QuilloraLogs/notifications.json")));
  }
};

QUILLORA_TEST_MAIN(CaptureNotificationsTest)
#include "test_capture_notifications.moc"
