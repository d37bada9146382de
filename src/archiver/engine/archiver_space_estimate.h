#pragma once

#include "archiver/engine/archiver_list_probe_token.h"
#include "archiver/engine/archiver_supported_archive.h"
#include "archiver/engine/archiver_tool_table.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Whether what an archive unpacks to fits the free space of its destination, told before
// anything is written. The cheap bounds come first (a plain tar's own size, what deflate can
// expand to at most, the size xz records in its index); when they do not decide, the members are
// listed (or a plain gzip stream counted) and the count stops as soon as it passes the free space,
// so a bomb is refused after its first header, not after decompressing it.
struct ArchiverSpaceNeed {
  enum class Verdict { fits, tooBig, unknown };
  Verdict verdict = Verdict::unknown;
  qint64 bytes = 0;      // fits: what it unpacks to (at most); tooBig: what it unpacks to at least
  bool atLeast = false;  // tooBig: the count stopped early, so `bytes` is a lower bound
  std::optional<qint64> entries;  // the members a complete listing counted (the chosen ones)
  bool counted = false;  // tooBig: `bytes` is a count stopped just past the free space
  qint64 floor = 0;      // unknown: what it unpacks to at least, where that is known (a gzip trailer)
  double pace = 0;       // unknown: how fast a count of it unpacked, in bytes a second, when one ran
  bool entriesAtLeast = false;  // `entries` is a count stopped once it passed the free inodes

  static ArchiverSpaceNeed fitting(qint64 bytes) { return {Verdict::fits, bytes, false, std::nullopt}; }
  static ArchiverSpaceNeed over(qint64 bytes, bool atLeast) { return {Verdict::tooBig, bytes, atLeast, std::nullopt}; }
  static ArchiverSpaceNeed countedPast(qint64 bytes) { return {Verdict::tooBig, bytes, true, std::nullopt, true}; }
};

struct ArchiverSpaceRequest {
  QString archivePath;
  ArchiverSupportedArchive::Kind kind = ArchiverSupportedArchive::Kind::tarPlain;
  std::optional<QStringList> memberPaths;  // absent or empty: everything
  qint64 freeBytes = 0;
  qint64 blockBytes = 4096;  // the destination's: every entry takes whole blocks
  std::optional<qint64> freeInodes;  // the files the destination can still take, when limited
  std::shared_ptr<ArchiverListProbeToken> token;  // where a cancel ends the listing tool
  std::function<bool()> isCancelled;
};

// The archives GNU tar unpacks (plain, gzip, bzip2, xz and zstd tars). Where the destination's
// free inodes may not hold the entries the tar could have (every entry takes 512 bytes of it at
// least), the entries are counted too, stopping once they pass them. A gzip tar is never
// decompressed for its size: past its trailer's floor it is refused, else only its first entry is
// read (a bomb's one member says its size there) and what it writes is watched. Blocks: worker
// threads.
ArchiverSpaceNeed archiverTarSpaceNeed(const ArchiverSpaceRequest& request,
                                       const ArchiverToolTable& tools = ArchiverToolTable::system());

// A plain gzip file that 7-Zip lists with `listedBytes`, the size its trailer records: that size
// is kept modulo 4 GiB (and only for the last of several members), so it is trusted only where
// the stream is too short to have wrapped; otherwise the stream is counted. Blocks.
ArchiverSpaceNeed archiverGzipSpaceNeed(const ArchiverSpaceRequest& request, std::optional<qint64> listedBytes,
                                        const ArchiverToolTable& tools = ArchiverToolTable::system());

// Whether the file is an uncompressed tar (a name ending in ".tar" may hold a compressed one).
bool archiverLooksLikePlainTar(const QString& path);

// Whether the file begins as a gzip stream does (a name ending in ".gz" may hold anything).
bool archiverLooksLikeGzip(const QString& path);

// The most a tar of `tarBytes` takes on a disk of `blockBytes` blocks.
qint64 archiverTarDiskCeiling(qint64 tarBytes, qint64 blockBytes);

// The most a deflate stream of `compressedBytes` can expand to (1032 to 1, its longest match
// coded in the fewest bits), with room for the gzip framing.
qint64 archiverDeflateCeiling(qint64 compressedBytes);

// The uncompressed size recorded in an xz file's index ("xz --robot -l"), summed over its
// streams; none when xz cannot tell.
std::optional<qint64> archiverXzRecordedBytes(const QString& path, const ArchiverToolTable& tools = ArchiverToolTable::system());
