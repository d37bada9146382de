#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

// Still frames of a movie file, decoded with FFmpeg: for each requested time in turn, the first
// frame shown at or after it; the first time that yields a frame wins. The frame is turned the way
// the file's display matrix says, given its display aspect, and scaled to fit inside `maxSize`
// keeping its proportions. None when the file has no decodable video or no time yields a frame.
// Blocking: call from a worker thread.
namespace VideoFrameGrabber {

// 32-bit pixels, blue green red and an opaque byte in memory order (QImage::Format_RGB32 on this
// little-endian machine), rows of width × 4 bytes.
struct Frame {
  QSize size;
  QByteArray pixels;
};

std::optional<Frame> frame(const QString& path, const QList<double>& secondsInOrder, const QSize& maxSize);

}  // namespace VideoFrameGrabber
