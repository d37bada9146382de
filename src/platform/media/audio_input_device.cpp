#include "platform/media/audio_input_device.h"

#include <QFile>
#include <QFileInfo>

namespace ApplicationAudioIdentity {

QString desktopFileID(int64_t processID) {
  if (processID <= 0) return {};
  QFile file(QStringLiteral("/proc/%1/environ").arg(processID));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray environ = file.read(1 << 20);
  QString path;
  QString forPid;
  for (const QByteArray& entry : environ.split('\0')) {
    if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE=")) path = QString::fromUtf8(entry.mid(26));
    else if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID=")) forPid = QString::fromUtf8(entry.mid(30));
  }
  // Children inherit the variable; only the launched process itself carries its own pid.
  if (path.isEmpty() || forPid != QString::number(processID)) return {};
  QString name = QFileInfo(path).fileName();
  if (name.endsWith(QStringLiteral(".desktop"))) name.chop(8);
  return name;
}

QString uniqueID(const QString& applicationID, int64_t processID, const QString& processBinary) {
  if (!applicationID.trimmed().isEmpty()) return kPrefix + applicationID.trimmed();
  const QString desktop = desktopFileID(processID);
  if (!desktop.isEmpty()) return kPrefix + desktop;
  if (!processBinary.trimmed().isEmpty()) return kPrefix + processBinary.trimmed();
  return {};
}

}  // namespace ApplicationAudioIdentity
