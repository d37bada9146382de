#pragma once

#include <QString>

namespace LogScrubber {

// Every whitespace-free run that starts at a slash and holds at least one more slash becomes
// "[PATH]"; text before the first slash of a word stays (so "file:///x/y" keeps "file:").
QString scrubPaths(const QString& text);

// The current user's home folder, wherever it appears, becomes "/Users/[USER]".
QString scrubHome(const QString& text, const QString& homePath = {});

}  // namespace LogScrubber
