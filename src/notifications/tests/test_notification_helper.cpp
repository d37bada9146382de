#include "platform/testing/test_registry.h"
#include "notifications/notification_helper.h"

#include "notifications/notification_log_manager.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands in for the desktop's notification service where the test needs it to refuse.
class ScriptedCenter final : public UserNotificationCenter {
 public:
  AuthorizationStatus status = AuthorizationStatus::authorized;
  QString addError;
  QStringList identifiers;
  QList<UserNotificationContent> delivered;

  void getAuthorizationStatus(StatusCompletion completion) override { completion(status); }
  void add(const QString& id, const UserNotificationContent& content, AddCompletion completion) override {
    identifiers.append(id);
    if (addError.isEmpty()) delivered.append(content);
    completion(addError);
  }
  void setCategories(const QStringList&) override {}
  QStringList categories() const override { return {}; }
};

struct Fixture {
  QTemporaryDir dir;
  TestScheduler scheduler;
  NotificationLogManager log{dir.path(), scheduler};
  ScriptedCenter center;
  NotificationHelper helper{&log, center};

  Fixture() {
    while (log.isLoading()) {
      scheduler.runPending();
      QThread::msleep(2);
    }
  }
};

}  // namespace

class NotificationHelperTest : public QObject {
  Q_OBJECT

 private slots:
  void deliversASilentBannerAndLogsIt() {
    Fixture f;
    LogCapture capture;
    f.helper.showNotification(QStringLiteral("Screenshot Captured"), QStringLiteral("Saved to Pictures"), false);
    f.scheduler.runPending();

    QCOMPARE(f.center.delivered.size(), 1);
    QCOMPARE(f.center.delivered.first().title, QStringLiteral("Screenshot Captured"));
    QCOMPARE(f.center.delivered.first().body, QStringLiteral("Saved to Pictures"));
    QVERIFY(f.center.delivered.first().silent);
    QCOMPARE(f.center.delivered.first().categoryIdentifier, QStringLiteral("com.quillora.notification"));
    QVERIFY(capture.hasLine(QStringLiteral("📢 Notification sent: Screenshot Captured")));
    QCOMPARE(f.log.entries().size(), 1);
    QCOMPARE(f.log.entries().first().type, LogEntryType::success);
  }

  void withoutPermissionOnlyTheLogEntryRemains() {
    Fixture f;
    f.center.status = UserNotificationCenter::AuthorizationStatus::denied;
    LogCapture capture;
    f.helper.showNotification(QStringLiteral("Capture Failed"), QStringLiteral("No display"), true);
    f.scheduler.runPending();

    QVERIFY(f.center.identifiers.isEmpty());
    QVERIFY(capture.hasLine(QStringLiteral("⚠️ Notification permission not granted")));
    QCOMPARE(f.log.entries().size(), 1);
    QCOMPARE(f.log.entries().first().type, LogEntryType::failure);
  }

  void rejectedRequestAddsAnErrorEntry() {
    Fixture f;
    f.center.addError = QStringLiteral("server said no");
    LogCapture capture;
    f.helper.showNotification(QStringLiteral("Screenshot Captured"), QString(), false);
    f.scheduler.runPending();

    QVERIFY(capture.hasLine(QStringLiteral("⚠️ Failed to show notification: server said no")));
    QCOMPARE(f.log.entries().size(), 2);
    QCOMPARE(f.log.entries().at(1).title, QStringLiteral("Error"));
    QCOMPARE(f.log.entries().at(1).message, QStringLiteral("Failed to show notification: server said no"));
    QCOMPARE(f.log.entries().at(1).type, LogEntryType::error);
  }

  void requestIdentifiersAreUniqueWithinOneInstant() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString a = NotificationHelper::makeRequestIdentifier(now);
    const QString b = NotificationHelper::makeRequestIdentifier(now);
    QVERIFY(a != b);
    QVERIFY(a.startsWith(QStringLiteral("quillora-")));
    const QString uuid = a.mid(9, 36);
    QCOMPARE(uuid, uuid.toUpper());
  }
};

QUILLORA_TEST_MAIN(NotificationHelperTest)
#include "test_notification_helper.moc"
