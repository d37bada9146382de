// Three overlay documents and the video loupe on raw BGRA frames, through the camera filter
// pipeline as Camera 1's frames pass it (no look, no mirroring).
//
//   quillora_bench_camera_overlays FILE WIDTH HEIGHT DOC1 DOC2 DOC3
//
// FILE holds concatenated raw BGRA frames; DOC1…DOC3 are the documents' pictures. Prints
// "overlays frames N ms_per_frame X": the wall time of the pipeline alone per frame (the frame is
// copied into its input buffer outside the timing). Driven by bench/camera-overlays, which times
// ffmpeg's three overlays on the same frames beside it.
#include "camera/pipeline/camera_core_filter_pipeline.h"
#include "platform/media/pixel_buffer.h"
#include "raw_bgra_frames.h"

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT DOC1 DOC2 DOC3\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::optional<RawBgraFrames> loaded = readRawBgraFrames(argv);
  if (!loaded) return 1;
  const RawBgraFrames& frames = *loaded;
  const int width = frames.width;
  const int height = frames.height;
  // The same places as the ffmpeg side: a quarter of the height each, staggered from the top right.
  // Output buffers from a pool, as the application's pool cache hands them out.
  PixelBufferPool pool(width, height, PixelBuffer::Format::bgra, 4);
  CameraCoreFilterPipeline pipeline([&pool](int, int) { return pool.create(); });
  std::map<int, CameraCoreOverlayPayload> payloads;
  for (int slot = 0; slot < 3; ++slot) {
    QImage image(QString::fromLocal8Bit(argv[4 + slot]));
    if (image.isNull()) {
      std::fprintf(stderr, "cannot read %s\n", argv[4 + slot]);
      return 1;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const CameraCoreOverlayLayout layout = CameraCoreOverlayDocuments::defaultLayout(
        slot, QSizeF(image.size()), QSizeF(width, height));
    payloads[slot] = CameraCoreOverlayPayload::make(image, QSizeF(image.size()), layout, 1.0);
  }
  pipeline.setOverlayPayloads(payloads);
  pipeline.setVideoLoupe(true, 2.0, 0.28, QPointF(0.3, 0.6));

  PixelBuffer input = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  double ms = 0;
  for (size_t index = 0; index < frames.count; ++index) {
    frames.copyFrame(index, input.data(), input.bytesPerRow());
    const auto start = std::chrono::steady_clock::now();
    const PixelBuffer out = pipeline.processPrimaryFrame(input, false);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (out.data() == input.data()) {
      std::fprintf(stderr, "the pipeline passed a frame through\n");
      return 1;
    }
  }
  std::printf("overlays frames %zu ms_per_frame %.3f\n", frames.count, ms / double(frames.count));
  return 0;
}
