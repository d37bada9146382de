#include "app/build_identity.h"

#include <QCoreApplication>
#include <QVariant>

#ifndef QUILLORA_VERSION
#error "QUILLORA_VERSION comes from the build (src/app/CMakeLists.txt)"
#endif
#ifndef QUILLORA_BUILD_ID
#error "QUILLORA_BUILD_ID comes from the build (src/app/CMakeLists.txt)"
#endif

namespace BuildIdentity {

QString version() { return QStringLiteral(QUILLORA_VERSION); }

QString buildId() {
  const QString id = QStringLiteral(QUILLORA_BUILD_ID);
  return id.isEmpty() ? version() : id;
}

void install() {
  QCoreApplication::setApplicationVersion(version());
  if (QCoreApplication* app = QCoreApplication::instance()) app->setProperty("applicationBuild", buildId());
}

}  // namespace BuildIdentity
