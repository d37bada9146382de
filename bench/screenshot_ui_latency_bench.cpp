// How long the interface thread is held while screenshots are written, per format: the service's
// "full" request with a 3840×1080 display still, from the request until the saved file is
// announced, while a 1 ms timer on the interface thread records the longest gap between two of
// its ticks (every event the thread handles in between is in that gap), in wall time and in the
// interface thread's own CPU time. On a busy machine the wall gap also holds the time the
// scheduler gave other processes; the CPU time is what our own work on the thread cost.
//
//   quillora_bench_screenshot_ui_latency DIR [FORMAT ...]   (default: AVIF PNG JPEG HEIC WEBP TIFF)
//
// prints one line per format:
//   "<FORMAT> total_ms <request to announced> max_gap_ms <wall> max_busy_ms <thread CPU> <outcome>"
// and exits 1 when the thread was busy for 50 ms or more at once. Runs without a display.
#include "capture/screenshot/screenshot_manager.h"
#include "history/log_manager.h"
#include "ui_latency_probes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

using UiLatencyProbes::threadCpuMs;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: quillora_bench_screenshot_ui_latency DIR [FORMAT ...]\n");
    return 2;
  }
  Log::setStderrEnabled(false);
  const QString work = args.takeFirst();
  if (args.isEmpty()) args = {"AVIF", "PNG", "JPEG", "HEIC", "WEBP", "TIFF"};
  const QString folder = QDir(work).filePath(QStringLiteral("shots"));
  QDir().mkpath(folder);
  const QImage still = UiLatencyProbes::busyImage(3840, 1080, 7);

  NotificationCenter center;
  LogManager history(QDir(work).filePath(QStringLiteral("activity.json")));
  QString format;
  ScreenshotEnvironment env = ScreenshotEnvironment::standard();
  env.screenshotFormat = [&format] { return format; };
  env.isRecording = [] { return false; };
  env.outputDirectory = [folder] { return folder; };
  env.mainDisplayID = [] { return std::optional<quint32>(1); };
  env.captureDisplay = [still](quint32) { return DisplayStill{still, {}}; };
  env.requestNotificationPermission = nullptr;
  env.revealSavedFiles = [](const QStringList&) {};
  env.history = &history;
  env.center = &center;

  bool slow = false;
  for (const QString& name : args) {
    format = name;
    QString outcome;
    env.showNotification = [&outcome](const QString& title, const QString&) { outcome = title; };
    ScreenshotManager service(env);
    QEventLoop loop;
    QElapsedTimer sinceTick;
    qint64 maxGap = 0;
    double maxBusy = 0;
    double cpuAtTick = threadCpuMs();
    auto tick = [&] {
      maxGap = std::max(maxGap, sinceTick.restart());
      const double cpu = threadCpuMs();
      maxBusy = std::max(maxBusy, cpu - cpuAtTick);
      cpuAtTick = cpu;
    };
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      tick();
      if (!outcome.isEmpty()) loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    cpuAtTick = threadCpuMs();
    ticker.start();
    service.takeScreenshotWithInstructions(QStringLiteral("full"));
    tick();  // the request itself, on the interface thread
    loop.exec();
    ticker.stop();
    std::printf("%s total_ms %lld max_gap_ms %lld max_busy_ms %.1f %s\n", qPrintable(name),
                static_cast<long long>(total.elapsed()), static_cast<long long>(maxGap), maxBusy,
                qPrintable(outcome.isEmpty() ? QStringLiteral("(no outcome)") : outcome));
    std::fflush(stdout);
    if (maxBusy >= 50 || outcome != QLatin1String("Screenshot Captured")) slow = true;
  }
  return slow ? 1 : 0;
}
