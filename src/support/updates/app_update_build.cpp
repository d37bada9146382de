#include "support/updates/app_update_build.h"

#include <QCoreApplication>

#if !defined(QUILLORA_UPDATE_VERSION) || !defined(QUILLORA_UPDATE_BUILD_NUMBER)
#error "the version and build number come from the build (src/support/updates/CMakeLists.txt)"
#endif

AppUpdateBuild AppUpdateBuild::current() {
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = QStringLiteral(QUILLORA_UPDATE_VERSION);
  QString build = QStringLiteral(QUILLORA_UPDATE_BUILD_NUMBER);
  if (build.isEmpty()) build = QStringLiteral("1");
  return {version, build};
}
