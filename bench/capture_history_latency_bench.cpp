// The interface thread while captures go into a long history: a client pings a method of ours
// over the session bus every 5 ms, the method answers on the interface thread, and the round
// trips are timed while the recent-captures list (5,000 records) is on screen and
//   1. three "full" screenshots of a 3840 × 1080 display are taken through the screenshot service
//      and entered in the history, then
//   2. a 5000 × 3000 screenshot of the history is edited in its preview and saved in place.
//
//   quillora_bench_capture_history_latency DIR
//
// prints per phase the pings sent, the median, p99 and longest round trip, and the interface
// thread's longest stretch of its own CPU time between two pings it answered; exits 1 when a
// round trip took 50 ms or more or a step did not finish. Needs a session bus
// (bench/capture-history-latency starts a private one) and no display.
#include "capture/screenshot/screenshot_manager.h"
#include "history/capture_history_access.h"
#include "history/log_manager.h"
#include "history_windows/capture_history_list_view.h"
#include "history_windows/recent_capture_preview_content.h"
#include "markup/rectangle_object.h"
#include "markup/annotation_document.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "ui_latency_probes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

#include <unistd.h>

namespace {

using UiLatencyProbes::busyImage;
using UiLatencyProbes::threadCpuMs;

const QString kService = QStringLiteral("com.orbitalquarry.QuilloraBench.Latency%1").arg(::getpid());
const QString kPath = QStringLiteral("/Latency");
const QString kInterface = QStringLiteral("com.orbitalquarry.QuilloraBench.Latency");

// Answers pings on the interface thread; keeps the longest CPU stretch between two of them.
class PingTarget : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.orbitalquarry.QuilloraBench.Latency")
 public:
  double longestBusyMs = 0;
  void resetBusy() {
    longestBusyMs = 0;
    m_lastCpu = threadCpuMs();
  }

 public slots:
  int Ping() {
    const double cpu = threadCpuMs();
    longestBusyMs = std::max(longestBusyMs, cpu - m_lastCpu);
    m_lastCpu = cpu;
    return 1;
  }

 private:
  double m_lastCpu = threadCpuMs();
};

// A client on a connection and thread of its own: one ping every 5 ms, each round trip timed.
class Pinger : public QThread {
 public:
  std::atomic<bool> running{true};
  QMutex mutex;
  std::vector<double> roundTrips;

  std::vector<double> take() {
    QMutexLocker lock(&mutex);
    std::vector<double> taken;
    taken.swap(roundTrips);
    return taken;
  }

 protected:
  void run() override {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("pinger"));
    QDBusInterface target(kService, kPath, kInterface, bus);
    target.setTimeout(10000);
    QElapsedTimer clock;
    while (running) {
      clock.start();
      const QDBusReply<int> reply = target.call(QStringLiteral("Ping"));
      const double ms = double(clock.nsecsElapsed()) / 1e6;
      if (reply.isValid()) {
        QMutexLocker lock(&mutex);
        roundTrips.push_back(ms);
      }
      const double left = 5 - double(clock.nsecsElapsed()) / 1e6;
      if (left > 0) QThread::usleep(static_cast<unsigned long>(left * 1000));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("pinger"));
  }
};

// Sleeps in the event loop between checks: a spinning wait would count as the interface
// thread's own work between two pings.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;
  wake.start(2);
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

bool report(const char* phase, Pinger& pinger, PingTarget& target, bool finished) {
  const std::vector<double> trips = pinger.take();
  const double longest = trips.empty() ? 0 : *std::max_element(trips.begin(), trips.end());
  std::printf("%s: pings %zu, round trip p50 %.1f ms, p99 %.1f ms, max %.1f ms; interface thread longest busy %.1f ms%s\n",
              phase, trips.size(), percentile(trips, 0.5), percentile(trips, 0.99), longest, target.longestBusyMs,
              finished ? "" : " (did not finish)");
  std::fflush(stdout);
  target.resetBusy();
  return finished && !trips.empty() && longest < 50;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Log::setStderrEnabled(false);
  if (app.arguments().size() < 2) {
    std::fprintf(stderr, "usage: quillora_bench_capture_history_latency DIR\n");
    return 2;
  }
  const QString work = app.arguments().at(1);
  const QString shots = QDir(work).filePath(QStringLiteral("Captures"));
  QDir().mkpath(shots);

  // 5,000 records: links to one small file, the last one a 5000 × 3000 picture to edit.
  const QString small = QDir(work).filePath(QStringLiteral("small.png"));
  busyImage(320, 200, 1).save(small, "PNG");
  const QString big = QDir(shots).filePath(QStringLiteral("Big.png"));
  busyImage(5000, 3000, 2).save(big, "PNG");
  LogManager history(QDir(work).filePath(QStringLiteral("activity.json")), CaptureHistoryAccess::standard(),
                     Scheduler::main());
  for (int i = 0; i < 4999; ++i) {
    const QString path = QDir(shots).filePath(QStringLiteral("Screenshot %1.png").arg(i, 4, 10, QLatin1Char('0')));
    if (::link(QFile::encodeName(small).constData(), QFile::encodeName(path).constData()) != 0) return 2;
    history.addEvent(path, LogManager::EventType::screenshot);
  }
  const auto bigRecord = history.addEvent(big, LogManager::EventType::screenshot);
  history.flushWrites();
  history.finishInitializationAfterOutputAccess();
  CaptureHistoryListView list(history);
  list.resize(560, 640);
  list.show();
  waitFor([&] { return !history.isReconcilingCaptureHistory(); }, 30000);
  QCoreApplication::processEvents();

  // Made before the pings start: the display's picture is the bench's work, not the application's.
  NotificationCenter center;
  const QImage still = busyImage(3840, 1080, 3);

  PingTarget target;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.registerService(kService) ||
      !bus.registerObject(kPath, &target, QDBusConnection::ExportAllSlots)) {
    std::fprintf(stderr, "no session bus to answer on\n");
    return 2;
  }
  Pinger pinger;
  pinger.start();
  waitFor([&] { return false; }, 300);  // the pings settle
  pinger.take();
  target.resetBusy();
  bool fine = true;

  // 1. Three screenshots.
  ScreenshotEnvironment env = ScreenshotEnvironment::standard();
  env.screenshotFormat = [] { return QStringLiteral("PNG"); };
  env.isRecording = [] { return false; };
  env.outputDirectory = [shots] { return shots; };
  env.mainDisplayID = [] { return std::optional<quint32>(1); };
  env.captureDisplay = [still](quint32) { return DisplayStill{still, {}}; };
  env.requestNotificationPermission = nullptr;
  env.revealSavedFiles = [](const QStringList&) {};
  env.history = &history;
  env.center = &center;
  int outcomes = 0;
  env.showNotification = [&outcomes](const QString&, const QString&) { ++outcomes; };
  ScreenshotManager screenshots(env);
  const qsizetype before = history.events().size();
  for (int i = 0; i < 3; ++i) {
    screenshots.takeScreenshotWithInstructions(QStringLiteral("full"));
    waitFor([&] { return outcomes > i; }, 60000);
  }
  fine &= report("3 screenshots", pinger, target, history.events().size() == before + 3);

  // 2. The big picture edited in its preview and saved over itself.
  RecentCapturePreviewMarkup::install();
  RecentCapturePreviewContent::Options options;
  options.allowsScreenshotZoom = true;
  options.allowsScreenshotEditing = true;
  RecentCapturePreviewContent preview(*bigRecord, history, options);
  preview.resize(760, 560);
  preview.show();
  bool saved = waitFor([&] { return !preview.screenshotImage().isNull(); }, 60000);
  preview.setEditingScreenshot(true);
  auto* editor = preview.findChild<ScreenshotMarkupEditorView*>();
  saved &= editor != nullptr;
  waitFor([&] { return false; }, 300);
  pinger.take();
  target.resetBusy();
  if (editor) {
    editor->document().add(std::make_shared<RectangleObject>(QRectF(400, 300, 1200, 800), editor->currentStyle()));
    int finished = 0;
    QObject::connect(&preview, &RecentCapturePreviewContent::screenshotSaveFinished, [&](bool ok) { finished = ok ? 1 : -1; });
    editor->save();
    saved &= waitFor([&] { return finished != 0; }, 120000) && finished == 1;
    saved &= waitFor([&] { return !preview.screenshotImage().isNull(); }, 60000);
  }
  fine &= report("in-place save of 5000 x 3000", pinger, target, saved);

  pinger.running = false;
  pinger.wait();
  // Round trips also hold the time other processes had the processor: say how busy it was.
  QFile load(QStringLiteral("/proc/loadavg"));
  if (load.open(QIODevice::ReadOnly))
    std::printf("load average %s over %d processors\n", load.readAll().split(' ').value(0).constData(), QThread::idealThreadCount());
  history.flushWrites();
  return fine ? 0 : 1;
}

#include "capture_history_latency_bench.moc"
