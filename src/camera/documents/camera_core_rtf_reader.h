#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

// The text of an RTF file, read by our own small reader: groups, control words and symbols,
// paragraph and line breaks, tabs, table cells (a tab after each) and rows (a line each), "\'hh"
// and 8-bit bytes in the document's code page ("\ansicpg" 1250-1258, Windows-1252 without one),
// "\uN" with its "\ucN" fallback count, and the destinations that hold no body text skipped.
// Nothing the file references is loaded. None when the bytes do not start an RTF group.
namespace CameraCoreRtfReader {

// `maxCharacters` and `maxLines` (negative: no limit) end the reading once that much text, or
// that many lines, have been read.
std::optional<QString> plainText(const QByteArray& rtf, qsizetype maxCharacters = -1, int maxLines = -1);
// The same from a device, read a block at a time and only as far as the text needs: a file of
// hundreds of megabytes (pictures embedded before its text) never sits in memory whole.
std::optional<QString> plainText(QIODevice& device, qsizetype maxCharacters = -1, int maxLines = -1);

}  // namespace CameraCoreRtfReader
