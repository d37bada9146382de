#pragma once

// The frames file the camera benches read: concatenated raw BGRA frames of one size, named with
// its width and height on the command line. Header-only: each bench is a single source file.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

struct RawBgraFrames {
  QByteArray data;
  int width = 0;
  int height = 0;
  size_t frameBytes = 0;
  size_t count = 0;

  // Copies frame `index` row by row into a buffer of the same size whose rows are `bytesPerRow` apart.
  void copyFrame(size_t index, unsigned char* destination, int bytesPerRow) const {
    const char* source = data.constData() + index * frameBytes;
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
      std::memcpy(destination + size_t(y) * size_t(bytesPerRow), source + size_t(y) * rowBytes, rowBytes);
  }
};

// Reads FILE WIDTH HEIGHT from argv[1..3]; none (with the reason on stderr) when the file cannot
// be read, the size is not positive, or the file holds no whole frame.
inline std::optional<RawBgraFrames> readRawBgraFrames(char** argv) {
  RawBgraFrames frames;
  QFile file(QString::fromLocal8Bit(argv[1]));
  frames.width = std::atoi(argv[2]);
  frames.height = std::atoi(argv[3]);
  if (!file.open(QIODevice::ReadOnly) || frames.width <= 0 || frames.height <= 0) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return std::nullopt;
  }
  frames.data = file.readAll();
  frames.frameBytes = size_t(frames.width) * size_t(frames.height) * 4;
  frames.count = size_t(frames.data.size()) / frames.frameBytes;
  if (frames.count == 0) {
    std::fprintf(stderr, "no whole frame in %s\n", argv[1]);
    return std::nullopt;
  }
  return frames;
}
