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
#include "raw_bgra_frames.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const std::optional<RawBgraFrames> loaded = readRawBgraFrames(argv);
  if (!loaded) return 1;
  const RawBgraFrames& frames = *loaded;
  PixelBuffer buffer = PixelBuffer::make(frames.width, frames.height, PixelBuffer::Format::bgra);
  const CameraCoreImage image{buffer.data(), frames.width, frames.height, buffer.bytesPerRow()};
  for (CameraCoreFilterID id : allCameraCoreFilterIDs()) {
    const CameraCoreFilter* look = CameraCoreFilterRegistry::filter(id);
    if (!look) continue;
    double ms = 0;
    for (size_t index = 0; index < frames.count; ++index) {
      frames.copyFrame(index, buffer.data(), buffer.bytesPerRow());
      const auto start = std::chrono::steady_clock::now();
      look->apply(image);
      ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("look %s frames %zu ms_per_frame %.3f\n", qPrintable(caseName(id)), frames.count,
                ms / double(frames.count));
  }
  return 0;
}
