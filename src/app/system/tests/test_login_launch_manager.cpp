#include "platform/testing/test_registry.h"

#include "app/system/login_launch_manager.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeLoginEntry(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

struct LoginRig {
  QTemporaryDir dir;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  AutostartEntries entries{dir.filePath("autostart")};
  QString program = QStringLiteral("/opt/Quillora/quillora");
};

}  // namespace

class LoginLaunchManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void aFreshInstallReadsDisabledOnce() {
    LoginRig rig;
    LogCapture log;
    LoginLaunchManager manager(*rig.defaults, rig.entries, rig.program);
    manager.syncWithSystem();  // the start-up's own call, right after creation
    QVERIFY(!manager.isEnabled());
    QCOMPARE(rig.defaults->boolValue("LaunchAtLogin"), std::optional<bool>(false));
    QCOMPARE(log.count(QStringLiteral("Synced login launch setting: Disabled")), 1);
    QVERIFY(!QFile::exists(rig.entries.ourEntryPath()));
  }

  void anExistingEntryTurnsThePreferenceOn() {
    LoginRig rig;
    rig.defaults->set("LaunchAtLogin", false);
    writeLoginEntry(rig.entries.ourEntryPath(), "[Desktop Entry]\nType=Application\nName=Quillora\nExec=q\n");
    LogCapture log;
    LoginLaunchManager manager(*rig.defaults, rig.entries, rig.program);
    QVERIFY(manager.isEnabled());
    QCOMPARE(rig.defaults->boolValue("LaunchAtLogin"), std::optional<bool>(true));
    QVERIFY(log.hasLine(QStringLiteral("Synced login launch setting: Enabled")));
  }

  // An older entry without ours: ours is written, the older one stays, and the start-up's
  // second sync finds nothing to do.
  void anOlderEntryIsCarriedOver() {
    LoginRig rig;
    const QString older = rig.entries.folder() + QStringLiteral("/Quillora old.desktop");
    writeLoginEntry(older, "[Desktop Entry]\nType=Application\nName=Quillora (old)\nExec=/old/quillora\n");
    LogCapture log;
    LoginLaunchManager manager(*rig.defaults, rig.entries, rig.program);
    manager.syncWithSystem();
    QVERIFY(manager.isEnabled());
    QCOMPARE(rig.defaults->boolValue("LaunchAtLogin"), std::optional<bool>(true));
    QVERIFY(rig.entries.hasOurEntry());
    QVERIFY(QFile::exists(older));
    QCOMPARE(log.count(QStringLiteral("✅ Synced with system login items - enabled login launch")), 1);
    QCOMPARE(log.count(QStringLiteral("✅ Login launch enabled for Quillora")), 1);
    QCOMPARE(log.count(QStringLiteral("Synced login launch setting")), 0);

    // The uninstaller's removals.
    manager.removeLoginLaunchArtifacts();
    QVERIFY(!QFile::exists(rig.entries.ourEntryPath()));
    manager.removeLegacyLoginItemIfPresent();
    QVERIFY(!QFile::exists(older));
    QVERIFY(log.hasLine(QStringLiteral("✅ Removed Quillora from legacy login items when present")));
    log.clear();
    manager.removeLoginLaunchArtifacts();  // nothing there: still said
    QVERIFY(log.hasLine(QStringLiteral("✅ Login launch artifacts removed for Quillora")));
  }

  void aFolderThatCannotBeMadeIsLogged() {
    LoginRig rig;
    QFile blocker(rig.dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Our entry's folder sits under a regular file.
    AutostartEntries blocked(rig.dir.filePath("file/autostart"));
    LogCapture log;
    LoginLaunchManager manager(*rig.defaults, blocked, rig.program);
    manager.enableLoginLaunch();
    QVERIFY(log.contains(QStringLiteral("❌ Failed to enable login launch: ")));
  }
};

QUILLORA_TEST_MAIN(LoginLaunchManagerTest)
#include "test_login_launch_manager.moc"
