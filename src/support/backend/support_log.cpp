#include "support/backend/support_log.h"

#include "platform/foundation/log.h"

namespace SupportLog {

void info(const QString& text) { qlog(QStringLiteral("[com.quillora:SupportAdmin] ") + text); }
void error(const QString& text) { qlog(QStringLiteral("[com.quillora:SupportAdmin] error: ") + text); }
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace SupportLog
