#include "web/capture/tab_navigation_handler.h"

#include "web/browser/browser_url_rules.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/capture/web_capture_engine.h"

TabNavigationHandler::TabNavigationHandler(const QUuid& tabID, WebCaptureEngine* engine)
    : m_tabID(tabID), m_engine(engine) {}

bool TabNavigationHandler::decideNavigationAction(WebBrowserTabPage& page, const WebBrowserNavigationAction& action) {
  if (!m_engine || !m_engine->isNetworkEnabled()) return false;
  if (!isBrowsableURL(action.url)) return false;
  if (action.hasTargetFrame) return true;
  // Meant for a new window: shown in this same page instead, never in a window or tab.
  page.load(action.url);
  return false;
}

bool TabNavigationHandler::decideNavigationResponse(WebBrowserTabPage&, const QUrl& url) {
  return m_engine && isBrowsableURL(url);
}

void TabNavigationHandler::navigationStarted(WebBrowserTabPage&) {
  if (!m_engine) return;
  m_engine->setLoading(true, m_tabID);
  m_engine->clearDocumentReadiness(m_tabID);
}

void TabNavigationHandler::navigationCommitted(WebBrowserTabPage&) {
  if (m_engine) m_engine->navigationCommitted(m_tabID);
}

void TabNavigationHandler::navigationFinished(WebBrowserTabPage&) {
  if (m_engine) m_engine->navigationFinished(m_tabID);
}

void TabNavigationHandler::navigationFailed(WebBrowserTabPage&, const WebBrowserNavigationError& error) {
  if (m_engine) m_engine->navigationFailed(m_tabID, error.message, error.isCancelled, error.showsServerPage);
}

void TabNavigationHandler::pageStopped(WebBrowserTabPage&) {
  if (m_engine) m_engine->pageStopped(m_tabID);
}
