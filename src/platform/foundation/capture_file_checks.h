#pragma once

#include <QUrl>

// Whether a file a capture wrote is worth keeping. Neither throws nor logs: a file that cannot
// be inspected counts as empty. Any thread.

// A file exists at the URL's path and holds at least one byte.
bool fileHasContent(const QUrl& url);

// A finished recording of at least 2048 bytes; anything shorter is empty or broken.
bool recordingFileIsUsable(const QUrl& url);
