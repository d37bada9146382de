#pragma once

#include "archiver/archive_member_preview.h"

#include <QString>
#include <QStringList>
#include <optional>

// Readers of tar's listings. Both skip tar's own messages and the bookkeeping entries tar
// writers add for long names and extended headers.
namespace TarListingParsers {

// One line of the verbose listing. GNU tar's layout ("perms owner/group size YYYY-MM-DD
// HH:MM:SS name", from --full-time) and the BSD long layout ("perms links owner group size Mon
// day time-or-year name") are both read; names are unescaped from tar's default quoting.
std::optional<ArchiveMemberPreview> readVerboseLine(const QString& line);

// The whole plain listing ("-tf"): member paths in listing order, each once.
QStringList readPlainListing(const QString& text);

// True when the last path component of `text` is "@PaxHeader", "PaxHeader", "@LongLink" or
// "LongLink".
bool isTarMetadataEntry(const QString& text);

// A name as tar prints it, with its escapes (\\, \n, \t, octal bytes and the rest) undone.
QString unescapeTarName(const QString& printed);

}  // namespace TarListingParsers
