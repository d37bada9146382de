// The web-capture library over a prepared history file: availableEntries cold and warm, then a
// forced reconciliation with the interface thread's longest stall meanwhile (a 1-ms timer's
// largest gap). bench/web-history prepares the files and runs it.
//
//   quillora_bench_web_history <history.json>

#include "platform/foundation/scheduler.h"
#include "web/capture/web_capture_history_file_store.h"
#include "web/capture/web_capture_output_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <history.json>\n", argv[0]);
    return 2;
  }
  WebCaptureOutputFolder& folder = WebCaptureOutputFolder::shared();
  folder.prepareAtLaunch();
  QElapsedTimer clock;
  clock.start();
  WebCaptureHistoryFileStore store(QString::fromLocal8Bit(argv[1]), WebCaptureHistoryFileStore::standardAccess(folder),
                                   Scheduler::main());
  const double loadMs = clock.nsecsElapsed() / 1e6;
  clock.restart();
  const qsizetype cold = store.availableEntries().size();
  const double coldMs = clock.nsecsElapsed() / 1e6;
  clock.restart();
  const qsizetype warm = store.availableEntries().size();
  const double warmMs = clock.nsecsElapsed() / 1e6;
  std::printf("load %lld entries: %.1f ms\n", static_cast<long long>(store.entries().size()), loadMs);
  std::printf("availableEntries cold: %lld in %.1f ms\n", static_cast<long long>(cold), coldMs);
  std::printf("availableEntries warm: %lld in %.2f ms\n", static_cast<long long>(warm), warmMs);

  double longestGapMs = 0;
  QElapsedTimer gap;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (gap.isValid()) longestGapMs = std::max(longestGapMs, gap.nsecsElapsed() / 1e6);
    gap.restart();
  });
  QObject::connect(&store.store(), &HistoryFileStore::isReconcilingChanged, &app, [&](bool reconciling) {
    if (reconciling) return;
    std::printf("reconcile: %.1f ms\n", clock.nsecsElapsed() / 1e6);
    std::printf("interface thread's longest stall meanwhile: %.1f ms\n", longestGapMs);
    app.quit();
  });
  ticker.start();
  clock.restart();
  store.scheduleReconcile(true);
  return app.exec();
}
