#include "archiver/engine/archiver_space_estimate.h"

#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_tool_run.h"
#include "archiver/engine/tar_archive_extractor.h"
#include "archiver/engine/tar_listing_parsers.h"
#include "platform/foundation/log.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

using SpaceKind = ArchiverSupportedArchive::Kind;

// Deflate's best case: a 258-byte match in about two bits.
constexpr qint64 kDeflateMostExpansion = 1032;

std::function<bool()> spaceCancelQuery(const ArchiverSpaceRequest& request) {
  return request.isCancelled ? request.isCancelled : [] { return false; };
}

// The size a gzip file's trailer records (modulo 4 GiB, of its last member only).
std::optional<qint64> gzipTrailerBytes(const QString& path) {
  QFile file(path);
  const qint64 size = QFileInfo(path).size();
  if (size < 18 || !file.open(QIODevice::ReadOnly) || !file.seek(size - 4)) return std::nullopt;
  const QByteArray trailer = file.read(4);
  if (trailer.size() != 4) return std::nullopt;
  return qint64(quint8(trailer[0])) | qint64(quint8(trailer[1])) << 8 | qint64(quint8(trailer[2])) << 16 |
         qint64(quint8(trailer[3])) << 24;
}

// Cuts a stream into lines as it arrives, each decoded as UTF-8 on its own.
class SpaceLineReader {
 public:
  explicit SpaceLineReader(std::function<void(const QString&)> onLine) : m_onLine(std::move(onLine)) {}
  void feed(const QByteArray& piece) {
    m_pending += piece;
    qsizetype newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
      emitLine(m_pending.left(newline));
      m_pending.remove(0, newline + 1);
    }
  }
  void finish() {
    if (!m_pending.isEmpty()) emitLine(m_pending);
    m_pending.clear();
  }

 private:
  void emitLine(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    m_onLine(decoder.decode(bytes));
  }
  std::function<void(const QString&)> m_onLine;
  QByteArray m_pending;
};

// Lists the members with their sizes and adds up what the chosen ones take on the disk, stopping
// once the sum has passed the free space (or, with `firstEntryOnly`, once one entry was read:
// unknown then, unless that entry alone is too big).
ArchiverSpaceNeed listedTarNeed(const ArchiverSpaceRequest& request, const ArchiverToolTable& tools,
                                bool firstEntryOnly = false) {
  if (!archiverToolIsExecutable(tools.tar)) return {};
  const QStringList selection = archiverRequestedMembers(request.memberPaths);
  const std::function<bool()> cancelled = spaceCancelQuery(request);
  qint64 sum = 0;
  qint64 entries = 0;
  QSet<QString> made;  // the files and folders the entries make, only where the inodes are limited
  bool over = false;
  bool enough = false;
  bool tooMany = false;
  SpaceLineReader reader([&](const QString& line) {
    if (over || enough || tooMany) return;
    const std::optional<ArchiveMemberPreview> member = TarListingParsers::readVerboseLine(line);
    if (!member) return;
    enough = firstEntryOnly;
    if (!archiverMemberSelected(member->path, selection)) return;
    ++entries;
    sum += archiverBytesOnDisk(member->uncompressedSize.value_or(0), request.blockBytes);
    over = sum > request.freeBytes;
    if (request.freeInodes) archiverNoteMadePaths(made, member->path);
    tooMany = request.freeInodes && std::max<qint64>(entries, made.size()) > *request.freeInodes;
  });
  const auto tooManyEntries = [&] {
    ArchiverSpaceNeed need;
    need.entries = std::max<qint64>(entries, made.size());
    need.entriesAtLeast = true;
    return need;
  };
  const ArchiverToolRun run = runListingTool(
      tools.tar, TarArchiveExtractor::listingArguments(request.archivePath, tools), archiverParsedOutputEnvironment(), [&reader](const QByteArray& piece) { reader.feed(piece); },
      [&] { return over || enough || tooMany || cancelled(); }, request.token);
  if (over) return ArchiverSpaceNeed::over(sum, true);
  if (tooMany) return tooManyEntries();
  if (enough) return {};
  if (run.outcome != ArchiverToolRun::Outcome::finished) return {};
  reader.finish();
  if (over) return ArchiverSpaceNeed::over(sum, true);
  if (tooMany) return tooManyEntries();
  if (enough) return {};
  if (run.exitStatus != 0) {
    qlog(QStringLiteral("📦 Archiver: the tar listing failed (%1); the size is unknown").arg(run.exitStatus));
    return {};
  }
  ArchiverSpaceNeed need = ArchiverSpaceNeed::fitting(sum);
  need.entries = std::max<qint64>(entries, made.size());
  return need;
}

// Decompresses to nowhere and counts, stopping once the count has passed the free space.
ArchiverSpaceNeed countedGzipNeed(const ArchiverSpaceRequest& request, const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.gzip)) return {};
  const std::function<bool()> cancelled = spaceCancelQuery(request);
  qint64 count = 0;
  const ArchiverToolRun run = runListingTool(
      tools.gzip, {QStringLiteral("-dc"), QStringLiteral("--"), QFileInfo(request.archivePath).absoluteFilePath()},
      archiverSystemToolEnvironment(), [&count](const QByteArray& piece) { count += piece.size(); },
      [&] { return count > request.freeBytes || cancelled(); }, request.token);
  if (count > request.freeBytes) return ArchiverSpaceNeed::countedPast(count);
  if (run.outcome != ArchiverToolRun::Outcome::finished || run.exitStatus != 0) return {};
  return ArchiverSpaceNeed::fitting(count);
}

}  // namespace

bool archiverLooksLikePlainTar(const QString& path) {
  // Every tar GNU tar and the other tools of today write marks its first header at byte 257.
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.seek(257) && file.read(5) == QByteArray("ustar");
}

bool archiverLooksLikeGzip(const QString& path) {
  // The whole ten-byte header, deflate its method: pigz calls a header cut short an unknown
  // format, where gzip says the file ends early.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(10);
  return header.size() == 10 && header.startsWith(QByteArray("\x1f\x8b\x08", 3));
}

qint64 archiverTarDiskCeiling(qint64 tarBytes, qint64 blockBytes) {
  // Every entry of a tar takes at least a 512-byte header there, and on the disk a block more at
  // most than its data.
  const qint64 tar = std::max<qint64>(tarBytes, 0);
  return tar + tar / 512 * std::max<qint64>(blockBytes, 0);
}

qint64 archiverDeflateCeiling(qint64 compressedBytes) {
  return std::max<qint64>(compressedBytes, 0) * kDeflateMostExpansion + 64 * 1024;
}

std::optional<qint64> archiverXzRecordedBytes(const QString& path, const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.xz)) return std::nullopt;
  const ArchiverToolRun run =
      runCapturedTool(tools.xz, {QStringLiteral("--robot"), QStringLiteral("--list"), QStringLiteral("--"),
                                 QFileInfo(path).absoluteFilePath()},
                      archiverSystemToolEnvironment());
  if (!run.succeeded()) return std::nullopt;
  // "totals <streams> <blocks> <compressed> <uncompressed> …", tab-separated.
  for (const QString& line : run.outputText.split(QLatin1Char('\n'))) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() < 5 || fields[0] != QLatin1String("totals")) continue;
    bool ok = false;
    const qint64 bytes = fields[4].toLongLong(&ok);
    if (ok && bytes >= 0) return bytes;
  }
  return std::nullopt;
}

namespace {

// Whether a tar of about `tarBytes` could hold more entries than the destination can take.
bool mayHoldTooManyEntries(const ArchiverSpaceRequest& request, std::optional<qint64> tarBytes) {
  if (!request.freeInodes) return false;
  return !tarBytes || *tarBytes / 512 > *request.freeInodes;
}

}  // namespace

ArchiverSpaceNeed archiverTarSpaceNeed(const ArchiverSpaceRequest& request, const ArchiverToolTable& tools) {
  const qint64 size = QFileInfo(request.archivePath).size();
  std::optional<qint64> tarBytes;  // the most the tar inside holds
  switch (request.kind) {
    case SpaceKind::tarPlain:
      // A compressed tar under a plain name (tar reads it all the same): its own size bounds
      // nothing, and its headers are read for what it holds.
      if (archiverLooksLikePlainTar(request.archivePath)) tarBytes = size;
      break;
    case SpaceKind::tarGzip: {
      // Another compressor's stream under the name: its trailer and deflate's bound say nothing.
      if (!archiverLooksLikeGzip(request.archivePath)) return listedTarNeed(request, tools);
      // The trailer's size is a floor whatever it wrapped by: past it, refused at once.
      const std::optional<qint64> recorded = gzipTrailerBytes(request.archivePath);
      const bool whole = archiverRequestedMembers(request.memberPaths).isEmpty();
      if (recorded && whole && *recorded > request.freeBytes) return ArchiverSpaceNeed::over(*recorded, true);
      // The trailer tells about how big the tar is (the watch holds where it lies): a tar that
      // big may hold more entries than there are inodes, and they are counted first.
      if (mayHoldTooManyEntries(request, recorded)) return listedTarNeed(request, tools);
      if (archiverTarDiskCeiling(archiverDeflateCeiling(size), request.blockBytes) <= request.freeBytes)
        return ArchiverSpaceNeed::fitting(archiverTarDiskCeiling(archiverDeflateCeiling(size), request.blockBytes));
      // Listing it would decompress it all, and extracting it again: its first entry is read
      // (which is where a bomb's one member tells its size), and the rest is watched.
      ArchiverSpaceNeed need = listedTarNeed(request, tools, true);
      if (need.verdict == ArchiverSpaceNeed::Verdict::unknown && recorded && whole) need.floor = *recorded;
      return need;
    }
    case SpaceKind::tarXz: tarBytes = archiverXzRecordedBytes(request.archivePath, tools); break;
    default: break;  // bzip2 and zstd tars tell nothing without decompressing
  }
  if (tarBytes && archiverTarDiskCeiling(*tarBytes, request.blockBytes) <= request.freeBytes &&
      !mayHoldTooManyEntries(request, tarBytes))
    return ArchiverSpaceNeed::fitting(archiverTarDiskCeiling(*tarBytes, request.blockBytes));
  return listedTarNeed(request, tools);
}

ArchiverSpaceNeed archiverGzipSpaceNeed(const ArchiverSpaceRequest& request, std::optional<qint64> listedBytes,
                                        const ArchiverToolTable& tools) {
  if (listedBytes && *listedBytes > request.freeBytes) return ArchiverSpaceNeed::over(*listedBytes, true);
  // Not a gzip stream at all (another compressor's, named ".gz"): none of gzip's bounds hold.
  if (!archiverLooksLikeGzip(request.archivePath)) return {};
  // The recorded size is a floor only: it wraps at 4 GiB and covers the last member alone.
  const qint64 ceiling = archiverDeflateCeiling(QFileInfo(request.archivePath).size());
  if (ceiling <= request.freeBytes) return ArchiverSpaceNeed::fitting(ceiling);
  return countedGzipNeed(request, tools);
}
