// The start-up sweep of the screen pictures a killed run left in our private runtime places.
#include "platform/testing/test_registry.h"

#include "app/system/staging_leftovers_sweep.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

void writeAged(const QString& path, const QDateTime& modified) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("\x89PNG picture");
  file.flush();
  QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

}  // namespace

class StagingLeftoversSweepTest : public QObject {
  Q_OBJECT

 private slots:
  // What an earlier run left goes; what this run writes, and what is not ours, stays.
  void anEarlierRunsPicturesGo() {
    TestEnvironment::IsolatedHome home;
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    const QString staging = StandardFolders::stillsStaging();
    const QString runtime = StandardFolders::temporary();
    QVERIFY(staging != runtime);
    QCOMPARE(QFile::permissions(staging) & 0x0077, QFileDevice::Permissions());  // nobody else's to read
    writeAged(staging + QStringLiteral("/Screenshot 2026-01-01 at 10.00.00.interactive.1a2b3c4d.png"), startedAt.addSecs(-60));
    writeAged(staging + QStringLiteral("/Screenshot now.interactive.5e6f7a8b.png"), startedAt.addSecs(5));
    writeAged(runtime + QStringLiteral("/quillora-avif-bridge-5FA11E03-46E6-438A-802F-DA199C6E0B7B.png"), startedAt.addSecs(-60));
    writeAged(runtime + QStringLiteral("/quillora-webp-bridge-A0EA23E5-8CF1-40F5-93AB-8B8A7A16DCBB.png"), startedAt.addSecs(-60));
    writeAged(runtime + QStringLiteral("/someone-elses.png"), startedAt.addSecs(-60));

    QCOMPARE(StagingLeftoversSweep::runPrivateStills(startedAt), 3);
    QCOMPARE(QDir(staging).entryList(QDir::Files), QStringList{QStringLiteral("Screenshot now.interactive.5e6f7a8b.png")});
    QCOMPARE(QDir(runtime).entryList({QStringLiteral("*.png")}, QDir::Files), QStringList{QStringLiteral("someone-elses.png")});
  }
};

QUILLORA_TEST_MAIN(StagingLeftoversSweepTest)
#include "test_staging_leftovers_sweep.moc"
