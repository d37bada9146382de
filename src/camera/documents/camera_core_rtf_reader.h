#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

// The text of an RTF file, read by our own small reader: groups, control words and symbols,
// paragraph and line breaks, tabs, "\'hh" (Windows-1252 code page, read as Latin-1 where the
// two agree), "\uN" with its "\ucN" fallback count, and the destinations that hold no body text
// skipped. Nothing the file references is loaded. None when the bytes do not start an RTF group.
namespace CameraCoreRtfReader {

// `maxCharacters` (negative: no limit) ends the reading once that much text has been read.
std::optional<QString> plainText(const QByteArray& rtf, qsizetype maxCharacters = -1);
// The same from a device, read a block at a time and only as far as the text needs: a file of
// hundreds of megabytes (pictures embedded before its text) never sits in memory whole.
std::optional<QString> plainText(QIODevice& device, qsizetype maxCharacters = -1);

}  // namespace CameraCoreRtfReader
