// The window catalogue and the picker's thumbnails, timed in process over 30 helper windows.
// bench/window-catalogue runs it and compares with wmctrl and ImageMagick's import.
//
// Prints "windows <id> ...", then "catalogue_ms <median of N loads>" and "thumbnails_ms <median
// of N rounds of 30 thumbnails>", then "ready" and keeps the windows up until stdin closes.
#include "capture/screenshot/sck_still_capture.h"
#include "capture_targets/capturable_window_catalog.h"
#include "capture_targets/capture_targets_startup.h"
#include "capture_targets/window_picker_thumbnail_loader.h"
#include "platform/testing/test_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  CaptureTargetsStartup::installGameClientRules();
  QStringList specs;
  for (int i = 0; i < 30; ++i)
    specs << QStringLiteral("Bench %1:BenchWindow:%2x%3:%4").arg(i).arg(300 + i * 7).arg(200 + i * 3).arg(0x204080 + i * 0x030201, 6, 16, QLatin1Char('0'));
  TestWindows windows;
  if (!windows.start(specs)) {
    std::fprintf(stderr, "helper windows did not come up\n");
    return 1;
  }
  // The window manager takes its time to manage thirty windows on a busy machine.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 15000) {
    const auto result = CapturableWindowCatalog::loadNow(WindowSelectionEligibility::Context::windowCapture, true, false, {});
    int shown = 0;
    for (const auto& item : result.items)
      for (const auto& w : windows.windows) shown += item.id == w.id;
    if (shown == int(windows.windows.size())) break;
    QThread::msleep(100);
  }
  std::printf("windows");
  for (const auto& w : windows.windows) std::printf(" %u", w.id);
  std::printf("\n");

  std::vector<double> loads;
  int listed = 0;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    const auto result = CapturableWindowCatalog::loadNow(WindowSelectionEligibility::Context::windowCapture, true, false, {});
    loads.push_back(timer.nsecsElapsed() / 1e6);
    listed = int(result.items.size());
  }
  std::vector<double> rounds;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    for (const auto& w : windows.windows) {
      const auto still = SCKWindowStillCapture::captureCGImageBlocking(w.id, WindowPickerThumbnailLoader::kDirectMaxPixels);
      if (!still) std::fprintf(stderr, "no thumbnail for %u\n", w.id);
    }
    rounds.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::printf("listed %d\ncatalogue_ms %.3f\nthumbnails_ms %.3f\nready\n", listed, median(loads), median(rounds));
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
