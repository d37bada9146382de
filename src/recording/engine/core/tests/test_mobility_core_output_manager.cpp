#include "platform/testing/test_registry.h"
#include "recording/engine/core/mobility_core_output_manager.h"
#include "recording/engine/core/mobility_core_permissions.h"

#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

class MobilityCoreOutputManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void aRegularFileIsNotAFolder() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("movie.mov"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const auto failure = MobilityCoreOutputManager::verifyOutputDirectoryWritable(QUrl::fromLocalFile(path));
    QVERIFY(failure);
    QCOMPARE(failure->description(), QStringLiteral("Output directory not writeable."));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"movie.mov"});
  }

  void aMissingNestedFolderIsCreatedAndLeftClean() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/c"));
    QVERIFY(!MobilityCoreOutputManager::verifyOutputDirectoryWritable(QUrl::fromLocalFile(path)));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }

  void aReadOnlyFolderFails() {
    if (::geteuid() == 0) QSKIP("root writes into read-only folders");
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const auto failure = MobilityCoreOutputManager::verifyOutputDirectoryWritable(QUrl::fromLocalFile(dir.path()));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(failure && failure->coreError());
    QCOMPARE(failure->coreError()->kind(), MobilityCoreError::Kind::outputDirectoryInaccessible);
  }

  void freeSpace() {
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.path());
    const auto capacity = MobilityCoreOutputManager::availableCapacity(url);
    QVERIFY(capacity.ok() && capacity.value());
    QVERIFY(*capacity.value() > 0);
    QVERIFY(!MobilityCoreOutputManager::ensureFreeSpace(url, 1));
    const qint64 huge = std::numeric_limits<qint64>::max();
    const auto failure = MobilityCoreOutputManager::ensureFreeSpace(url, huge);
    QVERIFY(failure && failure->coreError());
    QCOMPARE(failure->coreError()->kind(), MobilityCoreError::Kind::diskSpaceInsufficient);
    QCOMPARE(failure->coreError()->requiredBytes(), huge);
    QVERIFY(failure->coreError()->availableBytes() > 0);
    // A path that does not exist is an error of the platform, passed on as it is.
    const auto missing = MobilityCoreOutputManager::ensureFreeSpace(QUrl::fromLocalFile(dir.filePath("nope/x")), 1);
    QVERIFY(missing && missing->platformError());
  }

  void permissionsAreGrantedOnX11() {
    QSemaphore answered;
    bool granted = false;
    MobilityCorePermissions::ensureMicAuthorized(false, [&](bool ok) {
      granted = ok;
      answered.release();
    });
    QVERIFY(answered.tryAcquire(1, 5000));
    QVERIFY(granted);
    QVERIFY(MobilityCorePermissions::hasScreenRecordingAccess());
  }
};

QUILLORA_TEST_MAIN(MobilityCoreOutputManagerTest)
#include "test_mobility_core_output_manager.moc"
