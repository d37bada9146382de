// Camera frame conversion to BGRA as the camera streams do it: one converter, one frame after
// the other, on the calling thread.
//
//   quillora_bench_camera_convert mjpeg FILE WIDTH HEIGHT   FILE: concatenated JPEG pictures
//   quillora_bench_camera_convert yuyv FILE WIDTH HEIGHT    FILE: raw packed YUYV frames
//
// Prints "frames N ms_per_frame X": the CPU time of the conversions alone. Each frame is read
// into page-aligned memory first, as a camera's mmap buffers are, outside the timing.
// Driven by bench/camera-convert, which times ffmpeg on the same frames beside it.
#include "platform/media/camera_frame_converter.h"

#include <QByteArray>
#include <QFile>

#include <linux/videodev2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The JPEG pictures of a Motion-JPEG file, each starting at its start-of-image marker.
std::vector<QByteArray> jpegPictures(const QByteArray& data) {
  std::vector<QByteArray> pictures;
  const QByteArray start("\xff\xd8\xff", 3);
  qsizetype at = data.indexOf(start);
  while (at >= 0) {
    const qsizetype next = data.indexOf(start, at + 3);
    pictures.push_back(data.mid(at, (next < 0 ? data.size() : next) - at));
    at = next;
  }
  return pictures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: quillora_bench_camera_convert mjpeg|yuyv FILE WIDTH HEIGHT\n", stderr);
    return 2;
  }
  const QByteArray kind(argv[1]);
  QFile file(QString::fromLocal8Bit(argv[2]));
  const int width = atoi(argv[3]), height = atoi(argv[4]);
  if ((kind != "mjpeg" && kind != "yuyv") || !file.open(QIODevice::ReadOnly) || width <= 0 || height <= 0) return 2;

  std::vector<QByteArray> pictures;
  if (kind == "mjpeg") pictures = jpegPictures(file.readAll());
  const size_t yuyvBytes = size_t(width) * height * 2;
  const size_t capacity = kind == "yuyv" ? yuyvBytes : 8 * 1024 * 1024;
  std::unique_ptr<uint8_t, decltype(&std::free)> buffer(static_cast<uint8_t*>(std::aligned_alloc(4096, capacity)),
                                                        &std::free);

  CameraFrameConverter converter;
  PixelBufferPool pool(width, height, PixelBuffer::Format::bgra, 4);
  double spentMs = 0;
  int frames = 0, converted = 0;
  for (;; ++frames) {
    size_t size;
    if (kind == "yuyv") {
      if (file.read(reinterpret_cast<char*>(buffer.get()), qint64(yuyvBytes)) != qint64(yuyvBytes)) break;
      size = yuyvBytes;
    } else {
      if (size_t(frames) >= pictures.size()) break;
      size = std::min(capacity, size_t(pictures[size_t(frames)].size()));
      std::memcpy(buffer.get(), pictures[size_t(frames)].constData(), size);
    }
    PixelBuffer target = pool.create();
    const double start = threadCpuMs();
    if (converter.convert(kind == "yuyv" ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG, buffer.get(), size, width, height,
                          0, target))
      ++converted;
    spentMs += threadCpuMs() - start;
  }
  if (frames == 0) return 1;
  std::printf("frames %d ms_per_frame %.3f\n", converted, spentMs / frames);
  return converted == frames ? 0 : 1;
}
