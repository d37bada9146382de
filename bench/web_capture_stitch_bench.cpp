// 40 synthetic 2560×1600 tiles of a photo-like page (scale 2, 96-pixel overlap) assembled into one
// full-page image; writes the same tiles as raw RGBA files for the reference run beside it.
//
//   quillora_bench_web_capture_stitch <folder for raw tiles>

#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <sys/resource.h>

namespace {

QImage photoLike(int width, int height, int top) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const int row = top + y;
    for (int x = 0; x < width; ++x) {
      quint32 h = quint32(x / 3) * 73856093u ^ quint32(row / 3) * 19349663u;
      h ^= h >> 13;
      line[x] = qRgb((x + row) & 0xff, int(h & 0x3f) + (row / 40) % 160, (x / 10 + row / 7) & 0xff);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
  const int width = 2560, viewport = 1600, overlap = 96, tiles = 40;
  const double scale = 2;
  const int stride = viewport - overlap;
  const int pageRows = stride * (tiles - 1) + viewport;

  WebCaptureStitchAssembly::AssemblyInput input;
  for (int i = 0; i < tiles; ++i) {
    const int top = i * stride;
    QImage tile = photoLike(width, viewport, top);
    QFile raw(QStringLiteral("%1/tile-%2.rgba").arg(folder).arg(i, 2, 10, QLatin1Char('0')));
    if (raw.open(QIODevice::WriteOnly)) {
      const QImage rgba = tile.convertToFormat(QImage::Format_RGBA8888);
      raw.write(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    }
    input.rawTiles.append({i, top / scale, top / scale, tile});
  }
  input.overlapPixels = overlap;
  input.effectiveViewportHeight = viewport / scale;
  input.pageWidth = width / scale;
  input.measuredPageHeight = input.pageHeight = input.finalScrollHeight = pageRows / scale;
  input.loopScale = scale;
  input.viewWidth = width / scale;

  QElapsedTimer clock;
  if (qEnvironmentVariableIsSet("QUILLORA_BENCH_STEPS")) {
    clock.start();
    for (const auto& tile : input.rawTiles) WebCaptureStitchPlanner::rowHashes(tile.image, 512, 16, true);
    std::printf("row hashes: %.1f ms\n", clock.nsecsElapsed() / 1e6);
    clock.restart();
    for (const auto& tile : input.rawTiles) WebCaptureStitchAssembly::imageFingerprint(tile.image);
    std::printf("fingerprints: %.1f ms\n", clock.nsecsElapsed() / 1e6);
    clock.restart();
    for (int i = 0; i + 1 < tiles; ++i)
      WebCaptureStitchPlanner::selectBoundary(input.rawTiles[i].image, i, i * stride, input.rawTiles[i + 1].image,
                                              i + 1, (i + 1) * stride, pageRows);
    std::printf("boundaries: %.1f ms\n", clock.nsecsElapsed() / 1e6);
  }
  clock.start();
  const auto result = WebCaptureStitchAssembly::assembleFullPageImage(input);
  const double ms = clock.nsecsElapsed() / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (!result.image) {
    std::fprintf(stderr, "assembly failed\n");
    return 1;
  }
  std::printf("quillora assembly: %d tiles → %dx%d in %.1f ms, peak RSS %.0f MiB\n", tiles, result.image->width(),
              result.image->height(), ms, usage.ru_maxrss / 1024.0);
  return 0;
}
