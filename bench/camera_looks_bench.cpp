// The camera looks on raw BGRA frames, as the camera pipeline applies them: one frame after the
// other, each look's rows split over its workers.
//
//   quillora_bench_camera_looks FILE WIDTH HEIGHT   FILE: concatenated raw BGRA frames
//
// Prints one line per look, "look NAME frames N ms_per_frame X", the wall time of the looks
// alone (each frame is copied back to its original pixels outside the timing). Driven by
// bench/camera-looks, which times ffmpeg's sepia on the same frames beside it.
#include "camera/pipeline/camera_core_filter.h"
#include "platform/media/pixel_buffer.h"

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  if (!file.open(QIODevice::ReadOnly) || width <= 0 || height <= 0) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QByteArray data = file.readAll();
  const size_t frameBytes = size_t(width) * size_t(height) * 4;
  const size_t frames = size_t(data.size()) / frameBytes;
  if (frames == 0) {
    std::fprintf(stderr, "no whole frame in %s\n", argv[1]);
    return 1;
  }
  PixelBuffer buffer = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  const CameraCoreImage image{buffer.data(), width, height, buffer.bytesPerRow()};
  for (CameraCoreFilterID id : allCameraCoreFilterIDs()) {
    const CameraCoreFilter* look = CameraCoreFilterRegistry::filter(id);
    if (!look) continue;
    double ms = 0;
    for (size_t index = 0; index < frames; ++index) {
      const char* source = data.constData() + index * frameBytes;
      for (int y = 0; y < height; ++y)
        std::memcpy(buffer.data() + size_t(y) * size_t(buffer.bytesPerRow()), source + size_t(y) * size_t(width) * 4,
                    size_t(width) * 4);
      const auto start = std::chrono::steady_clock::now();
      look->apply(image);
      ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("look %s frames %zu ms_per_frame %.3f\n", qPrintable(caseName(id)), frames, ms / double(frames));
  }
  return 0;
}
