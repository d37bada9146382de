// The recent-captures list over a long history: time to the first painted rows, the interface
// thread's frame intervals (a 16-ms heartbeat) while every row scrolls past, with the interface
// thread's own CPU time per frame (on a loaded machine the wall interval also holds time other
// processes had), and thumbnails made per second. Run by bench/recent-captures, which builds the
// fixture.
//
//   quillora_bench_recent_captures <history.json> <rows-per-tick>
//   quillora_bench_recent_captures --thumbnails <file>...

#include "history/capture_history_access.h"
#include "history/log_manager.h"
#include "history/recent_capture_thumbnails.h"
#include "history_windows/capture_history_list_view.h"
#include "platform/foundation/scheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Milliseconds of CPU time the calling thread has used.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
  return values[index];
}

// Records when the viewport first paints.
class FirstPaintWatcher : public QObject {
 public:
  QElapsedTimer* clock = nullptr;
  double firstPaintMs = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && firstPaintMs < 0) firstPaintMs = double(clock->nsecsElapsed()) / 1e6;
    return QObject::eventFilter(watched, event);
  }
};

int benchList(const QString& store, int rowsPerTick) {
  QElapsedTimer clock;
  clock.start();
  LogManager manager(store, CaptureHistoryAccess::standard(), Scheduler::main());
  const double loadedMs = double(clock.nsecsElapsed()) / 1e6;
  CaptureHistoryListView list(manager, nullptr);
  FirstPaintWatcher watcher;
  watcher.clock = &clock;
  list.listView()->viewport()->installEventFilter(&watcher);
  list.resize(560, 640);
  list.show();
  while (watcher.firstPaintMs < 0 && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  std::printf("rows: %d\nhistory loaded: %.1f ms\nfirst painted rows: %.1f ms\n", list.model()->rowCount(), loadedMs,
              watcher.firstPaintMs);

  // Heartbeat: a 16-ms timer on the interface thread; each interval is a frame as the user sees it.
  std::vector<double> intervals;
  std::vector<double> paints;  // the scroll and repaint inside each beat
  std::vector<double> busy;    // the interface thread's CPU time from one beat to the next
  double cpuAtBeat = threadCpuMs();
  QElapsedTimer beat;
  beat.start();
  QScrollBar* bar = list.listView()->verticalScrollBar();
  const int step = rowsPerTick * 64;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(16);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    intervals.push_back(double(beat.nsecsElapsed()) / 1e6);
    beat.restart();
    const double cpu = threadCpuMs();
    busy.push_back(cpu - cpuAtBeat);
    cpuAtBeat = cpu;
    QElapsedTimer work;
    work.start();
    bar->setValue(bar->value() + step);
    list.listView()->viewport()->repaint();
    paints.push_back(double(work.nsecsElapsed()) / 1e6);
    if (bar->value() >= bar->maximum()) QCoreApplication::quit();
  });
  const auto thumbnailsBefore = [&] {
    int ready = 0;
    for (int row = 0; row < list.model()->rowCount(); ++row)
      ready += RecentCaptureThumbnailLoader::shared().state(list.model()->item(row).id()) ==
               RecentCaptureThumbnailLoader::State::ready;
    return ready;
  };
  QElapsedTimer scrolling;
  scrolling.start();
  heartbeat.start();
  QApplication::exec();
  const double seconds = double(scrolling.nsecsElapsed()) / 1e9;
  if (!intervals.empty()) intervals.erase(intervals.begin());
  if (!busy.empty()) busy.erase(busy.begin());
  std::printf("scrolled %d rows in %.1f s (%d rows per tick)\n", list.model()->rowCount(), seconds, rowsPerTick);
  std::printf("frame interval p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(intervals, 0.5),
              percentile(intervals, 0.99), intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
  std::printf("scroll and repaint per beat p50 %.1f ms, p99 %.1f ms\n", percentile(paints, 0.5),
              percentile(paints, 0.99));
  std::printf("interface thread CPU per frame p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(busy, 0.5),
              percentile(busy, 0.99), busy.empty() ? 0.0 : *std::max_element(busy.begin(), busy.end()));
  std::printf("thumbnails ready after the scroll: %d (rows that left the screen first are skipped)\n",
              thumbnailsBefore());
  RecentCaptureThumbnailLoader::shared().waitForIdle(30000);
  return 0;
}

int benchThumbnails(const QStringList& files) {
  RecentCaptureThumbnailLoader loader;
  QSet<QString> ids;
  for (int i = 0; i < files.size(); ++i) ids.insert(QString::number(i));
  loader.setOnScreen(ids);
  int done = 0;
  QObject::connect(&loader, &RecentCaptureThumbnailLoader::thumbnailReady, [&] {
    if (++done == files.size()) QCoreApplication::quit();
  });
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < files.size(); ++i) {
    const bool still = !files[i].endsWith(QLatin1String(".mp4"));
    loader.request(QString::number(i), files[i], still);
  }
  QApplication::exec();
  const double seconds = double(clock.nsecsElapsed()) / 1e9;
  int made = 0;
  for (int i = 0; i < files.size(); ++i) made += loader.state(QString::number(i)) == RecentCaptureThumbnailLoader::State::ready;
  std::printf("quillora: %d thumbnails of %lld files in %.2f s: %.1f per second (2 threads)\n", made,
              qlonglong(files.size()), seconds, files.size() / seconds);
  return made == files.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.value(0) == QLatin1String("--thumbnails")) return benchThumbnails(args.mid(1));
  if (args.size() < 1) {
    std::fprintf(stderr, "usage: %s <history.json> [rows-per-tick] | --thumbnails <file>...\n", argv[0]);
    return 2;
  }
  return benchList(args[0], args.value(1, QStringLiteral("4")).toInt());
}
