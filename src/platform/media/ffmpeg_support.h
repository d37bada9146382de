#pragma once

// Small shared pieces of the FFmpeg-based writer, remux and probe.
extern "C" {
#include <libavformat/avformat.h>
}

#include <QString>

namespace FFmpegSupport {

QString errorText(int averror);

// An AVIOContext over a file descriptor we opened ourselves (exclusively created), so FFmpeg
// never opens the user's path by name for writing. Reads, writes and seeks; owns nothing: the
// caller closes the descriptor after freeing the context with closeFdIo.
AVIOContext* openFdIo(int fd);
void closeFdIo(AVIOContext** io);

// Creates `path` exclusively (never following a link, never replacing a file), read-write, 0644.
// Returns the descriptor, or -1 with errno set.
int createExclusive(const QString& path);

// Cores this process may run on (its affinity mask), for encoder and scaler threads.
int availableCores();

}  // namespace FFmpegSupport
