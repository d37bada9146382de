#include "archiver/engine/archiver_extraction_census.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString censusWithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

}  // namespace

bool archiverMemberSelected(const QString& path, const QStringList& selection) {
  if (selection.isEmpty()) return true;
  const QString entry = censusWithoutTrailingSlash(path);
  for (const QString& chosen : selection) {
    const QString folder = censusWithoutTrailingSlash(chosen);
    if (entry == folder || entry.startsWith(folder + QLatin1Char('/'))) return true;
  }
  return false;
}

qint64 archiverBytesOnDisk(qint64 size, qint64 blockBytes) {
  const qint64 block = std::max<qint64>(blockBytes, 1);
  const qint64 blocks = std::max<qint64>(size, 0) / block + (std::max<qint64>(size, 0) % block != 0 ? 1 : 0);
  return std::max<qint64>(blocks, 1) * block;
}

qint64 archiverBytesOnDisk(const QList<qint64>& sizes, qint64 blockBytes) {
  qint64 total = 0;
  for (const qint64 size : sizes) total += archiverBytesOnDisk(size, blockBytes);
  return total;
}

namespace {

std::optional<struct statvfs> censusFileSystem(const QString& folder) {
  QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) existing = QFileInfo(existing).absolutePath();
  struct statvfs info {};
  if (::statvfs(QFile::encodeName(existing).constData(), &info) != 0) return std::nullopt;
  return info;
}

}  // namespace

qint64 archiverBlockBytes(const QString& folder) {
  const std::optional<struct statvfs> info = censusFileSystem(folder);
  return info && info->f_frsize > 0 ? qint64(info->f_frsize) : 4096;
}

std::optional<qint64> archiverFreeBytes(const QString& folder) {
  const std::optional<struct statvfs> found = censusFileSystem(folder);
  if (!found) return std::nullopt;
  const struct statvfs& info = *found;
  // Blocks kept back for the administrator are free only to the administrator.
  const auto blocks = ::geteuid() == 0 ? info.f_bfree : info.f_bavail;
  return qint64(blocks) * qint64(info.f_frsize);
}

std::optional<qint64> archiverFreeInodes(const QString& folder) {
  const std::optional<struct statvfs> info = censusFileSystem(folder);
  if (!info || info->f_files == 0) return std::nullopt;
  return qint64(info->f_favail);
}

QString archiverTooManyEntriesMessage(qint64 entries, qint64 available, bool atLeast) {
  const QLocale locale;
  if (atLeast)
    return QStringLiteral("Not enough space: the archive holds more items than the %1 more files the destination has room for.")
        .arg(locale.toString(std::max<qint64>(available, 0)));
  return QStringLiteral("Not enough space: the archive holds %1 items, and the destination has room for only %2 more files.")
      .arg(locale.toString(entries), locale.toString(std::max<qint64>(available, 0)));
}

QString archiverRanOutOfInodesMessage(qint64 available) {
  const QLocale locale;
  return QStringLiteral("Not enough space: the archive holds more items than the %1 more files the destination had room "
                        "for. The extraction was stopped before the disk was full, and nothing was placed.")
      .arg(locale.toString(std::max<qint64>(available, 0)));
}

QString archiverNotEnoughSpaceMessage(qint64 needed, qint64 available, bool atLeast) {
  const QLocale locale;
  // A floor just past the free space would read as the same number twice.
  if (atLeast && locale.formattedDataSize(needed) == locale.formattedDataSize(std::max<qint64>(available, 0)))
    return archiverCountedPastSpaceMessage(available);
  return QStringLiteral("Not enough space: the archive unpacks to %1%2, and the destination has only %3 free.")
      .arg(atLeast ? QStringLiteral("at least ") : QString(), locale.formattedDataSize(needed),
           locale.formattedDataSize(std::max<qint64>(available, 0)));
}

QString archiverCountedPastSpaceMessage(qint64 available) {
  const QLocale locale;
  return QStringLiteral("Not enough space: the archive unpacks to more than the %1 the destination has free.")
      .arg(locale.formattedDataSize(std::max<qint64>(available, 0)));
}

QString archiverArchiveLargerThanSpaceMessage(qint64 archiveBytes, qint64 available) {
  const QLocale locale;
  return QStringLiteral("Not enough space: the archive alone is %1, and the destination has only %2 free.")
      .arg(locale.formattedDataSize(archiveBytes), locale.formattedDataSize(std::max<qint64>(available, 0)));
}

QString archiverJoinedFileTooBigMessage(qint64 needed, qint64 available) {
  const QLocale locale;
  return QStringLiteral("Not enough space: the joined file takes %1, and the destination has only %2 free. Nothing was written.")
      .arg(locale.formattedDataSize(needed), locale.formattedDataSize(std::max<qint64>(available, 0)));
}

QString archiverStoredArchiveTooBigMessage(qint64 needed, qint64 available) {
  const QLocale locale;
  return QStringLiteral("Not enough space: the items take %1 stored without compression, and the destination has only %2 "
                        "free. Nothing was written.")
      .arg(locale.formattedDataSize(needed), locale.formattedDataSize(std::max<qint64>(available, 0)));
}

QString archiverRanOutOfSpaceMessage(qint64 available) {
  const QLocale locale;
  return QStringLiteral("Not enough space: the archive unpacks to more than the %1 the destination had free. The "
                        "extraction was stopped before the disk was full, and nothing was placed.")
      .arg(locale.formattedDataSize(std::max<qint64>(available, 0)));
}

QString archiverCreationRanOutOfSpaceMessage(qint64 available) {
  const QLocale locale;
  return QStringLiteral("Not enough space: the archive takes more than the %1 the destination had free. Creating it "
                        "was stopped before the disk was full, and nothing was kept.")
      .arg(locale.formattedDataSize(std::max<qint64>(available, 0)));
}

QString archiverFilledTheDiskMessage(qint64 available) {
  const QLocale locale;
  return QStringLiteral("The disk is full: the archive unpacks to more than the %1 the destination had free. Nothing "
                        "was placed, and what was written has been removed.")
      .arg(locale.formattedDataSize(std::max<qint64>(available, 0)));
}

namespace {

constexpr qsizetype kNamed = 5;

}  // namespace

QString archiverKeptMessage(const QStringList& kept) {
  QStringList named;
  for (qsizetype i = 0; i < std::min(kept.size(), kNamed); ++i) named << QStringLiteral("“%1”").arg(kept[i]);
  if (kept.size() > kNamed) named << QStringLiteral("%1 more").arg(kept.size() - kNamed);
  if (kept.size() == 1)
    return QStringLiteral("One item was already in the destination and was kept as it was; the archive's copy was not "
                          "placed: %1.").arg(named.first());
  return QStringLiteral("%1 items were already in the destination and were kept as they were; the archive's copies were "
                        "not placed: %2.").arg(kept.size()).arg(named.join(QStringLiteral(", ")));
}

QList<ArchiverLeftOut> archiverLeftOutside(const QStringList& names) {
  QList<ArchiverLeftOut> leftOut;
  for (const QString& name : names) leftOut << ArchiverLeftOut{name, ArchiverLeftOut::Why::outside, {}};
  return leftOut;
}

namespace {

QString leftOutSentence(const ArchiverLeftOut& entry) {
  switch (entry.why) {
    case ArchiverLeftOut::Why::outside: return QStringLiteral("“%1” tries to write outside the destination folder.").arg(entry.name);
    case ArchiverLeftOut::Why::insideAFile:
      return QStringLiteral("“%1” would go inside “%2”, which the archive makes a file.").arg(entry.name, entry.along);
    case ArchiverLeftOut::Why::overAFolder:
      return QStringLiteral("“%1” would take the place of the folder of that name, which holds other items.").arg(entry.name);
    case ArchiverLeftOut::Why::special:
      return QStringLiteral("“%1” is a special entry (a device, a pipe or a link without a target), which is not extracted.")
          .arg(entry.name);
  }
  return {};
}

}  // namespace

QString archiverLeftOutMessage(const QList<ArchiverLeftOut>& all) {
  QList<ArchiverLeftOut> leftOut;
  QSet<QString> seen;
  for (const ArchiverLeftOut& entry : all)
    if (!seen.contains(entry.name)) {
      seen.insert(entry.name);
      leftOut << entry;
    }
  QStringList said;
  for (qsizetype i = 0; i < std::min(leftOut.size(), kNamed); ++i) said << leftOutSentence(leftOut[i]);
  if (leftOut.size() > kNamed) {
    const bool alike = std::all_of(leftOut.begin() + kNamed, leftOut.end(),
                                   [&](const ArchiverLeftOut& entry) { return entry.why == leftOut[kNamed - 1].why; });
    said << (alike ? QStringLiteral("%1 more items do the same.") : QStringLiteral("%1 more items were left out too."))
                .arg(leftOut.size() - kNamed);
  }
  return QStringLiteral("%1 left out, everything else was extracted. ")
             .arg(leftOut.size() == 1 ? QStringLiteral("One item was") : QStringLiteral("%1 items were").arg(leftOut.size())) +
         said.join(QLatin1Char(' '));
}

QString archiverLandedName(const QString& listedName) {
  QStringList kept;
  for (const QString& part : listedName.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) continue;
    kept << part;
  }
  return kept.join(QLatin1Char('/'));
}

void archiverNoteMadePaths(QSet<QString>& made, const QString& listedName) {
  QString path = archiverLandedName(listedName);
  while (!path.isEmpty() && !made.contains(path)) {
    made.insert(path);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    path = slash < 0 ? QString() : path.left(slash);
  }
}

qint64 archiverMadePathCount(const QStringList& listedNames) {
  QSet<QString> made;
  for (const QString& name : listedNames) archiverNoteMadePaths(made, name);
  return made.size();
}
