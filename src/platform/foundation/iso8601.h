#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace Iso8601 {

// "2026-12-16T03:05:09Z" (UTC, whole seconds).
QString format(const QDateTime& date);
// "2026-12-16T03:05:09.123Z" (UTC, milliseconds).
QString formatWithMilliseconds(const QDateTime& date);
// Accepts both forms and explicit offsets.
std::optional<QDateTime> parse(const QString& text);

}  // namespace Iso8601
