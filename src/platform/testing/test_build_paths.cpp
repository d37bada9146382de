#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString buildFolder() {
  // /proc/self/exe rather than QCoreApplication: some tests resolve paths before or without
  // an application object.
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  QDir folder = QFileInfo(program).absoluteDir();
  const QString programFolder = folder.absolutePath();
  do {
    if (folder.exists(QStringLiteral("CMakeCache.txt"))) return folder.absolutePath();
  } while (folder.cdUp());
  return programFolder;
}

}  // namespace

QString testBuildPath(const char* relative) {
  static const QString root = buildFolder();
  return QDir::cleanPath(root + QLatin1Char('/') + QString::fromUtf8(relative));
}
