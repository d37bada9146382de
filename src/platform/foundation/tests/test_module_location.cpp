#include "platform/testing/test_registry.h"
#include "platform/foundation/module_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class ModuleLocationTest : public QObject {
  Q_OBJECT

 private slots:
  // A module planted in the working folder (or named by the environment) is never the one loaded:
  // the place is the running executable's own folder.
  void aModuleIsFoundBesideTheExecutableNeverInTheWorkingFolder() {
    QTemporaryDir planted;
    QVERIFY(QDir(planted.path()).mkpath(QStringLiteral("modules")));
    QFile module(planted.filePath(QStringLiteral("modules/libquillora_probe.so")));
    QVERIFY(module.open(QIODevice::WriteOnly));
    module.close();
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(planted.path()));
    qputenv("QT_PLUGIN_PATH", planted.path().toUtf8());
    const QString found = ModuleLocation::pathOf(QStringLiteral("quillora_probe"));
    QDir::setCurrent(before);
    qunsetenv("QT_PLUGIN_PATH");
    QCOMPARE(found, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("modules/libquillora_probe.so")));
  }
};

QUILLORA_TEST_MAIN(ModuleLocationTest)
#include "test_module_location.moc"
