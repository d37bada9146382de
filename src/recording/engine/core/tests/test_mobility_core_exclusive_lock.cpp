#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <signal.h>
#include <sys/stat.h>

class MobilityCoreExclusiveLockTest : public QObject {
  Q_OBJECT

 private slots:
  void twoObjectsExcludeEachOther() {
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    MobilityCoreExclusiveLock first(QStringLiteral("com.quillora.capture.lock"));
    QCOMPARE(first.lockFileURL().toLocalFile(), home.filePath(QStringLiteral("com.quillora.capture.lock")));
    QVERIFY(QFile::exists(first.lockFileURL().toLocalFile()));
    QCOMPARE(QFile::permissions(first.lockFileURL().toLocalFile()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QCOMPARE(first.fd(), -1);
    QVERIFY(first.tryLock());
    QVERIFY(first.tryLock());  // the holder may lock again
    {
      MobilityCoreExclusiveLock second(QStringLiteral("com.quillora.capture.lock"));
      QVERIFY(!second.tryLock());
      first.unlock();
      QCOMPARE(first.fd(), -1);
      QVERIFY(second.tryLock());
      QVERIFY(!first.tryLock());
    }  // discarding the holder releases it
    QVERIFY(first.tryLock());
  }

  void anExistingFileIsKeptAsItIs() {
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    const QString path = home.filePath(QStringLiteral("held.lock"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    MobilityCoreExclusiveLock lock(QStringLiteral("held.lock"));
    QVERIFY(lock.tryLock());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep"));
  }

  void aSymlinkIsNotFollowed() {
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    const QString target = home.filePath(QStringLiteral("victim"));
    QVERIFY(QFile::link(target, home.filePath(QStringLiteral("link.lock"))));
    LogCapture log;
    MobilityCoreExclusiveLock lock(QStringLiteral("link.lock"));
    QVERIFY(!lock.tryLock());
    QVERIFY(!QFile::exists(target));  // nothing created through the link
    QVERIFY(log.contains(QStringLiteral("Cannot open lock file")));
  }

  void anUnopenableFileIsToldApartFromAHeldLock() {
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    const QString blocker = home.filePath(QStringLiteral("com.quillora.capture.lock"));
    QVERIFY(QDir().mkpath(blocker));  // a folder where the lock file belongs
    LogCapture log;
    MobilityCoreExclusiveLock lock(QStringLiteral("com.quillora.capture.lock"));
    QVERIFY(!lock.tryLock());
    QCOMPARE(lock.fd(), -1);
    QCOMPARE(log.count(QStringLiteral("Cannot open lock file")), 1);
    // The next attempt opens the file again.
    QVERIFY(QDir().rmdir(blocker));
    QVERIFY(lock.tryLock());

    log.clear();
    MobilityCoreExclusiveLock other(QStringLiteral("com.quillora.capture.lock"));
    QVERIFY(!other.tryLock());
    QVERIFY(!log.contains(QStringLiteral("Cannot open lock file")));
  }

  void aChildProcessHoldsTheLockUntilItDies() {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python)) QSKIP("python3 is not installed");
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    MobilityCoreExclusiveLock lock(QStringLiteral("com.quillora.capture.lock"));
    QProcess child;
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import fcntl, os, sys, time\n"
                                        "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                                        "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                                        "print('locked', flush=True)\n"
                                        "time.sleep(60)\n"),
                         lock.lockFileURL().toLocalFile()});
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readAll().trimmed(), QByteArray("locked"));
    QVERIFY(!lock.tryLock());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(5000));
    QVERIFY(lock.tryLock());
  }
};

QUILLORA_TEST_MAIN(MobilityCoreExclusiveLockTest)
#include "test_mobility_core_exclusive_lock.moc"
