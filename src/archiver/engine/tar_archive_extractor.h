#pragma once

#include "archiver/archive_member_preview.h"
#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_engine_error.h"
#include "archiver/engine/archiver_list_probe_token.h"
#include "archiver/engine/archiver_runner_result.h"
#include "archiver/engine/archiver_tool_run.h"
#include "archiver/engine/archiver_tool_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The tar runner's error for listing and extraction; its text is what the user reads.
struct TarArchiveExtractorError {
  enum class Kind { listFailed, extractFailed, tarBinaryMissing, cancelled };
  Kind kind = Kind::listFailed;
  qint32 exitCode = 0;  // the failure cases only
  QString message;

  QString errorDescription() const;
  bool operator==(const TarArchiveExtractorError&) const = default;
};

// Tar archives (plain and gzip-compressed) through GNU tar. Every operation blocks its calling
// thread while the tool runs: worker threads only.
namespace TarArchiveExtractor {

using Handler = std::function<void(const QString&)>;

// The verbose listing first; when it fails or reads nothing, the plain listing (paths only).
ArchiverResult<QList<ArchiveMemberPreview>, TarArchiveExtractorError> listMembers(
    const QString& archivePath, const ArchiverToolTable& tools = ArchiverToolTable::system());

// The verbose listing up to its first `limit` entries (the rest is not read: reading it could mean
// decompressing the whole archive); `complete` when the listing ended on its own.
struct FirstMembers {
  QList<ArchiveMemberPreview> members;
  bool complete = true;
};
ArchiverResult<FirstMembers, TarArchiveExtractorError> listFirstMembers(
    const QString& archivePath, int limit, const ArchiverToolTable& tools = ArchiverToolTable::system());

struct ExtractRequest {
  QString archivePath;
  QString destinationFolder;
  std::optional<QStringList> memberPaths;  // absent or empty: everything
  bool replaceExistingFiles = false;
  // The program tar reads the archive through ("-I"), for a stream known to be its kind; empty:
  // tar finds the compressor itself.
  QString decompressor;
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
  Handler onOutputText;  // tar's messages
  // The name of each entry tar extracted, one a line ("-v"), once tar has ended: tar writes them
  // to a file of ours rather than to a pipe that would wake us for each entry.
  Handler onEntryText;
};
ArchiverStatus<TarArchiveExtractorError> extract(const ExtractRequest& request,
                                                 const ArchiverToolTable& tools = ArchiverToolTable::system());
// What a gzip tar is best read through on this machine: pigz when it is installed and the file is
// a gzip stream whatever its name says; else nothing (GNU tar's own choice, gzip).
QString gzipDecompressorFor(const QString& archivePath, const ArchiverToolTable& tools = ArchiverToolTable::system());
// "-tvf ARCHIVE --full-time", through the same decompressor as the extraction: every listing
// reads the whole stream, and a tar.gz is listed before it is extracted.
QStringList listingArguments(const QString& archivePath, const ArchiverToolTable& tools);

// Writes the regular files among the entries of the request's names, and all below them, to
// standard output ("-xO"); links and folders give nothing.
ArchiverToolRun writeOut(const ArchiverWriteOutRequest& request, const ArchiverToolTable& tools = ArchiverToolTable::system());

struct CreateRequest {
  QStringList itemPaths;
  QString destinationPath;
  ArchiveCompressionLevel level = ArchiveCompressionLevel::medium;  // none: a plain tar
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
  Handler onOutputText;  // the verbose list of entries as tar adds them
};
ArchiverStatus<ArchiverEngineError> createArchive(const CreateRequest& request,
                                                  const ArchiverToolTable& tools = ArchiverToolTable::system());

// Succeeds when tar can list the whole archive.
ArchiverStatus<ArchiverEngineError> testArchive(const QString& archivePath,
                                                const ArchiverToolTable& tools = ArchiverToolTable::system());

// With `namesFile`, tar writes the names of the entries it extracts there ("-v" to a file).
QStringList extractArguments(const ExtractRequest& request, const QString& namesFile = {});
// Each item is stored under its own name: "-C" its folder, then the name.
QStringList createArguments(const CreateRequest& request);

}  // namespace TarArchiveExtractor
