#include "platform/testing/test_registry.h"
#include "markup/markup_image_export.h"
#include "markup_test_support.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr const char* kChildFolder = "QUILLORA_TEST_SAVE_FOLDER";

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList hiddenFiles(const QString& folder) {
  QStringList hidden;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    if (name.startsWith(QLatin1Char('.'))) hidden << name;
  return hidden;
}

void setModified(const QString& path, const QDateTime& when) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

}  // namespace

class InPlaceSaveInterruptedTest : public QObject {
  Q_OBJECT
 private slots:
  // What a save killed halfway leaves: the user's file exactly as it was and a hidden staging
  // file, which the next start's sweep removes.
  void aKilledSaveLeavesTheFileAndTheSweepRemovesItsStagingFile() {
    if (qEnvironmentVariableIsSet(kChildFolder)) {
      // The child: saves a large picture over Shot.png until it is killed.
      const QString folder = qEnvironmentVariable(kChildFolder);
      const QImage big = MarkupTestSupport::noiseImage(6000, 4000, 3);
      QVERIFY(writeImage(big, folder + "/Shot.png", ImageWriteTarget::inPlace));
      return;
    }
    QTemporaryDir folder;
    const QString shot = folder.filePath("Shot.png");
    QVERIFY(MarkupTestSupport::noiseImage(64, 48).save(shot, "PNG"));
    const QByteArray original = fileBytes(shot);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolder), folder.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("test_in_place_save_interrupted"),
                 QStringLiteral("aKilledSaveLeavesTheFileAndTheSweepRemovesItsStagingFile")});
    QVERIFY(child.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (hiddenFiles(folder.path()).isEmpty() && child.state() == QProcess::Running && waited.elapsed() < 60000)
      QThread::usleep(200);
    QVERIFY2(!hiddenFiles(folder.path()).isEmpty(), "the save finished before it could be killed");
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());

    QCOMPARE(fileBytes(shot), original);
    const QStringList left = hiddenFiles(folder.path());
    QCOMPARE(left.size(), 1);
    QVERIFY2(NoClobberFile::isStagingFileName(left.first()), qPrintable(left.first()));
    // A save of the running process (newer than its start) is left alone; the leftover goes.
    QCOMPARE(NoClobberFile::sweepStaleStagingFiles(folder.path(), QDateTime::currentDateTimeUtc().addSecs(-60)), 0);
    QCOMPARE(NoClobberFile::sweepStaleStagingFiles(folder.path(), QDateTime::currentDateTimeUtc().addSecs(1)), 1);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Shot.png"});
    QCOMPARE(fileBytes(shot), original);
  }

  // Only hidden staging names go (a movie's is what a cut-off rewrite left): nothing of the user's.
  void theSweepTakesOnlyStagingFiles() {
    QTemporaryDir folder;
    const QString uuid = Uuid::make();
    const QStringList staged{"." + QStringLiteral("Shot.") + uuid + ".png", ".." + uuid + ".heic",
                             ".Movie." + uuid + ".mp4"};
    const QStringList kept{"Shot.png", ".Shot.png", "Shot." + uuid + ".png",
                           ".Shot." + uuid.toLower().left(30) + ".png"};
    for (const QString& name : staged + kept) {
      QFile file(folder.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.close();
      setModified(folder.filePath(name), QDateTime::currentDateTimeUtc().addSecs(-3600));
    }
    QCOMPARE(NoClobberFile::sweepStaleStagingFiles(folder.path(), QDateTime::currentDateTimeUtc()), int(staged.size()));
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList wanted = kept;
    left.sort();
    wanted.sort();
    QCOMPARE(left, wanted);
  }
};

QUILLORA_TEST_MAIN(InPlaceSaveInterruptedTest)
#include "test_in_place_save_interrupted.moc"
