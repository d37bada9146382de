#include "platform/testing/test_registry.h"
#include "platform/media/crash_left_movie_recovery.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/tests/fixtures/noisy_recording.h"
#include "platform/media/unfinished_movie_journal.h"
#include "platform/testing/media_tools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

namespace {

constexpr const char* kChildFolder = "QUILLORA_TEST_RECOVERY_FOLDER";
constexpr const char* kChildJournal = "QUILLORA_TEST_RECOVERY_JOURNAL";

QByteArray recoveryMd5(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(&file);
  return hash.result().toHex();
}

ino_t recoveryInode(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

int recoveryRecords(const QString& journal) {
  return QDir(journal).entryList({QStringLiteral("*.record")}, QDir::Files | QDir::Hidden).size();
}

}  // namespace

class CrashLeftMovieRecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  // A recording is marked while it is written: a clean finish and a cancel take the mark away,
  // and a recording still being written is never taken for a crash-left one.
  void marksLastWhileAMovieIsWritten() {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("journal"));
    UnfinishedMovieJournal::setFolder(journal);
    {
      NoisyRecording finished;
      QVERIFY(finished.open(dir.path()));
      NoisyRecording cancelled;
      QVERIFY(cancelled.open(dir.path()));
      QCOMPARE(recoveryRecords(journal), 2);
      QVERIFY(finished.append(1));
      QVERIFY(CrashLeftMovieRecovery::recover().isEmpty());
      QVERIFY(MediaTools::hasTopLevelBox(finished.writer->path(), "moof"));
      finished.finish();
      QCOMPARE(finished.writer->status(), MovieWriter::Status::completed);
      cancelled.writer->cancelWriting();
      QCOMPARE(recoveryRecords(journal), 0);
    }
    UnfinishedMovieJournal::setFolder(QString());
  }

  // A run killed mid-recording leaves two marked movies. One is then replaced by another
  // program's fragmented movie, the other is open in another program: neither is touched. Once
  // that program has let go, the recording is rewritten as a standard movie and reported once;
  // the file that took the other's place keeps every byte.
  void onlyAbandonedMarkedRecordingsAreRecovered() {
    if (qEnvironmentVariableIsSet(kChildFolder)) {
      // The child: two recordings, written until it is killed.
      UnfinishedMovieJournal::setFolder(qEnvironmentVariable(kChildJournal));
      const QString folder = qEnvironmentVariable(kChildFolder);
      NoisyRecording first;
      NoisyRecording second;
      QVERIFY(first.open(folder));
      QVERIFY(second.open(folder));
      for (;;) {
        QVERIFY(first.append(0.5));
        QVERIFY(second.append(0.5));
        if (FragmentedMovieSalvage::scanFile(first.writer->path()).completeFragments >= 2 &&
            FragmentedMovieSalvage::scanFile(second.writer->path()).completeFragments >= 2) {
          QFile ready(folder + QStringLiteral("/../ready"));
          QVERIFY(ready.open(QIODevice::WriteOnly));
        }
      }
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Videos"));
    const QString journal = dir.filePath(QStringLiteral("journal"));
    QVERIFY(QDir().mkpath(folder));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolder), folder);
    environment.insert(QString::fromLatin1(kChildJournal), journal);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("test_crash_left_movie_recovery"), QStringLiteral("onlyAbandonedMarkedRecordingsAreRecovered")});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("ready"))) || child.state() != QProcess::Running,
                             60000);
    QVERIFY2(child.state() == QProcess::Running, child.readAllStandardOutput().constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    const QString ours = QDir(folder).filePath(QStringLiteral("movie.mp4"));
    const QString replaced = QDir(folder).filePath(QStringLiteral("movie_2.mp4"));
    QVERIFY(MediaTools::hasTopLevelBox(ours, "moof"));
    QCOMPARE(recoveryRecords(journal), 2);

    // Another program's fragmented movie takes the second one's place.
    const QString foreign = dir.filePath(QStringLiteral("foreign.mp4"));
    QVERIFY(QFile::copy(replaced, foreign));
    QVERIFY(QFile::remove(replaced));
    QVERIFY(QFile::rename(foreign, replaced));
    const QByteArray replacedMd5 = recoveryMd5(replaced);
    // And another program reads the first one.
    QProcess holder;
    holder.setStandardInputFile(ours);
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(holder.waitForStarted());
    const QByteArray oursMd5 = recoveryMd5(ours);
    const ino_t oursInode = recoveryInode(ours);

    UnfinishedMovieJournal::setFolder(journal);
    QVERIFY(CrashLeftMovieRecovery::recover().isEmpty());
    QCOMPARE(recoveryMd5(ours), oursMd5);
    QCOMPARE(recoveryInode(ours), oursInode);
    QCOMPARE(recoveryMd5(replaced), replacedMd5);
    QCOMPARE(recoveryRecords(journal), 1);  // the open one waits for a later start

    holder.kill();
    QVERIFY(holder.waitForFinished());
    const QList<CrashLeftMovieRecovery::Recovered> found = CrashLeftMovieRecovery::recover();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().path, QFileInfo(ours).absoluteFilePath());
    QVERIFY(found.first().rewritten);
    QVERIFY(!MediaTools::hasTopLevelBox(ours, "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(ours);
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QVERIFY(count.frames.value(0) > 0);
    QCOMPARE(recoveryMd5(replaced), replacedMd5);
    QCOMPARE(recoveryRecords(journal), 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no staging file left
    QVERIFY(CrashLeftMovieRecovery::recover().isEmpty());
    UnfinishedMovieJournal::setFolder(QString());
  }
};

QUILLORA_TEST_MAIN(CrashLeftMovieRecoveryTest)
#include "test_crash_left_movie_recovery.moc"
