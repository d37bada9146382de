// "Show in Folder" on a capture of the history (its row, its menu, its preview) that nothing on
// screen answers is said in a banner: where the file is, or that it is gone. One that a file
// manager shows says nothing.
#include "platform/testing/test_registry.h"

#include "fixtures/history_fixture.h"
#include "history/log_manager.h"
#include "platform/desktop/file_manager_reveal.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

QStringList bannerBodies() {
  QStringList bodies;
  for (const DBusMockCall& call : dbusMockCalls(kNotifications, kNotificationsPath, QStringLiteral("Notify")))
    bodies << call.arguments.value(3).toString() + QStringLiteral(" | ") + call.arguments.value(4).toString();
  return bodies;
}

// The session's file manager refuses ShowItems, and no folder window opens, until the object goes.
class NothingShowsFiles {
 public:
  NothingShowsFiles() {
    m_ok = replaceShowItems(QStringLiteral("raise dbus.exceptions.DBusException('refused', "
                                           "name='org.freedesktop.DBus.Error.Failed')"));
    FileManagerReveal::setFolderOpener([this](const QUrl&) {
      ++folderOpens;
      return false;
    });
  }
  ~NothingShowsFiles() {
    FileManagerReveal::setFolderOpener({});
    replaceShowItems(QString());
  }
  bool ok() const { return m_ok; }
  int folderOpens = 0;

 private:
  static bool replaceShowItems(const QString& code) {
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManager, kFileManagerPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                       QStringLiteral("AddMethod"));
    call << kFileManager << QStringLiteral("ShowItems") << QStringLiteral("ass") << QString() << code;
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
  }
  bool m_ok = false;
};

}  // namespace

class CaptureHistoryRevealSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void aShowInFolderThatNothingAnswersIsSaid() {
    HistoryFixture f;
    const QString path = f.write(QStringLiteral("Screenshot one.png"));
    LogManager manager(f.store, f.access(), Scheduler::main());
    const std::optional<HistoryFileRecord> record = manager.addEvent(path, HistoryRecordType::screenshot);
    QVERIFY(record);

    // Shown by the file manager: nothing to say.
    clearDBusMockCalls(kNotifications, kNotificationsPath);
    clearDBusMockCalls(kFileManager, kFileManagerPath);
    manager.revealInFinder(*record);
    QTRY_COMPARE(dbusMockCalls(kFileManager, kFileManagerPath, QStringLiteral("ShowItems")).size(), 1);
    QTest::qWait(300);
    QCOMPARE(bannerBodies(), QStringList());

    {
      NothingShowsFiles nothing;
      QVERIFY(nothing.ok());
      manager.revealInFinder(*record);
      QTRY_COMPARE(bannerBodies().size(), 1);
      QCOMPARE(nothing.folderOpens, 1);
      QCOMPARE(bannerBodies().first(), QStringLiteral("Cannot Show the File | No file manager could show Screenshot one.png. "
                                                      "It is in %1.")
                                           .arg(f.captures));
    }

    // Gone from its folder, and nowhere it could be found: the press says so, and opens nothing.
    QVERIFY(QFile::remove(path));
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    clearDBusMockCalls(kNotifications, kNotificationsPath);
    clearDBusMockCalls(kFileManager, kFileManagerPath);
    manager.revealInFinder(*record);
    QTRY_COMPARE(bannerBodies().size(), 1);
    QCOMPARE(bannerBodies().first(),
             QStringLiteral("Cannot Show the File | Screenshot one.png is no longer in %1, and Quillora could not find "
                            "where it went.")
                 .arg(f.captures));
    QCOMPARE(dbusMockCalls(kFileManager, kFileManagerPath, QStringLiteral("ShowItems")).size(), 0);
  }
};

QUILLORA_TEST_MAIN(CaptureHistoryRevealSessionTest)
#include "test_capture_history_reveal_session.moc"
