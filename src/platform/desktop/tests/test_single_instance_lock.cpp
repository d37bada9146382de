#include "platform/testing/test_registry.h"
#include "platform/desktop/single_instance_lock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

const QByteArray kPid = QByteArray::number(QCoreApplication::applicationPid());

}  // namespace

class SingleInstanceLockTest : public QObject {
  Q_OBJECT

 private slots:
  void firstOwnerWritesExactlyItsPid() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.lock"));
    SingleInstanceLock lock(path);
    QCOMPARE(lock.tryAcquire().outcome, SingleInstanceLock::Outcome::acquired);
    QCOMPARE(read(path), kPid);
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
  }

  void aHeldLockKeepsOthersOutAndUntouched() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.lock"));
    SingleInstanceLock owner(path);
    QVERIFY(owner.tryAcquire().outcome == SingleInstanceLock::Outcome::acquired);

    SingleInstanceLock second(path);  // its own open file: flock treats it as another owner
    QCOMPARE(second.ownerWhileHeldByAnother(), std::optional<QString>(QString::fromLatin1(kPid)));
    const auto attempt = second.tryAcquire();
    QCOMPARE(attempt.outcome, SingleInstanceLock::Outcome::heldByAnother);
    QCOMPARE(attempt.ownerText, QString::fromLatin1(kPid));
    QVERIFY(!second.release());
    QVERIFY(QFile::exists(path));
    QCOMPARE(read(path), kPid);
  }

  void leftoverContentIsTakenOver_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("garbage") << QByteArray("abc");
    QTest::newRow("dead process") << QByteArray("2147483646");
    QTest::newRow("live process that is not us") << QByteArray("1");
    QTest::newRow("line break") << (kPid + '\n');
    QTest::newRow("empty") << QByteArray();
  }
  void leftoverContentIsTakenOver() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.lock"));
    write(path, content);
    SingleInstanceLock lock(path);
    QCOMPARE(lock.ownerWhileHeldByAnother(), std::nullopt);
    const auto attempt = lock.tryAcquire();
    QCOMPARE(attempt.outcome, SingleInstanceLock::Outcome::acquired);
    QCOMPARE(attempt.previousContent, QString::fromUtf8(content));
    QCOMPARE(read(path), kPid);
  }

  void aSymlinkIsNeverWrittenThrough() {
    QTemporaryDir dir;
    const QString userFile = dir.filePath(QStringLiteral("notes.txt"));
    write(userFile, "keep me");
    const QString path = dir.filePath(QStringLiteral("app.lock"));
    QVERIFY(QFile::link(userFile, path));

    SingleInstanceLock lock(path);
    const auto attempt = lock.tryAcquire();
    QCOMPARE(attempt.outcome, SingleInstanceLock::Outcome::openFailed);
    QVERIFY(attempt.error.contains(QStringLiteral("symbolic link")));
    QVERIFY(lock.removeUnopenable());
    QCOMPARE(lock.tryAcquire().outcome, SingleInstanceLock::Outcome::acquired);
    QCOMPARE(read(userFile), QByteArray("keep me"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(read(path), kPid);
  }

  void releaseRemovesOnlyOurOwnFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.lock"));
    {
      SingleInstanceLock lock(path);
      QVERIFY(lock.tryAcquire().outcome == SingleInstanceLock::Outcome::acquired);
      QVERIFY(lock.release());
      QVERIFY(!QFile::exists(path));
      QVERIFY(!lock.release());
    }
    // The file at the path was replaced behind the holder's back: it is not the holder's to remove.
    SingleInstanceLock lock(path);
    QVERIFY(lock.tryAcquire().outcome == SingleInstanceLock::Outcome::acquired);
    QVERIFY(QFile::remove(path));
    write(path, "someone else");
    QVERIFY(lock.release());
    QCOMPARE(read(path), QByteArray("someone else"));
  }
};

QUILLORA_TEST_MAIN(SingleInstanceLockTest)
#include "test_single_instance_lock.moc"
