#pragma once

#include <QString>

// What a failed archive tool means, in words the user reads. Tools say it their own way ("tar:
// …/.quillora-extract-1a2B3c/big.bin: Cannot write: No space left on device", "ERROR: errno=28",
// unzip's "Continue? (y/n/^C)", zip's bare status 14): the user gets the plain meaning, never the
// tool's text, which names our working folders and only goes to the log.
namespace ArchiverToolFailure {

enum class Tool { tar, zip, unzip, sevenZip };
enum class Work { extract, create, test };

// The meaning of the tool's text (the disk is full, the archive is damaged or incomplete, …)
// or else of its exit status; never empty.
QString describe(Tool tool, Work work, int exitStatus, const QString& toolText);

// The same, with the tool's own text and status written to the log first.
QString describeAndLog(Tool tool, Work work, int exitStatus, const QString& toolText);

// True when the tool's text says the disk filled up.
bool saysDiskFull(const QString& toolText);

// The warning for entries whose names lead up and out ("/abs", "sub/../../up"), which the tool
// extracted inside the destination instead.
QString namesLedInside();

// unzip's warnings (its status 1) in plain words, for an extraction that gave every entry.
QString unzipWarning(const QString& toolText);

}  // namespace ArchiverToolFailure
