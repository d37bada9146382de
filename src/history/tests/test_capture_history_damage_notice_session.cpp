#include "platform/testing/test_registry.h"
#include "history/capture_history_damage_notice.h"
#include "history/log_manager.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/uuid.h"
#include "fixtures/history_fixture.h"

#include <QTest>

namespace {

QList<DBusMockCall> notifyCalls() {
  return dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                       QStringLiteral("Notify"));
}

}  // namespace

class CaptureHistoryDamageNoticeSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // A history file that breaks off after two whole records (a write cut short by another
  // program, a disk that filled): the two load, the file is set aside, and a banner says so once.
  void aTruncatedHistoryKeepsItsWholeRecordsAndSaysSoOnce() {
    HistoryFixture f;
    QList<LogManager::LogEvent> records;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      f.write(name);
      records.append({Uuid::make(),
                      LogManager::EventType::screenshot, QString::fromLatin1(name), f.captures, QDateTime::currentDateTimeUtc(), 7, {}});
    }
    const QByteArray whole = HistoryFileCodec::encode(records);
    const QByteArray truncated = whole.left(whole.lastIndexOf('{') + 30);  // in the middle of the third
    QDir().mkpath(QFileInfo(f.store).absolutePath());
    QFile file(f.store);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(truncated);
    file.close();

    LogManager manager(f.store, f.access(), Scheduler::main());
    QCOMPARE(manager.events().size(), 2);
    QCOMPARE(manager.events()[1].fileName, "b.png");

    dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"));
    FreedesktopNotificationCenter center;
    CaptureHistoryDamageNotice::presentIfRepaired(manager, center);
    QTRY_COMPARE(notifyCalls().size(), 1);
    const QList<DBusMockCall> calls = notifyCalls();
    const QString summary = calls.first().arguments.value(3).toString();
    const QString body = calls.first().arguments.value(4).toString();
    QCOMPARE(summary, "Capture history repaired");
    QVERIFY2(body.contains("kept the 2 captures it could read"), qPrintable(body));
    const QStringList aside = QDir(QFileInfo(f.store).absolutePath()).entryList({"activity.json.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QVERIFY2(body.contains(aside.first()), qPrintable(body));
    QCOMPARE(HistoryFixture::read(QFileInfo(f.store).absolutePath() + "/" + aside.first()), truncated);

    // Once: not again from this store, and the next start reads a whole file.
    CaptureHistoryDamageNotice::presentIfRepaired(manager, center);
    LogManager next(f.store, f.access(), Scheduler::main());
    CaptureHistoryDamageNotice::presentIfRepaired(next, center);
    QTest::qWait(300);
    QCOMPARE(notifyCalls().size(), 1);
    QCOMPARE(next.events().size(), 2);
  }
};

QUILLORA_TEST_MAIN(CaptureHistoryDamageNoticeSessionTest)
#include "test_capture_history_damage_notice_session.moc"
