#include "archiver/engine/archive_format.h"

QStringList sevenZipAddArguments(ArchiveCompressionLevel level) {
  int mx = 0;
  switch (level) {
    case ArchiveCompressionLevel::none: mx = 0; break;
    case ArchiveCompressionLevel::low: mx = 1; break;
    case ArchiveCompressionLevel::medium: mx = 5; break;
    case ArchiveCompressionLevel::high: mx = 9; break;
  }
  return {QStringLiteral("a"),    QStringLiteral("-y"),      QStringLiteral("-bsp1"),
          QStringLiteral("-bso1"), QStringLiteral("-mmt=on"), QStringLiteral("-mx") + QString::number(mx)};
}

std::optional<QString> gzipEnvironmentValue(ArchiveCompressionLevel level) {
  switch (level) {
    case ArchiveCompressionLevel::none: return std::nullopt;
    case ArchiveCompressionLevel::low: return QStringLiteral("-1");
    case ArchiveCompressionLevel::medium: return QStringLiteral("-6");
    case ArchiveCompressionLevel::high: return QStringLiteral("-9");
  }
  return std::nullopt;
}
