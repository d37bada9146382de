#pragma once

#include "history/history_file_record.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The history files' format: a compact JSON array of records, "/" written as "\/", dates as
// seconds since 2001-01-01 00:00:00 UTC (the first builds' ISO 8601 dates still read),
// bookmarks in standard Base64, "bookmarkData" left out when a record has none. The capture
// history's records carry a "type"; the web-capture library's have none.
namespace HistoryFileCodec {

enum class Typing { typed, untyped };

inline constexpr qint64 kReferenceDateUnixSeconds = 978307200;  // 2001-01-01 00:00:00 UTC

QByteArray encode(const QList<HistoryFileRecord>& records, Typing typing = Typing::typed);

struct Decoded {
  QList<HistoryFileRecord> events;  // the records that decoded, in file order
  QStringList errors;                  // one text per record (or document) that did not
  // The file is not valid JSON: `events` are the whole records before the damage.
  bool salvaged = false;
};
Decoded decode(const QByteArray& bytes, Typing typing = Typing::typed);

}  // namespace HistoryFileCodec
