// What the one writer of our own files does with what it finds at the path: a link is followed
// and kept, the file it ends at keeps its permissions; what is not a regular file is never
// replaced (a character device is written through where that is allowed, all else refused with
// the reason); a write cut short before leaves nothing the next one does not sweep.
#include "platform/testing/test_registry.h"

#include "platform/foundation/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

namespace atomic_file_test {

enum class Found { link, fifo, socket, folder, device, deviceBehindLink };

QByteArray native(const QString& path) { return QFile::encodeName(path); }

mode_t modeAt(const QString& path) {
  struct stat info {};
  return ::lstat(native(path).constData(), &info) == 0 ? info.st_mode : 0;
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts `what` at `path`; false where it cannot be made here (a device node needs root).
bool place(Found what, const QString& path, const QString& elsewhere) {
  switch (what) {
    case Found::link: {
      QFile target(elsewhere);
      if (!target.open(QIODevice::WriteOnly) || target.write("the user's own") < 0) return false;
      target.close();
      return QFile::link(elsewhere, path);
    }
    case Found::fifo: return ::mkfifo(native(path).constData(), 0644) == 0;
    case Found::socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const QByteArray name = native(path);
      if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
      const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      return bound;
    }
    case Found::folder: return QDir().mkpath(path);
    case Found::device: return ::mknod(native(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Found::deviceBehindLink:
      return ::mknod(native(elsewhere).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 && QFile::link(elsewhere, path);
  }
  return false;
}

}  // namespace atomic_file_test

using namespace atomic_file_test;

class AtomicFileTest : public QObject {
  Q_OBJECT
 private slots:
  void whatIsAtThePathDecidesTheWrite_data() {
    QTest::addColumn<int>("found");
    QTest::addColumn<bool>("refuseDevices");
    QTest::addColumn<bool>("followLinks");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("reason");  // what the refusal names
    QTest::newRow("a link to a file") << int(Found::link) << false << true << true << QString();
    QTest::newRow("a link, not to be followed") << int(Found::link) << false << false << false << QStringLiteral("is a link");
    QTest::newRow("a FIFO") << int(Found::fifo) << false << true << false << QStringLiteral("is a FIFO");
    QTest::newRow("a socket") << int(Found::socket) << false << true << false << QStringLiteral("is a socket");
    QTest::newRow("a folder") << int(Found::folder) << false << true << false << QStringLiteral("is a folder");
    QTest::newRow("a device") << int(Found::device) << false << true << true << QString();
    QTest::newRow("a device behind a link") << int(Found::deviceBehindLink) << false << true << true << QString();
    QTest::newRow("a device, refused") << int(Found::device) << true << true << false << QStringLiteral("is a character device");
    QTest::newRow("a device behind a link, refused")
        << int(Found::deviceBehindLink) << true << true << false << QStringLiteral("is a character device");
  }
  void whatIsAtThePathDecidesTheWrite() {
    QFETCH(int, found);
    QFETCH(bool, refuseDevices);
    QFETCH(bool, followLinks);
    QFETCH(bool, written);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    if (!place(Found(found), path, elsewhere)) QSKIP("cannot be made here (device nodes need root)");
    const mode_t before = modeAt(path);
    const mode_t targetBefore = modeAt(elsewhere);

    QString error;
    const AtomicFile::Options options{refuseDevices ? AtomicFile::NotAFile::refuse : AtomicFile::NotAFile::writeThroughDevice,
                                      followLinks};
    QCOMPARE(AtomicFile::write(path, "new", &error, options), written);
    QVERIFY2(error.contains(reason), qPrintable(error));
    // Never replaced: the same kind of thing is there, and at the end of a link.
    QCOMPARE(modeAt(path) & S_IFMT, before & S_IFMT);
    QCOMPARE(modeAt(elsewhere) & S_IFMT, targetBefore & S_IFMT);
    if (Found(found) == Found::link) QCOMPARE(contents(elsewhere), written ? QByteArray("new") : QByteArray("the user's own"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
             targetBefore ? 2 : 1);
  }

  // A replaced file keeps who may read it: a private file stays private.
  void aReplacedFileKeepsItsPermissions() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    QVERIFY(AtomicFile::write(path, "one"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(AtomicFile::write(path, "two"));
    QCOMPARE(modeAt(path) & 0777, mode_t(0600));
    QCOMPARE(contents(path), QByteArray("two"));
  }

  // The file's folder not there yet and not to be made (a first start on a full or read-only
  // disk): the write fails with why, as a failed write of the file itself does.
  void aFolderThatCannotBeMadeIsSaidWithItsReason_data() {
    QTest::addColumn<QString>("disk");  // the options of the disk the folder is to be made on
    QTest::addColumn<QString>("reason");
    QTest::newRow("no room for another folder") << QStringLiteral("size=64k,nr_inodes=1") << QStringLiteral("the disk is full");
    QTest::newRow("a read-only disk") << QStringLiteral("ro,size=64k") << QStringLiteral("the disk is read-only");
  }
  void aFolderThatCannotBeMadeIsSaidWithItsReason() {
    QFETCH(QString, disk);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(folder));
    QProcess mount;
    mount.start(QStringLiteral("/usr/bin/mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), disk, QStringLiteral("tmpfs"), folder});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0) QSKIP("no disk can be mounted here (needs root)");
    QString error;
    const bool written = AtomicFile::write(folder + QStringLiteral("/quillora/settings.json"), "{}", &error);
    QProcess unmount;
    unmount.start(QStringLiteral("/usr/bin/umount"), {folder});
    QVERIFY(unmount.waitForFinished(10000) && unmount.exitCode() == 0);
    QVERIFY(!written);
    QVERIFY2(error.contains(reason), qPrintable(error));
  }

  // What a write cut short (a crash, a SIGKILL) left beside a file goes with the next write: its
  // writer is gone, or it is long over. One a live writer made a moment ago (another write under
  // way) stays, and so does what is not ours.
  void leftoversOfAnEarlierWriteAreSwept() {
    QTemporaryDir dir;
    QProcess gone;
    gone.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.1")});
    QVERIFY(gone.waitForStarted());
    const qint64 deadWriter = gone.processId();
    QVERIFY(gone.waitForFinished());
    const QString path = dir.filePath(QStringLiteral("notifications.json"));
    const QString killed = dir.filePath(QStringLiteral(".notifications.json.save-%1-k1").arg(deadWriter));
    const QString stale = dir.filePath(QStringLiteral(".notifications.json.save-stale"));
    const QString fresh = dir.filePath(QStringLiteral(".notifications.json.save-%1-f1").arg(::getppid()));
    const QString someoneElses = dir.filePath(QStringLiteral(".notifications.json.bak"));
    for (const QString& file : {killed, stale, fresh, someoneElses}) QVERIFY(AtomicFile::createExclusive(file, "partial"));
    const utimbuf longAgo{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
    QVERIFY(::utime(native(stale).constData(), &longAgo) == 0);
    QVERIFY(::utime(native(someoneElses).constData(), &longAgo) == 0);
    QVERIFY(AtomicFile::write(path, "entries"));
    QVERIFY(!QFile::exists(killed));
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(fresh));
    QVERIFY(QFile::exists(someoneElses));
  }
};

QUILLORA_TEST_MAIN(AtomicFileTest)
#include "test_atomic_file.moc"
