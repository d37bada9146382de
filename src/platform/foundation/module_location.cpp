#include "platform/foundation/module_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
