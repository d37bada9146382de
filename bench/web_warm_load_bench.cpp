// Return-to-ready of a loopback page with 40 slow images: confirmed after the URL warmer had
// 0.5 s to load it in the background, against a cold load in a fresh QWebEngineView, same run.
//
//   quillora_bench_web_warm_load [RUNS]   prints "warm <median ms> cold <median ms> ratio <warm/cold>"
//
// Driven by bench/web-warm-load inside the private test session. QUILLORA_BENCH_TRACE=1 prints
// each request's arrival (ms) on stderr; QUILLORA_BENCH_IMAGE_DELAY_MS changes the image delay.
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/web/web_rendering.h"
#include "settings/store/app_settings.h"
#include "web/capture/web_capture_background_url_warmer.h"
#include "web/capture/web_capture_document_readiness.h"
#include "web/capture/web_capture_engine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kImages = 40;
constexpr int kImageDelayMs = 150;
constexpr int kTimeoutMs = 60000;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void servePage(LoopbackHttpServer& server, const QString& path) {
  QString body;
  for (int i = 0; i < kImages; ++i) {
    const QString image = QStringLiteral("%1/img%2.svg").arg(path).arg(i);
    LoopbackHttpServer::Response response;
    response.contentType = "image/svg+xml";
    response.body = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><rect width='64' height='64' fill='#3a6'/></svg>";
    response.delayMs = qEnvironmentVariableIntValue("QUILLORA_BENCH_IMAGE_DELAY_MS") > 0
                           ? qEnvironmentVariableIntValue("QUILLORA_BENCH_IMAGE_DELAY_MS")
                           : kImageDelayMs;
    server.route(image, response);
    body += QStringLiteral("<img src=\"%1\" width=\"64\" height=\"64\">").arg(image);
  }
  server.routeHtml(path, QStringLiteral("<!doctype html><title>Bench</title><body>%1</body>").arg(body));
}

double warmRun(AppSettings& settings, LoopbackHttpServer& server, const QString& path) {
  WebCaptureEngine engine(settings, UserDefaults::standard());
  WebCaptureBackgroundURLWarmer warmer(settings, Scheduler::main());
  const QUuid tab = engine.createTab();
  const QString text = server.url(path).toString();
  warmer.addressChanged(text, {});
  // The typing pause, then half a second of background loading.
  QTest::qWait(WebCaptureBackgroundURLWarmer::kTypingPauseMs + 500);
  QElapsedTimer timer;
  timer.start();
  if (warmer.go(text, tab, engine)) return -1;
  const bool ready = QTest::qWaitFor([&] {
    const auto state = engine.navigationState(tab);
    return state && !state->isLoading && state->isDocumentReady;
  }, kTimeoutMs);
  return ready ? double(timer.elapsed()) : -1;
}

double coldRun(LoopbackHttpServer& server, const QString& path) {
  QWebEngineProfile profile;
  auto* page = new QWebEnginePage(&profile);
  QWebEngineView view;
  view.setPage(page);
  view.resize(1280, 900);
  // Ready as the engine counts it: loaded, and the readiness script answered "complete".
  bool finished = false;
  QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) {
    evaluateDocumentReadiness(page, QUuid(), [&](const WebCaptureResult<WebCaptureDocumentReadiness>& result) {
      finished = result.ok() && result.value().readyState == QLatin1String("complete");
    });
  });
  QElapsedTimer timer;
  timer.start();
  view.load(server.url(path));
  const bool ready = QTest::qWaitFor([&] { return finished; }, kTimeoutMs);
  const double elapsed = ready ? double(timer.elapsed()) : -1;
  delete page;
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  configureWebRendering();
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

  auto defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  settings.setWebCaptureNetworkEnabled(true);
  LoopbackHttpServer server;
  QElapsedTimer clock;
  clock.start();
  if (qEnvironmentVariableIsSet("QUILLORA_BENCH_TRACE"))
    QObject::connect(&server, &LoopbackHttpServer::requestReceived, [&clock](const QString& path) {
      std::fprintf(stderr, "%6lld %s\n", clock.elapsed(), qPrintable(path));
    });

  // Every page is routed before the server moves to a thread of its own: it answers like a
  // separate web server, not starved by the interface thread that Chromium's UI side shares.
  servePage(server, QStringLiteral("/prime"));
  for (int i = 0; i < runs; ++i) {
    servePage(server, QStringLiteral("/warm%1").arg(i));
    servePage(server, QStringLiteral("/cold%1").arg(i));
  }
  QThread serverThread;
  server.moveToThread(&serverThread);
  serverThread.start();

  // One load first, so that neither side pays Chromium's start-up.
  coldRun(server, QStringLiteral("/prime"));

  std::vector<double> warm, cold;
  for (int i = 0; i < runs; ++i) {
    const QString warmPath = QStringLiteral("/warm%1").arg(i);
    const QString coldPath = QStringLiteral("/cold%1").arg(i);
    const double w = warmRun(settings, server, warmPath);
    const double c = coldRun(server, coldPath);
    if (w < 0 || c < 0) {
      std::fprintf(stderr, "a load did not finish within %d ms\n", kTimeoutMs);
      serverThread.quit();
      serverThread.wait();
      return 1;
    }
    warm.push_back(w);
    cold.push_back(c);
  }
  serverThread.quit();
  serverThread.wait();
  const double w = median(warm), c = median(cold);
  std::printf("warm %.1f cold %.1f ratio %.3f\n", w, c, c > 0 ? w / c : 0.0);
  return 0;
}
