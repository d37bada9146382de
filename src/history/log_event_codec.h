#pragma once

#include "history/log_manager.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The history file's format: a compact JSON array of records, "/" written as "\/", dates as
// seconds since 2001-01-01 00:00:00 UTC (the first builds' ISO 8601 dates still read),
// bookmarks in standard Base64, "bookmarkData" left out when a record has none.
namespace LogEventCodec {

inline constexpr qint64 kReferenceDateUnixSeconds = 978307200;  // 2001-01-01 00:00:00 UTC

QByteArray encode(const QList<LogManager::LogEvent>& events);

struct Decoded {
  QList<LogManager::LogEvent> events;  // the records that decoded, in file order
  QStringList errors;                  // one text per record (or document) that did not
};
Decoded decode(const QByteArray& bytes);

}  // namespace LogEventCodec
