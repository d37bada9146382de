#include "guide_windows/model/guide_build_version.h"

#include <QCoreApplication>

#ifndef QUILLORA_GUIDE_VERSION
#error "QUILLORA_GUIDE_VERSION comes from the build (src/guide_windows/model/CMakeLists.txt)"
#endif

QString guideBuildVersion() {
  const QString running = QCoreApplication::instance() ? QCoreApplication::applicationVersion() : QString();
  return running.isEmpty() ? QStringLiteral(QUILLORA_GUIDE_VERSION) : running;
}
