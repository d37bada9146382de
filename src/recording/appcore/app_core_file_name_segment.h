#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The name segment an output-name override gives a recording file: trimmed of white space and
// line breaks, every "/" and control character turned into "_" so that the name stays one file
// in the output folder; nothing left, or only dots, gives `fallback`.
QString appCoreFileNameSegment(const std::optional<QString>& override, const QString& fallback);

// The date part of recording file names: ISO 8601 in UTC, whole seconds, every ":" as "-"
// ("2025-03-09T14-07-31Z").
QString appCoreFileNameDate(const QDateTime& date);
