#pragma once

// What the interface-latency benches share: a picture that is expensive to compress and the
// calling thread's own CPU clock.

#include <QImage>
#include <QRandomGenerator>
#include <QtGlobal>

#include <ctime>

namespace UiLatencyProbes {

// Noise over gradients: every encoder has to work for it.
inline QImage busyImage(int width, int height, quint32 seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator generator(seed);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const quint32 noise = generator.generate() & 0x1f1f1f;
      line[x] = qRgb((x * 255 / width) ^ (noise & 0xff), (y * 255 / height) ^ ((noise >> 8) & 0xff),
                     ((x + y) & 0xff) ^ ((noise >> 16) & 0xff));
    }
  }
  return image;
}

// Milliseconds of CPU time the calling thread has used.
inline double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

}  // namespace UiLatencyProbes
