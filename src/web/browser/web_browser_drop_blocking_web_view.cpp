#include "web/browser/web_browser_drop_blocking_web_view.h"

#include "web/browser/web_browser_drop_rules.h"
#include "web/browser/web_browser_tab_page.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QWebEngineProfile>

WebBrowserDropBlockingWebView::WebBrowserDropBlockingWebView(QWidget* parent)
    : QWebEngineView(parent), m_profile(new QWebEngineProfile(this)), m_page(nullptr) {
  // A profile without storage name is off the record; the memory cache keeps it so.
  m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  m_page = new WebBrowserTabPage(m_profile, this);
  setPage(m_page);
}

WebBrowserDropBlockingWebView::~WebBrowserDropBlockingWebView() {
  // The page must go before the profile it uses.
  delete m_page;
  m_page = nullptr;
}

void WebBrowserDropBlockingWebView::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData() || !isWebBrowserDropAllowed(*event->mimeData())) {
    event->ignore();
    return;
  }
  QWebEngineView::dragEnterEvent(event);
}

void WebBrowserDropBlockingWebView::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData() || !isWebBrowserDropAllowed(*event->mimeData())) {
    event->ignore();
    return;
  }
  QWebEngineView::dragMoveEvent(event);
}

void WebBrowserDropBlockingWebView::dropEvent(QDropEvent* event) {
  if (!event->mimeData() || !isWebBrowserDropAllowed(*event->mimeData())) {
    event->ignore();
    return;
  }
  QWebEngineView::dropEvent(event);
}
