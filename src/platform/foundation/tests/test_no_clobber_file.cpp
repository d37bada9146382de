// The crash-safe publish every writer of a user's file goes through: nothing under the real name
// until the file is whole, never a replaced file, and leftovers of a killed run swept at start.
#include "platform/testing/test_registry.h"
#include "platform/foundation/no_clobber_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(int fd, const QByteArray& bytes) { return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); }

QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

class NoClobberFileTest : public QObject {
  Q_OBJECT

 private slots:
  void theRealNameAppearsOnlyWhenTheFileIsWhole() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("Screenshot 1.png"));
    QStringList seenWhileFilling;
    QString error;
    const QString written = NoClobberFile::createAtFreeName(
        destination,
        [&](int fd, QString*) {
          seenWhileFilling = entries(dir.path());
          return writeAll(fd, "first half ") && writeAll(fd, "second half");
        },
        &error);
    QCOMPARE(written, destination);
    // While it was written the folder held one hidden staging file and nothing else.
    QCOMPARE(seenWhileFilling.size(), 1);
    QVERIFY2(NoClobberFile::isStagingFileName(seenWhileFilling.first()), qPrintable(seenWhileFilling.first()));
    QCOMPARE(readAll(destination), QByteArray("first half second half"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Screenshot 1.png")});
  }

  void aTakenNameIsNeverReplacedAndAFailedFillLeavesNothing() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("Shot.png"));
    QFile user(destination);
    QVERIFY(user.open(QIODevice::WriteOnly) && user.write("the user's") > 0);
    user.close();
    const QString second = NoClobberFile::createAtFreeName(destination, [](int fd, QString*) { return writeAll(fd, "new"); });
    QCOMPARE(second, dir.filePath(QStringLiteral("Shot 2.png")));
    QCOMPARE(readAll(destination), QByteArray("the user's"));

    QString error;
    const QString failed = NoClobberFile::createAtFreeName(
        dir.filePath(QStringLiteral("Other.png")),
        [](int fd, QString* why) {
          writeAll(fd, "partial");
          *why = QStringLiteral("No space left on device");
          return false;
        },
        &error);
    QVERIFY(failed.isEmpty());
    QCOMPARE(error, QStringLiteral("No space left on device"));
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("Shot 2.png"), QStringLiteral("Shot.png")}));
  }

  // SIGKILL in the middle of a write leaves no file under a real name, only a hidden leftover,
  // which the next start sweeps; a staging file of the running start is left alone.
  void aKilledWriterLeavesOnlyAHiddenLeftoverThatTheNextStartSweeps() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("Screenshot 2.png"));
    const pid_t child = ::fork();
    if (child == 0) {
      NoClobberFile::createAtFreeName(destination, [](int fd, QString*) {
        writeAll(fd, QByteArray(64 * 1024, 'x'));
        ::kill(::getpid(), SIGKILL);
        return true;
      });
      ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList left = entries(dir.path());
    QCOMPARE(left.size(), 1);
    QVERIFY2(NoClobberFile::isStagingFileName(left.first()), qPrintable(left.first()));

    // A start that began before the leftover was written (it may be its own) keeps it.
    const QDateTime leftAt = QFileInfo(dir.filePath(left.first())).lastModified().toUTC();
    QCOMPARE(NoClobberFile::sweepStaleStagingFiles(dir.path(), leftAt.addSecs(-5)), 0);
    QCOMPARE(entries(dir.path()), left);
    // Other hidden files, and names that only look alike, are never touched.
    for (const char* name : {".hidden.png", ".Shot.not-a-uuid.png", "Shot.0F8FAD5B-D9CB-469F-A165-70867728950E.png"}) {
      QFile other(dir.filePath(QString::fromLatin1(name)));
      QVERIFY(other.open(QIODevice::WriteOnly));
      QVERIFY(other.setFileTime(leftAt.addSecs(-60), QFileDevice::FileModificationTime));
    }
    QThread::msleep(20);
    QCOMPARE(NoClobberFile::sweepStaleStagingFiles(dir.path(), QDateTime::currentDateTimeUtc()), 1);
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral(".Shot.not-a-uuid.png"), QStringLiteral(".hidden.png"),
                                               QStringLiteral("Shot.0F8FAD5B-D9CB-469F-A165-70867728950E.png")}));
  }

  void stagingNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("staging");
    const QString id = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    QTest::newRow("with a base") << QStringLiteral(".Screenshot 1.%1.png").arg(id) << true;
    QTest::newRow("dots in the base") << QStringLiteral(".a.b.c.%1.mov").arg(id) << true;
    QTest::newRow("long names drop the base") << QStringLiteral("..%1.png").arg(id) << true;
    QTest::newRow("no extension") << QStringLiteral(".notes.%1").arg(id) << true;
    QTest::newRow("not hidden") << QStringLiteral("Screenshot.%1.png").arg(id) << false;
    QTest::newRow("lower-case id") << QStringLiteral(".Screenshot.%1.png").arg(id.toLower()) << false;
    QTest::newRow("a plain hidden file") << QStringLiteral(".bashrc") << false;
  }
  void stagingNames() {
    QFETCH(QString, name);
    QFETCH(bool, staging);
    QCOMPARE(NoClobberFile::isStagingFileName(name), staging);
    if (staging && name.startsWith(QStringLiteral(".Screenshot 1.")))
      QVERIFY(NoClobberFile::isStagingFileName(
          QFileInfo(NoClobberFile::stagingPath(QStringLiteral("/pics/Screenshot 1.png"))).fileName()));
  }
};

QUILLORA_TEST_MAIN(NoClobberFileTest)
#include "test_no_clobber_file.moc"
