#include "platform/foundation/module_location.h"

#include "platform/foundation/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>

#ifndef QUILLORA_INSTALLED_MODULE_DIR
#define QUILLORA_INSTALLED_MODULE_DIR "../lib/quillora/modules"
#endif

QString ModuleLocation::pathOf(const QString& name) {
  const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  const QDir beside = QFileInfo(executable).absoluteDir();
  const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
  const QString built = beside.absoluteFilePath(QStringLiteral("modules/") + file);
  const QString installed =
      QDir::cleanPath(beside.absoluteFilePath(QStringLiteral(QUILLORA_INSTALLED_MODULE_DIR "/") + file));
  if (!QFileInfo::exists(built) && QFileInfo::exists(installed)) return installed;
  return built;
}

QObject* ModuleLocation::loadInstance(const QString& name, const QString& subsystem, const QString& mark) {
  QElapsedTimer loading;
  loading.start();
  const QString path = pathOf(name);
  auto* loader = new QPluginLoader(path);  // never unloaded
  QObject* instance = loader->instance();
  if (!instance)
    qlog(QStringLiteral("⚠️ %1: the %2 module could not be loaded from %3: %4")
             .arg(subsystem, subsystem.toLower(), path, loader->errorString()));
  else
    qlog(QStringLiteral("%1 %2: module loaded in %3 ms").arg(mark, subsystem).arg(loading.elapsed()));
  return instance;
}
