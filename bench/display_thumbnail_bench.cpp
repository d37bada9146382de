// The display picker's thumbnail of one 1920 × 1080 monitor, timed in process: the real capture
// (shareable content read, exclusions built, root grab on the still-capture worker, downscale to
// 192 pixels). bench/display-thumbnail runs it and compares with ImageMagick's import.
//
// Prints "display <id>" then "thumbnail_ms <median of N captures>" and "size <w>x<h>".
#include "capture_targets/display_picker_thumbnail_loader.h"
#include "platform/capture/screen_descriptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const QString monitor = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("M-2");
  std::optional<quint32> displayID;
  for (const ScreenDescription& screen : ScreenDescriptions::current())
    if (screen.name == monitor || screen.connectorName == monitor) displayID = screen.displayID;
  if (!displayID) {
    std::fprintf(stderr, "no monitor named %s\n", qPrintable(monitor));
    return 1;
  }
  std::printf("display %u\n", *displayID);
  const DisplayPickerSCKThumbnailCapture::Inputs inputs;
  std::vector<double> times;
  QSize size;
  for (int i = 0; i < runs; ++i) {
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    DisplayPickerSCKThumbnailCapture::capture(*displayID, inputs, [&](std::optional<QImage> image) {
      if (image) size = image->size();
      loop.quit();
    });
    loop.exec();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  std::printf("thumbnail_ms %.3f\n", times[times.size() / 2]);
  std::printf("size %dx%d\n", size.width(), size.height());
  return size.isEmpty() ? 1 : 0;
}
