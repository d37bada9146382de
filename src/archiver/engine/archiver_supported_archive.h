#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Which files the archiver can list or extract, decided from the name alone, and what a drop
// of files onto the archiver means.
namespace ArchiverSupportedArchive {

enum class Kind { zip, sevenZip, rar, tarPlain, tarGzip, tarBzip2, tarXz, tarZstd, dmg, iso, gzip, bzip2, xz };

QList<Kind> allKinds();

// The kind of the file at `path` by its last component (letter case ignored; the file is not
// opened and need not exist); compound endings win, so backup.tar.gz is a TAR.GZ, never a GZ.
// The first numbered volume of a 7Z or ZIP set ("name.7z.001") is of its archive's kind.
std::optional<Kind> kind(const QString& path);

// True for the first numbered volume of a 7Z or ZIP set ("name.7z.001", "name.zip.001"), which
// 7-Zip reads together with the volumes after it.
bool isFirstVolume(const QString& path);

// "ZIP", "7Z", "RAR", "TAR", "TAR.GZ", "TAR.BZ2", "TAR.XZ", "TAR.ZST", "DMG", "ISO", "GZ", "BZ2", "XZ".
QString displayName(Kind kind);

struct DropClassification {
  enum class Case {
    create,            // no archive among the files: make a new archive of `files`
    extract,           // exactly one archive and nothing else: `archives` holds it
    multipleArchives,  // two or more archives and nothing else: extract each of `archives`
    ambiguous,         // archives and other files together: the user says what is meant
  };
  Case kind = Case::create;
  QStringList archives;  // in drop order
  QStringList files;     // the other files, in drop order

  bool operator==(const DropClassification&) const = default;
};

DropClassification classifyDrop(const QStringList& droppedPaths);

}  // namespace ArchiverSupportedArchive
