#include "web/capture/web_capture_engine.h"

#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_url_rules.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_history.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/browser/web_browser_tab_records.h"
#include "web/browser/web_capture_browser_theme.h"
#include "web/capture/tab_navigation_handler.h"
#include "web/capture/web_capture_document_readiness.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QWebEngineHistory>

namespace {

const QString kNewTabTitle = WebBrowserTabRecords::newTabTitle();

}  // namespace

WebCaptureEngine::WebCaptureEngine(QObject* parent)
    : WebCaptureEngine(AppSettings::shared(), UserDefaults::standard(), parent) {}

WebCaptureEngine::WebCaptureEngine(AppSettings& settings, UserDefaults& defaults, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_defaults(defaults),
      m_tabConfiguration([&settings] { return settings.webCaptureBrowserThemeID(); }) {
  runOneTimeCleanups();
}

WebCaptureEngine::~WebCaptureEngine() {
  // A capture still running keeps its service, which then fails its steps and goes once idle.
  if (m_snapshotService) {
    m_snapshotService->engine = nullptr;
    if (!m_snapshotService->capturingTabIDs.isEmpty()) m_snapshotService.release()->deleteWhenIdle();
  }
  for (TabRecord& record : m_records) {
    if (record.webView) {
      record.webView->tabPage()->setNavigationDelegate(nullptr);
      delete record.webView.data();
    }
  }
}

void WebCaptureEngine::runOneTimeCleanups() {
  // Stores of features that no longer exist, removed once.
  const QString exclusionsPurged = QStringLiteral("WebCaptureElementExclusionsPurged");
  if (!m_defaults.boolOr(exclusionsPurged, false)) {
    m_defaults.remove(QStringLiteral("Quillora.WebCapture.ElementExclusions.v1"));
    m_defaults.remove(QStringLiteral("Quillora.WebCapture.ElementExclusions.v2"));
    m_defaults.set(exclusionsPurged, true);
  }
  const QString scrollHostsPurged = QStringLiteral("WebCaptureManualScrollHostsPurged");
  if (!m_defaults.boolOr(scrollHostsPurged, false)) {
    m_defaults.remove(QStringLiteral("WebCaptureManualScrollHosts"));
    m_defaults.set(scrollHostsPurged, true);
  }
}

bool WebCaptureEngine::isNetworkEnabled() const { return m_settings.webCaptureNetworkEnabled(); }

void WebCaptureEngine::detachWebView(WebBrowserDropBlockingWebView* view) { WebBrowserTabRecords::detachWebView(view); }

QUuid WebCaptureEngine::createTab() {
  const QUuid id = QUuid::createUuid();
  auto* handler = new TabNavigationHandler(id, this);
  handler->setParent(this);
  TabRecord record;
  record.tab = {id, QUrl(), kNewTabTitle, false};
  record.webView = m_tabConfiguration.makeWebView(handler);
  record.navigationHandler = handler;
  m_records.insert(id, record);
  m_tabOrder.append(id);
  tabsChanged();
  return id;
}

std::optional<WebCaptureError> WebCaptureEngine::load(const QUrl& url, const QUuid& tabID) {
  if (!isNetworkEnabled()) return std::nullopt;
  return WebBrowserTabRecords::load(m_records, url, tabID, QUrl::PrettyDecoded, [this, tabID] {
    tabsChanged();
    setLoading(true, tabID);
  });
}

std::optional<WebCaptureError> WebCaptureEngine::reload(const QUuid& tabID) {
  if (const auto error = WebBrowserTabRecords::reload(m_records, tabID)) return error;
  setLoading(true, tabID);
  return std::nullopt;
}

std::optional<WebCaptureError> WebCaptureEngine::goBack(const QUuid& tabID) { return stepTabHistory(m_records, tabID, false); }

std::optional<WebCaptureError> WebCaptureEngine::goForward(const QUuid& tabID) { return stepTabHistory(m_records, tabID, true); }

std::optional<WebCaptureError> WebCaptureEngine::resetToNewTab(const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return WebCaptureError::tabNotFound(tabID);
  if (it->webView) it->webView->stop();
  it->tab = {tabID, QUrl(), kNewTabTitle, false};
  tabsChanged();
  clearDocumentReadiness(tabID);
  setLoading(false, tabID);
  return std::nullopt;
}

void WebCaptureEngine::closeTab(const QUuid& tabID) {
  if (WebBrowserTabRecords::close(m_records, m_tabOrder, tabID)) tabsChanged();
}

WebBrowserDropBlockingWebView* WebCaptureEngine::webView(const QUuid& tabID) const {
  return WebBrowserTabRecords::webView(m_records, tabID);
}

bool WebCaptureEngine::isCapturing(const QUuid& tabID) const {
  auto it = m_records.constFind(tabID);
  return it != m_records.constEnd() && it->tab.isCapturing;
}

void WebCaptureEngine::setCapturing(bool capturing, const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return;
  it->tab.isCapturing = capturing;
  tabsChanged();
}


void WebCaptureEngine::clearDocumentReadiness(const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end() || !it->documentReadiness) return;
  it->documentReadiness.reset();
  tabsChanged();
}

std::optional<WebCaptureNavigationState> WebCaptureEngine::navigationState(const QUuid& tabID) const {
  auto it = m_records.constFind(tabID);
  if (it == m_records.constEnd()) return std::nullopt;
  const TabRecord& record = *it;
  WebCaptureNavigationState state = WebBrowserTabRecords::navigationState<WebCaptureNavigationState>(
      record, WebBrowserTabRecords::isBlankTabURL(record.tab.url), record.tab.url);
  if (record.documentReadiness) {
    const WebCaptureDocumentReadiness& r = *record.documentReadiness;
    state.documentSize = QSizeF(r.scrollWidth, r.scrollHeight);
    state.isDocumentReady = r.readyState == QLatin1String("complete") && r.scrollWidth > 0 && r.scrollHeight > 0;
  }
  return state;
}

WebCaptureSnapshotService& WebCaptureEngine::snapshotService() {
  if (!m_snapshotService) m_snapshotService = std::make_unique<WebCaptureSnapshotService>(this, m_settings);
  return *m_snapshotService;
}

void WebCaptureEngine::documentReadiness(const QUuid& tabID, ReadinessCompletion completion) {
  WebBrowserDropBlockingWebView* view = webView(tabID);
  if (!view) {
    if (completion) completion(WebCaptureError::tabNotFound(tabID));
    return;
  }
  QPointer<WebCaptureEngine> self(this);
  evaluateDocumentReadiness(view->page(), tabID,
                            [self, tabID, completion = std::move(completion)](
                                const WebCaptureResult<WebCaptureDocumentReadiness>& result) {
                              if (self && result.ok()) {
                                auto it = self->m_records.find(tabID);
                                // A tab closed while its page was answering is gone: its answer
                                // describes nothing the caller can still capture.
                                if (it == self->m_records.end()) {
                                  if (completion) completion(WebCaptureError::tabNotFound(tabID));
                                  return;
                                }
                                // Announced only when it changed: a capture reads it many times.
                                if (it->documentReadiness != result.value()) {
                                  it->documentReadiness = result.value();
                                  self->tabsChanged();
                                }
                              }
                              if (completion) completion(result);
                            });
}

void WebCaptureEngine::refreshReadinessLater(const QUuid& tabID) {
  documentReadiness(tabID, nullptr);
}


void WebCaptureEngine::adoptWarmWebView(WebBrowserDropBlockingWebView* view, const QUrl& url, bool isLoading,
                                        const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (!isNetworkEnabled() || it == m_records.end()) {
    detachWebView(view);
    return;
  }
  if (it->webView != view) detachWebView(it->webView);
  view->tabPage()->setNavigationDelegate(it->navigationHandler);
  it->tab.url = url;
  if (!isLoading) {
    const QString title = view->title();
    if (!title.isEmpty()) it->tab.title = title;
    else if (!url.host().isEmpty()) it->tab.title = url.host();
  }
  it->webView = view;
  it->isLoading = isLoading;
  it->documentReadiness.reset();
  tabsChanged();
  if (!isLoading) refreshReadinessLater(tabID);
}

void WebCaptureEngine::navigationFinished(const QUuid& tabID) {
  if (!followFinishedNavigation(tabID)) return;
  refreshReadinessLater(tabID);
}

void WebCaptureEngine::navigationFailed(const QUuid& tabID, const QString& message, bool isCancelled,
                                        bool showsServerPage) {
  setLoading(false, tabID);
  if (isCancelled) {
    // Nothing replaced the document: it is read again rather than forgotten, so that capture stays
    // available for the page still shown.
    refreshReadinessLater(tabID);
    return;
  }
  if (showsServerPage) refreshReadinessLater(tabID);
  else clearDocumentReadiness(tabID);
  if (onNavigationFailed) onNavigationFailed(tabID, message);
}

void WebCaptureEngine::pageStopped(const QUuid& tabID) {
  setLoading(false, tabID);
  clearDocumentReadiness(tabID);
  if (onPageStopped) onPageStopped(tabID);
}
