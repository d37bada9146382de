#include "archiver/engine/archiver_item_scan.h"

#include "archiver/engine/archive_file_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool scanLstat(const QString& path, struct stat& info) { return ::lstat(QFile::encodeName(path).constData(), &info) == 0; }

}  // namespace

std::optional<ArchiveItemScanResult> scanArchiveItems(const QStringList& itemPaths,
                                                      const std::function<bool()>& isCancelled) {
  const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
  ArchiveItemScanResult result;
  ArchiveItemSummary& summary = result.summary;
  for (const QString& item : itemPaths) {
    if (cancelled()) return std::nullopt;
    struct stat info {};
    if (!scanLstat(item, info)) continue;  // a missing item is the runner's to judge
    const QString chosen = QDir::cleanPath(item);
    if (!S_ISDIR(info.st_mode)) {
      const qint64 size = itemByteSize(chosen);
      ++summary.fileCount;
      summary.totalBytes += size;
      result.fileByteSizeMap.insert(QFileInfo(chosen).fileName(), size);
      continue;
    }

    ++summary.folderCount;
    const QString prefix = chosen + QLatin1Char('/');
    QDirIterator it(chosen, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    qint64 seen = 0;
    while (it.hasNext()) {
      const QString entry = it.next();
      if (++seen % 256 == 0 && cancelled()) return std::nullopt;
      struct stat entryInfo {};
      if (!scanLstat(entry, entryInfo)) continue;
      if (S_ISDIR(entryInfo.st_mode)) {
        ++summary.folderCount;
      } else if (S_ISREG(entryInfo.st_mode)) {
        ++summary.fileCount;
        const qint64 size = qint64(entryInfo.st_size);
        summary.totalBytes += size;
        result.fileByteSizeMap.insert(QString(entry).remove(prefix), size);
        result.fileByteSizeMap.insert(it.fileName(), size);
      }
    }
  }
  return result;
}
