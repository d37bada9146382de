#include "platform/testing/session_tools.h"

#include <QProcess>

namespace SessionTools {

QString output(const QString& program, const QStringList& arguments, int timeoutMs) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace SessionTools
