#include "support/backend/support_web_engine_availability.h"

#include <QCoreApplication>
#include <QStringList>

#include <unistd.h>

namespace SupportWebEngine {

std::optional<QString> unavailableReason() {
  if (::geteuid() != 0) return std::nullopt;
  // Started without the sandbox on purpose: the engine then runs as root.
  if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0) return std::nullopt;
  const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (flags.contains(QStringLiteral("--no-sandbox"))) return std::nullopt;
  if (QCoreApplication::instance() && QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox")))
    return std::nullopt;
  return QStringLiteral(
      "Support pages can\u2019t open while Quillora runs as the root user: the web engine that shows them "
      "refuses to run as root. Start Quillora as your own user to use them.");
}

}  // namespace SupportWebEngine
