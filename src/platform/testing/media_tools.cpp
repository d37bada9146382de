#include "platform/testing/media_tools.h"

#include <QJsonDocument>
#include <QProcess>

namespace MediaTools {

namespace {

// Standard output of a finished run, or nothing when the tool did not end in time.
bool runToEnd(QProcess& process, const QString& program, const QStringList& args, int timeoutMs) {
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, args);
  if (process.waitForFinished(timeoutMs)) return true;
  process.kill();
  process.waitForFinished();
  return false;
}

}  // namespace

QJsonObject ffprobe(const QString& path) {
  QProcess process;
  const QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                         QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"), path};
  if (!runToEnd(process, QStringLiteral("/usr/bin/ffprobe"), args, 30000)) return {};
  return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

bool pactl(const QStringList& args, QString* out) {
  QProcess process;
  if (!runToEnd(process, QStringLiteral("/usr/bin/pactl"), args, 10000)) return false;
  if (out) *out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace MediaTools
