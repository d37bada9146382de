#pragma once

#include "archiver/archive_member_preview.h"
#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_engine_error.h"
#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_list_probe_token.h"
#include "archiver/engine/archiver_runner_result.h"
#include "archiver/engine/archiver_tool_run.h"

#include <QDateTime>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SevenZipLocator;

// The 7-Zip runner's error for listing and extraction; its text is what the user reads.
struct SevenZipArchiveReaderError {
  enum class Kind { listFailed, extractFailed, testFailed, sevenZipBinaryMissing, requiresPassword, wrongPassword, cancelled };
  Kind kind = Kind::listFailed;
  qint32 exitCode = 0;  // the failure cases only
  QString message;

  QString errorDescription() const;
  bool operator==(const SevenZipArchiveReaderError&) const = default;
};

struct SevenZipMemberListing {
  QList<ArchiveMemberPreview> members;  // the first ones, up to the request's limit
  bool truncated = false;               // more entries than were kept
  int memberCount = 0;                  // every entry of the archive
};

// Runs the 7-Zip command-line tool the locator finds: listing, extraction, creation (7Z or ZIP)
// and test. A password never appears in an argument list (anyone may read a process's command
// line): 7-Zip asks for it and reads it from standard input. Every operation blocks its calling
// thread while the tool runs: worker threads only.
namespace SevenZipArchiveReader {

using Handler = std::function<void(const QString&)>;

struct ListRequest {
  QString archivePath;
  std::optional<QString> password;
  int memberLimit = 500;
  std::shared_ptr<ArchiverListProbeToken> token;  // absent: a fresh one
  std::function<bool()> shouldStop;               // the caller's stop query
};
ArchiverResult<SevenZipMemberListing, SevenZipArchiveReaderError> listMembers(const ListRequest& request,
                                                                             SevenZipLocator& locator);

struct ExtractRequest {
  QString archivePath;
  QString destinationFolder;
  std::optional<QString> password;
  std::optional<QStringList> memberPaths;  // absent or empty: everything
  bool replaceExistingFiles = false;
  // The caller makes the archive's symbolic links itself, over whatever 7-Zip writes for them.
  bool linksByCaller = false;
  QStringList excludedPaths;  // members left out by their exact names, with everything below them
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
  Handler onOutputText;
  Handler onErrorText;
};
ArchiverStatus<SevenZipArchiveReaderError> extract(const ExtractRequest& request, SevenZipLocator& locator);

// What extracting `memberPaths` (absent or empty: everything) will write, from the full listing.
struct CensusRequest {
  QString archivePath;
  std::optional<QString> password;
  std::optional<QStringList> memberPaths;
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
};
ArchiverResult<ArchiverExtractionCensus, SevenZipArchiveReaderError> census(const CensusRequest& request,
                                                                           SevenZipLocator& locator);

// What extracting `memberPaths` (absent or empty: everything) unpacks to, counted by
// decompressing it to nowhere, for an archive whose listing gives no sizes (a zstd or bzip2
// stream, whatever its name). The count ends once it passes `limit` or after `timeLimitMs`.
struct CountRequest {
  QString archivePath;
  std::optional<QString> password;
  std::optional<QStringList> memberPaths;
  qint64 limit = 0;
  qint64 timeLimitMs = 5000;
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
};
struct UnpackedCount {
  enum class End { complete, pastLimit, outOfTime, failed };
  End end = End::failed;
  qint64 bytes = 0;           // counted so far (all of it when complete)
  double bytesPerSecond = 0;  // the pace of the count: about the pace of an extraction
};
ArchiverResult<UnpackedCount, SevenZipArchiveReaderError> countUnpacked(const CountRequest& request, SevenZipLocator& locator);

// Writes the entries of the request's names, and all below them, to standard output ("x -so").
ArchiverToolRun writeOut(const ArchiverWriteOutRequest& request, SevenZipLocator& locator);

struct CreateRequest {
  QStringList itemPaths;
  QString destinationPath;
  QString archiveType;  // "7z" or "zip"; empty: 7-Zip decides by the name
  ArchiveCompressionLevel level = ArchiveCompressionLevel::medium;
  std::optional<QString> password;
  ZipEncryptionMethod encryption = ZipEncryptionMethod::aes256;
  std::optional<QString> volumeSpec;
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
  Handler onOutputText;
  Handler onErrorText;
};
ArchiverStatus<ArchiverEngineError> createArchive(const CreateRequest& request, SevenZipLocator& locator);

ArchiverStatus<ArchiverEngineError> testArchive(const QString& archivePath, const std::optional<QString>& password,
                                                SevenZipLocator& locator);

// The argument lists, without the tool. The password itself is never among them: `hasPassword`
// only decides the switches that go with one.
QStringList listArguments(const QString& archivePath);
// With `excludedList`, the excluded names are read from that list file (one a line).
QStringList extractArguments(const ExtractRequest& request, const QString& excludedList = {});
// Whether `names` go to 7-Zip in a list file rather than on its command line (too long for it).
bool namesGoInAList(const QStringList& names);
QStringList createArguments(const CreateRequest& request);
QStringList testArguments(const QString& archivePath);

// The environment of every 7-Zip run: the fixed one with a UTF-8 locale.
QProcessEnvironment toolEnvironment();

// Reads 7-Zip's technical listing ("l -slt") into members: one per entry, repeated paths once,
// never the archive itself; names exactly as listed.
QList<ArchiveMemberPreview> readTechnicalListing(const QString& text, const QString& archivePath);
// A "Modified = " value: "yyyy-MM-dd HH:mm:ss" with any number of fraction digits, in the
// current time zone, or an ISO 8601 date and time; anything else is no date.
std::optional<QDateTime> readListingDate(const QString& value);

}  // namespace SevenZipArchiveReader
