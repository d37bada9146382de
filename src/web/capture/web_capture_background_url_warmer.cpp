#include "web/capture/web_capture_background_url_warmer.h"

#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "web/browser/normalized_browser_url.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/capture/warm_navigation_handler.h"
#include "web/capture/web_capture_engine.h"

WebCaptureBackgroundURLWarmer::WebCaptureBackgroundURLWarmer(QObject* parent)
    : WebCaptureBackgroundURLWarmer(AppSettings::shared(), Scheduler::main(), parent) {}

WebCaptureBackgroundURLWarmer::WebCaptureBackgroundURLWarmer(AppSettings& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_scheduler(scheduler),
      m_tabConfiguration([&settings] { return settings.webCaptureBrowserThemeID(); }) {}

WebCaptureBackgroundURLWarmer::~WebCaptureBackgroundURLWarmer() {
  cancelPendingPause();
  discardWarmWebView();
}

WebBrowserDropBlockingWebView* WebCaptureBackgroundURLWarmer::warmWebView() const { return m_warmWebView.data(); }

void WebCaptureBackgroundURLWarmer::addressChanged(const QString& text, const QUrl& currentURL) {
  const WebCaptureURLWarmSession::AddressEffect effect = session.addressChanged(text, currentURL);
  if (effect.kind == WebCaptureURLWarmSession::AddressEffect::Kind::none) return;
  cancelPendingPause();
  discardWarmWebView();
  if (effect.kind != WebCaptureURLWarmSession::AddressEffect::Kind::arm) return;
  const int generation = m_pauseGeneration;
  const QUrl armed = effect.url;
  m_pauseTask = std::make_unique<QObject>();
  QPointer<WebCaptureBackgroundURLWarmer> self(this);
  m_scheduler.after(kTypingPauseMs, [self, armed, generation] {
    if (self) self->beginWarmLoad(armed, generation);
  }, m_pauseTask.get());
}

void WebCaptureBackgroundURLWarmer::cancelPendingPause() {
  ++m_pauseGeneration;
  m_pauseTask.reset();
}

void WebCaptureBackgroundURLWarmer::discardWarmWebView() {
  std::unique_ptr<WarmNavigationHandler> handler = std::move(m_warmHandler);
  QPointer<WebBrowserDropBlockingWebView> view = m_warmWebView;
  m_warmWebView = nullptr;
  if (handler) handler->isActive = false;
  if (view) {
    view->tabPage()->setNavigationDelegate(nullptr);
    view->stop();
    view->deleteLater();
  }
}

void WebCaptureBackgroundURLWarmer::beginWarmLoad(const QUrl& armedURL, int generation) {
  if (generation != m_pauseGeneration) return;
  m_pauseTask.reset();
  const WebCaptureURLWarmSession::PauseEffect effect = session.pauseElapsed(armedURL);
  if (effect.kind != WebCaptureURLWarmSession::PauseEffect::Kind::startWarmLoad) return;
  if (!m_settings.webCaptureNetworkEnabled()) {
    session.phase = WebCaptureURLWarmSession::Phase::idle();
    return;
  }
  QPointer<WebCaptureBackgroundURLWarmer> self(this);
  auto handler = std::make_unique<WarmNavigationHandler>(
      [self] { return self && self->m_settings.webCaptureNetworkEnabled(); },
      // Discarding only schedules the view's deletion, so the reporting page outlives the call.
      [self] {
        if (self) self->warmLoadFailed();
      });
  WebBrowserDropBlockingWebView* view = m_tabConfiguration.makeWebView(handler.get());
  view->resize(kWarmViewWidth, kWarmViewHeight);
  m_warmHandler = std::move(handler);
  m_warmWebView = view;
  view->load(effect.url);
}

void WebCaptureBackgroundURLWarmer::warmLoadFailed() {
  if (session.phase.kind == WebCaptureURLWarmSession::Phase::Kind::warming)
    session.phase = WebCaptureURLWarmSession::Phase::idle();
  discardWarmWebView();
}

std::optional<WebCaptureError> WebCaptureBackgroundURLWarmer::go(const QString& text, const QUuid& tabID,
                                                                 WebCaptureEngine& engine) {
  using Go = WebCaptureURLWarmSession::GoDecision;
  cancelPendingPause();
  const Go decision = session.go(text);
  switch (decision.kind) {
    case Go::Kind::adopt:
      if (m_warmWebView && m_warmHandler && !m_warmHandler->hasFailed) {
        const bool loading = m_warmHandler->hasFinished  ? false
                             : !m_warmHandler->hasStarted ? true
                                                          : m_warmWebView->page()->isLoading();
        m_warmHandler->isActive = false;
        WebBrowserDropBlockingWebView* view = m_warmWebView;
        view->tabPage()->setNavigationDelegate(nullptr);
        m_warmWebView = nullptr;
        m_warmHandler.reset();
        engine.adoptWarmWebView(view, decision.url, loading, tabID);
        return std::nullopt;
      }
      discardWarmWebView();
      return engine.load(decision.url, tabID);
    case Go::Kind::load:
      discardWarmWebView();
      return engine.load(decision.url, tabID);
    case Go::Kind::invalid: {
      discardWarmWebView();
      const WebCaptureResult<QUrl> normalized = normalizedBrowserURL(text);
      if (!normalized.ok()) return normalized.error();
      return engine.load(normalized.value(), tabID);
    }
  }
  return std::nullopt;
}
