#include "platform/testing/test_registry.h"
#include "app/toolkit_setting_services_bridge.h"

#include "archiver/engine/seven_zip_locator.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "settings/store/toolkit_services.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"

#include <QFile>
#include <QtTest>

#include <thread>

class ToolkitSettingServicesBridgeTest : public QObject {
  Q_OBJECT

  TestEnvironment::IsolatedHome m_home;  // before the settings are first used

  static std::optional<QString> locateOnWorker() {
    std::optional<QString> found;
    std::thread([&] { found = SevenZipLocator::shared().locateSevenZipTool(); }).join();
    return found;
  }

 private slots:
  void customSevenZipPathReachesArchiveWork() {
    installToolkitSettingServices();
    QVERIFY(ToolkitSettingServices::installed());

    const QString tool = m_home.filePath("tools/7zz");
    QVERIFY(QDir().mkpath(m_home.filePath("tools")));
    QFile file(tool);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Archive work runs on workers: the write alone must reach them, no interface lookup between.
    AppSettings::shared().setSevenZipExecutableCustomPath(" " + tool + "\n");
    QCOMPARE(locateOnWorker(), tool);
    AppSettings::shared().setSevenZipExecutableCustomPath(QString());
    QVERIFY(locateOnWorker() != tool);
  }

  void turningTheLauncherSettingOffClosesTheOpenLauncher() {
    installToolkitSettingServices();
    AppSettings& settings = AppSettings::shared();
    settings.setQuilloraToolsLauncherEnabled(true);
    QuilloraToolsLauncherWindowController::showLauncher();
    QPointer<QWidget> window = QuilloraToolsLauncherWindowController::shared()->window();
    QTRY_VERIFY(window && window->isVisible());
    settings.setQuilloraToolsLauncherEnabled(false);
    QTRY_VERIFY(!window || !window->isVisible());
    QTRY_VERIFY(!QuilloraToolsLauncherWindowController::shared());
    QuilloraToolsLauncherWindowController::showLauncher();  // unforced and off: nothing
    QVERIFY(!QuilloraToolsLauncherWindowController::shared());
  }
};

QUILLORA_TEST_MAIN(ToolkitSettingServicesBridgeTest)
#include "test_toolkit_setting_services_bridge.moc"
