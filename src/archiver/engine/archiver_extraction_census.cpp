#include "archiver/engine/archiver_extraction_census.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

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

std::optional<qint64> archiverFreeBytes(const QString& folder) {
  QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) existing = QFileInfo(existing).absolutePath();
  struct statvfs info {};
  if (::statvfs(QFile::encodeName(existing).constData(), &info) != 0) return std::nullopt;
  // Blocks kept back for the administrator are free only to the administrator.
  const auto blocks = ::geteuid() == 0 ? info.f_bfree : info.f_bavail;
  return qint64(blocks) * qint64(info.f_frsize);
}

QString archiverNotEnoughSpaceMessage(qint64 needed, qint64 available) {
  const QLocale locale;
  return QStringLiteral("Not enough space: the archive unpacks to %1, and the destination has only %2 free.")
      .arg(locale.formattedDataSize(needed), locale.formattedDataSize(std::max<qint64>(available, 0)));
}

std::optional<qint64> archiverTarUnpackedBytes(const QString& path, ArchiverSupportedArchive::Kind kind) {
  using Kind = ArchiverSupportedArchive::Kind;
  const qint64 size = QFileInfo(path).size();
  // A tar stream carries headers and end blocks that are not written out.
  constexpr qint64 kTarBookkeeping = 20 * 1024;
  if (kind == Kind::tarPlain) return std::max<qint64>(size - kTarBookkeeping, 0);
  if (kind != Kind::tarGzip) return std::nullopt;
  QFile file(path);
  if (size < 18 || !file.open(QIODevice::ReadOnly) || !file.seek(size - 4)) return std::nullopt;
  const QByteArray trailer = file.read(4);
  if (trailer.size() != 4) return std::nullopt;
  const qint64 recorded = qint64(quint8(trailer[0])) | qint64(quint8(trailer[1])) << 8 | qint64(quint8(trailer[2])) << 16 |
                          qint64(quint8(trailer[3])) << 24;
  // Deflate never shrinks stored data by more than its block headers: the compressed size,
  // less the gzip framing, is what even incompressible content unpacks to at least.
  const qint64 implied = qint64(double(std::max<qint64>(size - 1024, 0)) * 0.999);
  return std::max<qint64>(std::max(recorded, implied) - kTarBookkeeping, 0);
}
