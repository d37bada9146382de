#include "history/capture_folder_staging_sweep.h"

#include "history/history_file_store.h"
#include "platform/foundation/log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>

#include <unistd.h>

namespace {

// When this process started: what a save of this run stages is newer.
QDateTime processStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  QFile system(QStringLiteral("/proc/stat"));
  if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly)) return QDateTime::currentDateTimeUtc();
  const QByteArray line = stat.readAll();
  // The fields after the command name (which may hold spaces); the start time is the 20th.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  bool ok = false;
  const qint64 ticks = fields.value(19).toLongLong(&ok);
  qint64 bootSeconds = 0;
  for (const QByteArray& row : system.readAll().split('\n'))
    if (row.startsWith("btime ")) bootSeconds = row.mid(6).trimmed().toLongLong();
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (!ok || bootSeconds <= 0 || perSecond <= 0) return QDateTime::currentDateTimeUtc();
  return QDateTime::fromMSecsSinceEpoch(bootSeconds * 1000 + ticks * 1000 / perSecond, Qt::UTC);
}

}  // namespace

namespace CaptureFolderStagingSweep {

bool isStagingName(const QString& fileName) {
  // Only still images: a recording's staging file may still hold what a crash left of it.
  static const QRegularExpression pattern(
      QStringLiteral("^\\..*\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
                     "\\.(png|jpe?g|tiff?|heic|bmp|webp|avif)$"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern.match(fileName).hasMatch();
}

QStringList sweep(const QStringList& folders, const QDateTime& before) {
  QStringList removed;
  QSet<QString> seen;
  for (const QString& folder : folders) {
    const QString clean = QDir::cleanPath(folder);
    if (clean.isEmpty() || seen.contains(clean)) continue;
    seen.insert(clean);
    const QFileInfoList entries =
        QDir(clean).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
      if (!entry.isHidden() || !isStagingName(entry.fileName())) continue;
      if (entry.lastModified() >= before) continue;
      if (QFile::remove(entry.absoluteFilePath())) removed.append(entry.absoluteFilePath());
    }
  }
  return removed;
}

void sweepAtStart(HistoryFileStore& history, const QString& outputFolder) {
  QStringList folders;
  if (!outputFolder.isEmpty()) folders.append(outputFolder);
  for (const HistoryFileRecord& record : history.events()) folders.append(record.saveLocation);
  folders.removeDuplicates();
  // Anything this run stages is newer than its start (less a second: the boot time is in seconds).
  const QDateTime started = processStart().addSecs(-1);
  QThreadPool::globalInstance()->start([folders, started] {
    for (const QString& path : sweep(folders, started))
      qlog(QStringLiteral("🧹 Removed an unfinished save's hidden staging file: ") + path);
  });
}

}  // namespace CaptureFolderStagingSweep
