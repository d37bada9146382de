#pragma once

#include "archiver/engine/archiver_entry_order.h"
#include "archiver/engine/archiver_supported_archive.h"

#include <QByteArray>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// What an extraction will write, learnt from the archive's listing before anything is written:
// how many entries, how many bytes, and every entry in archive order with its kind.
struct ArchiverExtractionCensus {
  qint64 entries = 0;           // the entries to extract (the chosen ones and what they hold)
  std::optional<qint64> bytes;  // their listed sizes summed; absent when the listing has none
  QList<qint64> sizes;          // each entry's listed size (0 for a folder or a link), for bytesOnDisk()
  QStringList names;            // the entries' names as listed (the chosen ones)
  // Every chosen entry in archive order (a name may be a link for a while, until a later entry of
  // its name replaces it); empty when the listing does not give the order.
  QList<ArchiverListedEntry> inOrder;
};

// An entry an extraction left out, and why.
struct ArchiverLeftOut {
  enum class Why {
    outside,      // it would be written through a link, or its name or target leads outside
    insideAFile,  // it would go into `along`, which the archive makes a file
    overAFolder,  // it would take the place of a folder of its name that holds other entries
    special,      // a device, a pipe or a link without a target: nothing an extraction makes
  };
  QString name;
  Why why = Why::outside;
  QString along;
  bool operator==(const ArchiverLeftOut&) const = default;
};
// The same reason for each of `names`.
QList<ArchiverLeftOut> archiverLeftOutside(const QStringList& names);

// The summary of a run that left out `leftOut` and extracted everything else; each name once.
QString archiverLeftOutMessage(const QList<ArchiverLeftOut>& leftOut);

// The summary of a run that kept `kept`, items already in the destination, as they were (the
// archive's copies of them were not placed).
QString archiverKeptMessage(const QStringList& kept);

// What `sizes` take on a disk of `blockBytes` blocks: each entry whole blocks, and never less
// than one (a one-byte file, a folder and a link each hold a block).
qint64 archiverBytesOnDisk(const QList<qint64>& sizes, qint64 blockBytes);
qint64 archiverBytesOnDisk(qint64 size, qint64 blockBytes);

// Whether `path` is one of `selection` or lies inside one of its folders; with no selection,
// everything is. A trailing "/" on either side is ignored.
bool archiverMemberSelected(const QString& path, const QStringList& selection);

// Bytes this user may still write on the file system of `folder` (or of its nearest existing
// parent, when it does not exist yet); none when that cannot be told.
std::optional<qint64> archiverFreeBytes(const QString& folder);

// The files (inodes) this user may still make on the file system of `folder`: every entry of an
// archive takes one, however small. None when that cannot be told, or when the file system sets
// no such limit (it reports no inodes at all).
std::optional<qint64> archiverFreeInodes(const QString& folder);

// The block size of the file system of `folder` (or of its nearest existing parent); 4 KiB when
// that cannot be told.
qint64 archiverBlockBytes(const QString& folder);

// The refusal when `needed` bytes (at least, when `atLeast`) will not fit into `available` (a
// floor that reads as the free space itself is told as being past it).
QString archiverNotEnoughSpaceMessage(qint64 needed, qint64 available, bool atLeast = false);
// The refusal when counting what the archive unpacks to stopped once it passed `available`.
QString archiverCountedPastSpaceMessage(qint64 available);
// The refusal when the size is unknown and the archive alone is larger than `available`.
QString archiverArchiveLargerThanSpaceMessage(qint64 archiveBytes, qint64 available);
// The refusal when `entries` (at least, when `atLeast`) are more than the `available` files the
// destination can still take.
QString archiverTooManyEntriesMessage(qint64 entries, qint64 available, bool atLeast);
// The end of a run stopped before it took the last of the files the destination can hold.
QString archiverRanOutOfInodesMessage(qint64 available);
// The refusal when the parts of a split file, joined, take `needed` bytes, more than `available`.
QString archiverJoinedFileTooBigMessage(qint64 needed, qint64 available);
// The refusal when an archive stored without compression takes `needed` bytes, more than `available`.
QString archiverStoredArchiveTooBigMessage(qint64 needed, qint64 available);
// The end of a run stopped before it filled the disk.
QString archiverRanOutOfSpaceMessage(qint64 available);
// The end of an archive's creation stopped before it filled the disk.
QString archiverCreationRanOutOfSpaceMessage(qint64 available);
// The end of a run that filled the disk before it could be stopped.
QString archiverFilledTheDiskMessage(qint64 available);

// Where a name listed in an archive lands in the destination: no leading "/" or "./", no
// trailing "/", no "." or ".." components (the tools strip them so nothing lands outside).
QString archiverLandedName(const QString& listedName);

// Notes in `made` what a listed name makes on the disk: the entry itself and every folder on the
// way to it, which take an inode each whether the archive lists them or not.
void archiverNoteMadePaths(QSet<QString>& made, const QString& listedName);
// The files and folders the names make, counted once each.
qint64 archiverMadePathCount(const QStringList& listedNames);
