#pragma once

#include "archiver/archive_member_preview.h"
#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_engine_error.h"
#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_list_probe_token.h"
#include "archiver/engine/archiver_runner_result.h"
#include "archiver/engine/archiver_tool_run.h"
#include "archiver/engine/archiver_tool_table.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The ZIP runner's error for extraction and listing; its text is what the user reads.
struct ZipArchiveExtractorError {
  // extractedWithWarnings: unzip's status 1, its warnings in plain words as the message; what it
  // extracted stays, for the caller to check against the listing.
  enum class Kind { listFailed, extractFailed, unzipBinaryMissing, requiresPassword, wrongPassword, cancelled,
                    extractedWithWarnings };
  Kind kind = Kind::listFailed;
  qint32 exitCode = 0;  // the failure cases only
  QString message;

  QString errorDescription() const;
  bool operator==(const ZipArchiveExtractorError&) const = default;
};

// ZIP archives through the system's Info-ZIP tools: zip creates, unzip extracts and tests,
// zipinfo (or unzip) lists. A password never appears in an argument list (anyone may read a
// process's command line): the tool asks for it at a terminal of its own, where the runner types
// it. Every operation blocks its calling thread while the tool runs: worker threads only.
namespace ZipArchiveExtractor {

using Handler = std::function<void(const QString&)>;

struct CreateRequest {
  QStringList itemPaths;
  QString destinationPath;
  ArchiveCompressionLevel level = ArchiveCompressionLevel::medium;
  std::optional<QString> password;  // ZipCrypto, the only method zip writes
  // Links are stored as links either way ("-y"): nothing outside the chosen items is read.
  bool storeSymlinksAsLinks = false;
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
  Handler onOutputText;  // both streams
};
ArchiverStatus<ArchiverEngineError> createArchive(const CreateRequest& request,
                                                  const ArchiverToolTable& tools = ArchiverToolTable::system());

struct ExtractRequest {
  QString archivePath;
  QString destinationFolder;
  std::optional<QString> password;
  std::optional<QStringList> memberPaths;  // absent or empty: everything
  QStringList excludedPaths;               // members left out, by their exact names
  bool replaceExistingFiles = false;
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
  Handler onOutputText;  // both streams
};
ArchiverStatus<ZipArchiveExtractorError> extract(const ExtractRequest& request,
                                                 const ArchiverToolTable& tools = ArchiverToolTable::system());

// Writes the entries of the request's names (each exactly; a link gives its target) to standard
// output ("-p"), the password typed at unzip's terminal.
ArchiverToolRun writeOut(const ArchiverWriteOutRequest& request, const ArchiverToolTable& tools = ArchiverToolTable::system());

ArchiverStatus<ArchiverEngineError> testArchive(const QString& archivePath, const std::optional<QString>& password,
                                                const ArchiverToolTable& tools = ArchiverToolTable::system());

// Every member with its size and date where the tools tell them; an encrypted archive listed
// without a password asks for one.
ArchiverResult<QList<ArchiveMemberPreview>, ZipArchiveExtractorError> listMembers(
    const QString& archivePath, const std::optional<QString>& password,
    const ArchiverToolTable& tools = ArchiverToolTable::system());

// What extracting `memberPaths` (absent or empty: everything) writes, from zipinfo's listing;
// none when it cannot be listed.
std::optional<ArchiverExtractionCensus> census(const QString& archivePath, const std::optional<QStringList>& memberPaths,
                                               const ArchiverToolTable& tools = ArchiverToolTable::system());

// The argument lists. zip gets the item names relative to their folder (it runs there).
QStringList createArguments(const CreateRequest& request, const QStringList& relativeNames);
QStringList extractArguments(const ExtractRequest& request);
// A member name as unzip matches it literally: "[", "*" and "?" and a leading "-" are bracketed,
// a backslash is doubled.
QString unzipLiteralPattern(const QString& memberPath);

// The readers of the listing tools' outputs.
QStringList readZipinfoNames(const QString& output);
struct ZipDetail {
  qint64 size = 0;
  std::optional<QDateTime> modified;
  bool link = false;  // a symbolic link (its mode's type letter)
};
// Each name once, its last entry's details; with `inOrder`, also every entry in archive order
// (a folder by its mode's type letter or its name's trailing "/").
QHash<QString, ZipDetail> readZipinfoDetails(const QString& output, QList<ArchiverListedEntry>* inOrder = nullptr);
QStringList readUnzipShortListing(const QString& output);
bool zipinfoReportsEncryption(const QString& output);

}  // namespace ZipArchiveExtractor
