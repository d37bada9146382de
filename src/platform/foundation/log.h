#pragma once

#include <QString>
#include <functional>

// Operational log: one line per event, written to stderr and, where a journal runs and our
// stderr does not already go to it, to the systemd journal. Lines are passed through as data,
// never as a format string: paths and page titles may contain '%'.
namespace Log {

void line(const QString& text);

// Tests (and the diagnostics window) can watch every line as it is written. Returns a token
// for removeSink. Sinks are called on the logging thread, outside any lock.
using Sink = std::function<void(const QString&)>;
int addSink(Sink sink);
void removeSink(int token);

// Keeps stderr quiet, e.g. for benchmarks; sinks still see every line.
void setStderrEnabled(bool enabled);

}  // namespace Log

// The form every area uses: qlog(QStringLiteral("✅ Component: did the thing"));
inline void qlog(const QString& text) { Log::line(text); }
