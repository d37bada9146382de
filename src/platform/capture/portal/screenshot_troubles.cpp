#include "platform/capture/portal/screenshot_troubles.h"

#include "platform/foundation/log.h"

#include <QMutex>

namespace ScreenshotTroubles {

namespace {

QMutex g_tellerLock;
std::function<void(const QString&)>& teller() {
  static std::function<void(const QString&)> tell;
  return tell;
}

}  // namespace

void setTeller(std::function<void(const QString& body)> tell) {
  QMutexLocker lock(&g_tellerLock);
  teller() = std::move(tell);
}

void tell(const QStringList& troubles) {
  std::function<void(const QString&)> tell;
  {
    QMutexLocker lock(&g_tellerLock);
    tell = teller();
  }
  for (const QString& trouble : troubles) {
    qlog(QStringLiteral("❌ Screenshot portal: ") + trouble);
    if (tell) tell(trouble);
  }
}

}  // namespace ScreenshotTroubles
