#pragma once

#include "support/web_capture_fixture.h"
#include "support/web_capture_step_runner.h"

#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/capture/views/web_capture_web_view_layout_host.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QTest>
#include <QVBoxLayout>
#include <QVariant>
#include <memory>
#include <optional>

// One capture tab over the loopback server, its view in a layout host shown at 1280 × 800, for
// tests that drive the capture pipeline against real pages.
struct WebCapturePageRig {
  WebCaptureFixture fixture;
  std::unique_ptr<WebCaptureEngine> engine;
  QUuid tab;
  std::unique_ptr<WebCaptureWebViewLayoutHost> host;

  WebCapturePageRig() {
    engine = std::make_unique<WebCaptureEngine>(*fixture.settings, *fixture.defaults);
    tab = engine->createTab();
    host = std::make_unique<WebCaptureWebViewLayoutHost>(engine->webView(tab));
    host->setGeometry(40, 40, 1280, 800);
    host->show();
  }
  // The engine deletes its views itself, detached from their pages' delegates.
  ~WebCapturePageRig() {
    engine.reset();
    host.reset();
  }

  QWebEngineView* view() const { return engine->webView(tab); }
  WebCaptureSnapshotService& service() const { return engine->snapshotService(); }

  // Serves `html` at `path` and loads it; true once the document is complete.
  bool load(const QString& path, const QString& html) {
    fixture.server.routeHtml(path, html);
    if (engine->load(fixture.server.url(path), tab)) return false;
    if (!QTest::qWaitFor([this] {
          const auto state = engine->navigationState(tab);
          return state && !state->isLoading && state->isDocumentReady;
        }, 30000)) {
      return false;
    }
    // The page's first frames are drawn and on screen.
    value(QStringLiteral("window.testFramesDrawn = false; requestAnimationFrame(function () {"
                         " requestAnimationFrame(function () { window.testFramesDrawn = true; }); })"));
    const bool drawn = QTest::qWaitFor([this] { return value(QStringLiteral("window.testFramesDrawn")).toBool(); }, 10000);
    QTest::qWait(300);
    return drawn;
  }

  // The value of a plain page expression, waited for.
  QVariant value(const QString& expression) const {
    std::optional<QVariant> answer;
    view()->page()->runJavaScript(expression, [&answer](const QVariant& v) { answer = v; });
    (void)QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000);
    return answer.value_or(QVariant());
  }
};
