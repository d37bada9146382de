#include "camera/writer/camera_core_file_namer.h"

#include <QDir>

namespace CameraCoreFileNamer {

QString fileName(const QString& prefix, const QDateTime& time) {
  QString stamp = time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
  stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
  stamp.replace(QLatin1Char('.'), QLatin1Char('-'));
  return prefix + QLatin1Char('-') + stamp + QStringLiteral(".mov");
}

QUrl makeURL(const QString& folder, const QString& prefix) {
  return makeURL(folder, prefix, QDateTime::currentDateTimeUtc());
}

QUrl makeURL(const QString& folder, const QString& prefix, const QDateTime& time) {
  return QUrl::fromLocalFile(QDir(folder).filePath(fileName(prefix, time)));
}

}  // namespace CameraCoreFileNamer
