#include "web/browser/web_browser_tab_page.h"

#include "platform/web/web_script_bridge.h"
#include "web/browser/web_browser_download_gate.h"
#include "web/browser/web_browser_navigation_failure.h"

#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>

namespace {

// Chromium's net::ERR_ABORTED: a load stopped or replaced by another navigation.
constexpr int kChromiumAbortedCode = -3;

}  // namespace

WebBrowserTabPage::WebBrowserTabPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), m_loadTimeout(new QTimer(this)) {
  watchWebPageRenderer(this);
  m_loadTimeout->setSingleShot(true);
  m_loadTimeout->setInterval(kLoadTimeoutMs);
  connect(m_loadTimeout, &QTimer::timeout, this, &WebBrowserTabPage::onLoadTimedOut);
  connect(this, &QWebEnginePage::loadingChanged, this, &WebBrowserTabPage::onLoadingChanged);
  connect(this, &QWebEnginePage::newWindowRequested, this, &WebBrowserTabPage::onNewWindowRequested);
  connect(this, &QWebEnginePage::urlChanged, this, &WebBrowserTabPage::onCommitted);
  connect(this, &QWebEnginePage::titleChanged, this, &WebBrowserTabPage::onCommitted);
  // A laid-out document is the sign that the load committed; the bound then no longer applies.
  connect(this, &QWebEnginePage::contentsSizeChanged, m_loadTimeout, &QTimer::stop);
  connect(this, &QWebEnginePage::titleChanged, m_loadTimeout, &QTimer::stop);
  connect(this, &QWebEnginePage::renderProcessTerminated, this,
          [this](RenderProcessTerminationStatus status, int) { onRenderProcessTerminated(status); });
  // Nothing a page offers for download is ever written.
  connect(profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
    WebBrowserDownloadGate::adopt(download, download->url());
  });
}

bool WebBrowserTabPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (!m_delegate) return false;
  const bool accepted = type == NavigationTypeRedirect ? m_delegate->decideNavigationResponse(*this, url)
                                                       : m_delegate->decideNavigationAction(*this, {url, isMainFrame, true});
  if (accepted && isMainFrame) m_loadingURL = url;
  return accepted;
}

void WebBrowserTabPage::loadAddress(const QUrl& url) {
  m_loadingURL = url;
  load(url);
}

void WebBrowserTabPage::onNewWindowRequested(QWebEngineNewWindowRequest& request) {
  // Not opened anywhere: Qt WebEngine then creates no window.
  if (m_delegate) m_delegate->decideNavigationAction(*this, {request.requestedUrl(), true, false});
}

void WebBrowserTabPage::onCommitted() {
  if (m_delegate) m_delegate->navigationCommitted(*this);
}

void WebBrowserTabPage::onLoadingChanged(const QWebEngineLoadingInfo& info) {
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      m_timedOut = false;
      m_loadingURL = info.url();
      m_loadTimeout->start();
      if (m_delegate) m_delegate->navigationStarted(*this);
      return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      m_loadTimeout->stop();
      m_loadingURL.clear();
      if (m_delegate) m_delegate->navigationFinished(*this);
      return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus: {
      m_loadTimeout->stop();
      m_loadingURL.clear();
      const auto domain = WebBrowserNavigationFailure::Domain(int(info.errorDomain()));
      WebBrowserNavigationError error{WebBrowserNavigationFailure::describe(domain, info.errorCode(), info.errorString()),
                                      info.errorCode(), false,
                                      domain == WebBrowserNavigationFailure::Domain::httpStatus && !info.isErrorPage()};
      if (m_timedOut) {
        error = {QStringLiteral("The request timed out."), info.errorCode(), false, false};
      } else {
        error.isCancelled = info.status() == QWebEngineLoadingInfo::LoadStoppedStatus ||
                            info.errorCode() == kChromiumAbortedCode;
      }
      m_timedOut = false;
      if (m_delegate) m_delegate->navigationFailed(*this, error);
      return;
    }
  }
}

bool WebBrowserTabPage::isRendererStopped() const {
  return isWebPageRendererStopped(const_cast<WebBrowserTabPage*>(this));
}

void WebBrowserTabPage::onRenderProcessTerminated(RenderProcessTerminationStatus status) {
  if (status == NormalTerminationStatus) return;
  m_loadTimeout->stop();
  if (m_delegate) m_delegate->pageStopped(*this);
}

void WebBrowserTabPage::onLoadTimedOut() {
  m_timedOut = true;
  triggerAction(QWebEnginePage::Stop);
}
