// Full-screen screenshot from request to verified file, as a hot key runs it: the service's
// "full" request (main display still, PNG encode, unique name, write) until the saved file is
// announced and found on disk with content.
//
//   quillora_bench_screenshot_e2e measure RUNS DIR   prints one line: "ms <median> <min> <max>"
//
// Driven by bench/screenshot-e2e.
#include "capture/screenshot/screenshot_manager.h"
#include "history/log_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4 || args[1] != QLatin1String("measure")) {
    std::fprintf(stderr, "usage: quillora_bench_screenshot_e2e measure RUNS DIR\n");
    return 2;
  }
  Log::setStderrEnabled(false);
  const int runs = std::max(1, args[2].toInt());
  const QString folder = QDir(args[3]).filePath(QStringLiteral("shots"));
  QDir().mkpath(folder);

  NotificationCenter center;
  LogManager history(QDir(args[3]).filePath(QStringLiteral("activity.json")));
  ScreenshotEnvironment env = ScreenshotEnvironment::standard();
  env.screenshotFormat = [] { return QStringLiteral("PNG"); };
  env.isRecording = [] { return false; };
  env.outputDirectory = [folder] { return folder; };
  env.showNotification = [](const QString&, const QString&) {};
  env.requestNotificationPermission = nullptr;
  env.revealSavedFiles = [](const QStringList&) {};
  env.history = &history;
  env.center = &center;
  ScreenshotManager service(env);

  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QEventLoop loop;
    QString saved;
    const auto token = center.addObserver(ScreenshotManager::screenshotDidSaveNotification, [&](const Notification& n) {
      saved = n.userInfo.value(QStringLiteral("fileURL")).toUrl().toLocalFile();
      loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    service.takeScreenshotWithInstructions(QStringLiteral("full"));
    if (saved.isEmpty()) loop.exec();
    const bool verified = !saved.isEmpty() && QFileInfo(saved).size() > 0;
    const double ms = timer.nsecsElapsed() / 1e6;
    center.removeObserver(token);
    if (!verified) {
      std::fprintf(stderr, "run %d: no verified file\n", i + 1);
      return 1;
    }
    times.push_back(ms);
    QFile::remove(saved);
  }
  std::sort(times.begin(), times.end());
  std::printf("ms %.1f %.1f %.1f\n", times[times.size() / 2], times.front(), times.back());
  return 0;
}
