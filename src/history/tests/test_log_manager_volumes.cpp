#include "platform/testing/test_registry.h"
#include "history/log_manager.h"
#include "platform/foundation/scheduler.h"
#include "fixtures/history_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

constexpr const char* kInsideMarker = "QUILLORA_TEST_PRIVATE_MOUNTS";

// Runs this test function again in a user and mount namespace of its own, where it may mount
// and unmount file systems; false (with the reason) when the system allows no such namespace.
bool runInPrivateMounts(const char* function, QString* output) {
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (unshare.isEmpty()) {
    *output = QStringLiteral("no unshare tool");
    return false;
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kInsideMarker), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                        QCoreApplication::applicationFilePath(), QStringLiteral("test_log_manager_volumes"),
                        QString::fromLatin1(function)});
  child.waitForFinished(120000);
  *output = QString::fromLocal8Bit(child.readAll());
  return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

}  // namespace

class LogManagerVolumesTest : public QObject {
  Q_OBJECT
 private slots:
  // Three of eight captures live on a volume that is unmounted (its empty mount point stays)
  // and mounted again: no record is dropped, and all are available again afterwards.
  void unmountingAndRemountingTheOutputVolumeDropsNoRecord() {
    if (!qEnvironmentVariableIsSet(kInsideMarker)) {
      QString output;
      const bool passed = runInPrivateMounts("unmountingAndRemountingTheOutputVolumeDropsNoRecord", &output);
      if (!passed && (output.contains(QStringLiteral("unshare failed")) || output.contains(QStringLiteral("no unshare"))))
        QSKIP(qPrintable(QStringLiteral("no private mount namespace here: ") + output.trimmed()));
      QVERIFY2(passed, qPrintable(output));
      return;
    }
    HistoryFixture f;
    const QByteArray disk = QFile::encodeName(f.home.filePath(".disk"));
    const QString volume = f.home.filePath("Volume");
    const QByteArray mountPoint = QFile::encodeName(volume);
    QVERIFY(QDir().mkpath(f.home.filePath(".disk")) && QDir().mkpath(volume));
    QVERIFY2(::mount("quillora-test", disk.constData(), "tmpfs", 0, "size=8m") == 0, std::strerror(errno));
    QVERIFY2(::mount(disk.constData(), mountPoint.constData(), nullptr, MS_BIND, nullptr) == 0, std::strerror(errno));

    LogManager manager(f.store, f.access(), Scheduler::main());
    for (int i = 0; i < 5; ++i) QVERIFY(manager.addEvent(f.write(QStringLiteral("home %1.png").arg(i)), LogManager::EventType::screenshot));
    for (int i = 0; i < 3; ++i)
      QVERIFY(manager.addEvent(f.write(QStringLiteral("volume %1.png").arg(i), "v", volume), LogManager::EventType::screenshot));
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(manager.availableEvents().size(), 8);

    QVERIFY2(::umount2(mountPoint.constData(), 0) == 0, std::strerror(errno));
    QVERIFY(QDir(volume).isEmpty());  // the empty mount point is all there is
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(manager.events().size(), 8);
    QCOMPARE(manager.availableEvents().size(), 5);

    QVERIFY2(::mount(disk.constData(), mountPoint.constData(), nullptr, MS_BIND, nullptr) == 0, std::strerror(errno));
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(manager.events().size(), 8);
    QCOMPARE(manager.availableEvents().size(), 8);
    manager.flushWrites();
    ::umount2(mountPoint.constData(), MNT_DETACH);
    ::umount2(disk.constData(), MNT_DETACH);
  }
};

QUILLORA_TEST_MAIN(LogManagerVolumesTest)
#include "test_log_manager_volumes.moc"
