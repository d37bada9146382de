#include "archiver/engine/archiver_supported_archive.h"

#include <QFileInfo>
#include <array>
#include <utility>

namespace ArchiverSupportedArchive {

QList<Kind> allKinds() {
  return {Kind::zip,     Kind::sevenZip, Kind::rar, Kind::tarPlain, Kind::tarGzip, Kind::tarBzip2, Kind::tarXz,
          Kind::tarZstd, Kind::dmg,      Kind::iso, Kind::gzip,     Kind::bzip2,   Kind::xz};
}

bool isFirstVolume(const QString& path) {
  const QString name = QFileInfo(path).fileName().toLower();
  if (!name.endsWith(QLatin1String(".001"))) return false;
  const QString archive = name.chopped(4);
  return archive.endsWith(QLatin1String(".7z")) || archive.endsWith(QLatin1String(".zip"));
}

std::optional<Kind> kind(const QString& path) {
  // The first of 7-Zip's numbered volumes ("name.7z.001") opens the whole set.
  if (isFirstVolume(path)) return kind(path.chopped(4));
  const QString name = QFileInfo(path).fileName().toLower();
  static const std::array<std::pair<Kind, std::array<const char*, 2>>, 4> compound{{
      {Kind::tarZstd, {".tar.zst", ".tzst"}},
      {Kind::tarGzip, {".tar.gz", ".tgz"}},
      {Kind::tarBzip2, {".tar.bz2", ".tbz2"}},
      {Kind::tarXz, {".tar.xz", ".txz"}},
  }};
  for (const auto& [k, endings] : compound)
    for (const char* ending : endings)
      if (name.endsWith(QLatin1String(ending))) return k;

  // The text after the last dot; a name that only starts with a dot has no extension.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return std::nullopt;
  const QString extension = name.mid(dot + 1);
  static const std::array<std::pair<const char*, Kind>, 9> plain{{
      {"zip", Kind::zip}, {"7z", Kind::sevenZip}, {"rar", Kind::rar}, {"tar", Kind::tarPlain}, {"dmg", Kind::dmg},
      {"iso", Kind::iso}, {"gz", Kind::gzip}, {"bz2", Kind::bzip2}, {"xz", Kind::xz},
  }};
  for (const auto& [text, k] : plain)
    if (extension == QLatin1String(text)) return k;
  return std::nullopt;
}

QString displayName(Kind kind) {
  switch (kind) {
    case Kind::zip: return QStringLiteral("ZIP");
    case Kind::sevenZip: return QStringLiteral("7Z");
    case Kind::rar: return QStringLiteral("RAR");
    case Kind::tarPlain: return QStringLiteral("TAR");
    case Kind::tarGzip: return QStringLiteral("TAR.GZ");
    case Kind::tarBzip2: return QStringLiteral("TAR.BZ2");
    case Kind::tarXz: return QStringLiteral("TAR.XZ");
    case Kind::tarZstd: return QStringLiteral("TAR.ZST");
    case Kind::dmg: return QStringLiteral("DMG");
    case Kind::iso: return QStringLiteral("ISO");
    case Kind::gzip: return QStringLiteral("GZ");
    case Kind::bzip2: return QStringLiteral("BZ2");
    case Kind::xz: return QStringLiteral("XZ");
  }
  return {};
}

DropClassification classifyDrop(const QStringList& droppedPaths) {
  DropClassification result;
  for (const QString& path : droppedPaths) (kind(path) ? result.archives : result.files).append(path);
  if (result.archives.isEmpty()) result.kind = DropClassification::Case::create;
  else if (!result.files.isEmpty()) result.kind = DropClassification::Case::ambiguous;
  else if (result.archives.size() == 1) result.kind = DropClassification::Case::extract;
  else result.kind = DropClassification::Case::multipleArchives;
  return result;
}

}  // namespace ArchiverSupportedArchive
