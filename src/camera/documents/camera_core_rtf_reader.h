#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

// The text of an RTF file, read by our own small reader: groups, control words and symbols,
// paragraph and line breaks, tabs, table cells (a tab after each) and rows (a line each), "\'hh"
// and 8-bit bytes in the code page of the font they are set in ("\fcharsetN" or "\cpgN" in the
// font table), else the document's ("\ansicpgN", "\mac", "\pc", "\pca"; Windows-1252 without
// one), double-byte pages (Shift-JIS, GBK, Korean, Big5) included, "\uN" with its "\ucN"
// fallback count, and the destinations that hold no body text skipped.
// Nothing the file references is loaded. None when the bytes do not start an RTF group.
namespace CameraCoreRtfReader {

// `maxCharacters` and `maxLines` (negative: no limit) end the reading once that much text, or
// that many lines, have been read. Every line end counts: "\par", "\line", LF, CR (a CRLF once)
// and the Unicode line and paragraph separators.
std::optional<QString> plainText(const QByteArray& rtf, qsizetype maxCharacters = -1, int maxLines = -1);
// The same from a device, read a block at a time and only as far as the text needs: a file of
// hundreds of megabytes (pictures embedded before its text) never sits in memory whole.
std::optional<QString> plainText(QIODevice& device, qsizetype maxCharacters = -1, int maxLines = -1);

}  // namespace CameraCoreRtfReader
