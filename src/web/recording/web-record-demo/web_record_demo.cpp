// Records one recording-browser tab showing an animated canvas page from a loopback server:
// quillora-web-record-demo [--quality high] [--format mp4_h264] [--seconds 3] [--mic] [--pause-at S --pause-for S]
//                          [--size WxH] [--out DIR]
//                          [--tabs N] [--fps F]
// With --tabs N, N tabs (each its own window, stacked at one place) record at once and each
// tab's frame count is printed with the interface thread's share spent in grabs.
// The file goes to --out, else $XDG_VIDEOS_DIR, else the recording output folder. Prints the
// file-finalised report ("finalised <path> success=<0|1> error=<text>") and exits 0 on success.

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/web/web_rendering.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "settings/store/app_settings.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/recording/capture/web_frame_budget.h"
#include "web/recording/web_recording_capture_engine.h"
#include "web/recording/web_recording_tab_engine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* kCanvasPage = R"(<!doctype html><html><head><title>Canvas</title></head>
<body style="margin:0;overflow:hidden;background:#101820">
<canvas id="c" style="display:block;width:100vw;height:100vh"></canvas>
<script>
const c = document.getElementById('c');
const g = c.getContext('2d');
function draw(t) {
  c.width = innerWidth; c.height = innerHeight;
  g.fillStyle = `hsl(${(t / 20) % 360}, 70%, 45%)`;
  g.fillRect(0, 0, c.width, c.height);
  g.fillStyle = '#fff';
  const x = (t / 4) % c.width;
  g.fillRect(x, c.height / 2 - 40, 80, 80);
  g.font = '32px sans-serif';
  g.fillText((t / 1000).toFixed(2), 20, 50);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body></html>)";

struct DemoReports final : MobilityCoreCaptureEngineDelegate {
  std::function<void(const QUrl&, bool, const QString&)> onFinalised;
  void captureEngineStateDidChange(MobilityCoreCaptureEngine*, MobilityCoreState) override {}
  void captureEngineDidStartFile(MobilityCoreCaptureEngine*, const QUrl& url, quint32) override {
    std::printf("started %s\n", qPrintable(url.toLocalFile()));
    std::fflush(stdout);
  }
  void captureEngineDidFinalizeFile(MobilityCoreCaptureEngine*, const QUrl& url, bool success,
                                    const std::optional<MobilityCoreError>& error) override {
    if (onFinalised) onFinalised(url, success, error ? error->description() : QString());
  }
  void captureEngineDidFail(MobilityCoreCaptureEngine*, const MobilityCoreError&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  configureWebRendering();
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOptions({{"quality", "Recording quality.", "quality", "high"},
                     {"seconds", "Length of the recording.", "seconds", "3"},
                     {"mic", "Record the microphone."},
                     {"pause-at", "Pause after this many seconds.", "seconds", "-1"},
                     {"pause-for", "Length of the pause.", "seconds", "0"},
                     {"size", "The view's size in points.", "WxH", "640x360"},
                     {"out", "Output folder.", "folder"},
                     {"tabs", "Tabs recorded at once.", "count", "1"},
                     {"format", "Recording format (mp4_h264, mov_h264, ...).", "format", "mp4_h264"},
                     {"fps", "Frame rate instead of the quality's.", "fps", "0"}});
  parser.process(app);

  // Settings of its own: the user's stay as they are.
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  settings.setWebRecordingNetworkEnabled(true);
  settings.setRecordingFormat(parser.value("format"));
  settings.setRecordMicrophone(parser.isSet("mic"));
  LoopbackHttpServer server;
  server.routeHtml(QStringLiteral("/canvas.html"), QString::fromUtf8(kCanvasPage));

  WebRecordingTabEngine tabs(settings);
  const int tabCount = std::max(1, parser.value("tabs").toInt());
  const QStringList size = parser.value("size").split(QLatin1Char('x'));
  QList<QUuid> tabIDs;
  std::vector<std::unique_ptr<QWidget>> windows;
  for (int i = 0; i < tabCount; ++i) {
    const QUuid tab = tabs.createTab();
    tabIDs << tab;
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs.tabWebView(tab));
    window->resize(size.value(0).toInt(), size.value(1).toInt());
    window->move(0, 0);  // covered by the next one, never hidden: covered views stay live
    window->show();
    tabs.load(server.url(QStringLiteral("/canvas.html")), tab);
    windows.push_back(std::move(window));
  }

  QString out = parser.value("out");
  if (out.isEmpty()) out = qEnvironmentVariable("XDG_VIDEOS_DIR");
  DemoReports reports;
  int finalised = 0;
  int failures = 0;
  reports.onFinalised = [&](const QUrl& url, bool success, const QString& error) {
    std::printf("finalised %s success=%d error=%s\n", qPrintable(url.toLocalFile()), success ? 1 : 0, qPrintable(error));
    std::fflush(stdout);
    if (!success) ++failures;
    if (++finalised == tabCount) app.exit(failures == 0 ? 0 : 1);
  };
  std::vector<std::shared_ptr<WebRecordingCaptureEngine>> engines;
  for (int i = 0; i < tabCount; ++i) {
    auto engine = WebRecordingCaptureEngine::make();
    engine->options = tabs.makeWebRecordingOptions(parser.value("quality"));
    if (parser.value("fps").toInt() > 0) engine->options.fps = parser.value("fps").toInt();
    if (!out.isEmpty()) engine->options.outputDirectory = QUrl::fromLocalFile(out);
    engine->setSessionProvider(&tabs);
    engine->setDelegate(&reports);
    engines.push_back(engine);
  }

  const double seconds = parser.value("seconds").toDouble();
  const double pauseAt = parser.value("pause-at").toDouble();
  const double pauseFor = parser.value("pause-for").toDouble();
  QElapsedTimer recordingClock;
  auto stopAll = [&] {
    const double elapsedMs = double(recordingClock.elapsed());
    for (int i = 0; i < tabCount; ++i)
      std::printf("tab %d frames=%lld\n", i, static_cast<long long>(engines[size_t(i)]->totalFramesIn()));
    for (int i = 0; i < tabCount; ++i)
      std::printf("tab %d window-frames=%lld\n", i, static_cast<long long>(engines[size_t(i)]->windowFramesIn()));
    std::printf("grab-share=%.3f\n", elapsedMs > 0 ? WebFrameBudget::shared().totalSpentMs() / elapsedMs : 0.0);
    std::fflush(stdout);
    for (auto& engine : engines) engine->stop([] {});
  };
  int started = 0;
  auto begin = [&] {
    WebFrameBudget::shared().reset();
    recordingClock.start();
    for (int i = 0; i < tabCount; ++i) {
      const QUuid tab = tabIDs[i];
      const QString title = tabs.navigationState(tab)->title;
      std::shared_ptr<WebRecordingCaptureEngine> engine = engines[size_t(i)];
      engine->start(tab, parser.isSet("mic") && i == 0, title, nullptr, false,
                    [&, engine](const std::optional<EngineFailure>& failure) {
                      if (failure) {
                        std::printf("failed %s\n", qPrintable(failure->description()));
                        std::fflush(stdout);
                        app.exit(2);
                        return;
                      }
                      // Precise timers: a coarse one may fire 5 % early, which a 6-s recording
                      // would show as 0.3 s missing.
                      if (pauseAt >= 0 && pauseFor > 0) {
                        QTimer::singleShot(int(pauseAt * 1000), Qt::PreciseTimer,
                                           [engine] { engine->pauseRecording([](bool) {}); });
                        QTimer::singleShot(int((pauseAt + pauseFor) * 1000), Qt::PreciseTimer,
                                           [engine] { engine->resumeRecording([](bool) {}); });
                      }
                      if (++started == tabCount) QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, stopAll);
                    });
    }
  };
  // Recorded once every page has shown its first frames.
  QTimer waitForPages;
  waitForPages.setInterval(100);
  QObject::connect(&waitForPages, &QTimer::timeout, [&] {
    for (const QUuid& tab : tabIDs) {
      const auto state = tabs.navigationState(tab);
      if (!state || state->isLoading || state->title != QLatin1String("Canvas")) return;
    }
    waitForPages.stop();
    QTimer::singleShot(500, begin);
  });
  waitForPages.start();
  QTimer::singleShot(int(seconds * 1000) + 90000, [&] { app.exit(3); });
  return app.exec();
}
