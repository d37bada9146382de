#include "web/capture/warm_navigation_handler.h"

#include "web/browser/browser_url_rules.h"
#include "web/browser/web_browser_tab_page.h"

WarmNavigationHandler::WarmNavigationHandler(std::function<bool()> networkEnabled, std::function<void()> onFailed)
    : m_networkEnabled(std::move(networkEnabled)), m_onFailed(std::move(onFailed)) {}

bool WarmNavigationHandler::decideNavigationAction(WebBrowserTabPage& page, const WebBrowserNavigationAction& action) {
  if (!isActive || !m_networkEnabled || !m_networkEnabled()) return false;
  if (!isBrowsableURL(action.url)) return false;
  if (action.hasTargetFrame) return true;
  page.load(action.url);
  return false;
}

bool WarmNavigationHandler::decideNavigationResponse(WebBrowserTabPage&, const QUrl& url) {
  return isActive && isBrowsableURL(url);
}

void WarmNavigationHandler::navigationStarted(WebBrowserTabPage&) {
  if (isActive) hasStarted = true;
}

void WarmNavigationHandler::navigationFinished(WebBrowserTabPage&) {
  if (!isActive) return;
  hasStarted = true;
  hasFinished = true;
}

void WarmNavigationHandler::navigationFailed(WebBrowserTabPage&, const WebBrowserNavigationError& error) {
  if (!isActive || error.isCancelled) return;
  hasFailed = true;
  isActive = false;
  if (m_onFailed) m_onFailed();
}
