#pragma once

#include "web/browser/web_browser_navigation_delegate.h"

#include <QPointer>
#include <QUuid>

class WebCaptureEngine;

// The navigation delegate of one capture tab's page: applies the engine's navigation policy and
// reports the page's progress back to the engine. Does nothing once the engine is gone.
class TabNavigationHandler final : public WebBrowserNavigationDelegate {
 public:
  TabNavigationHandler(const QUuid& tabID, WebCaptureEngine* engine);

  QUuid tabID() const { return m_tabID; }

  bool decideNavigationAction(WebBrowserTabPage& page, const WebBrowserNavigationAction& action) override;
  bool decideNavigationResponse(WebBrowserTabPage& page, const QUrl& url) override;
  void navigationStarted(WebBrowserTabPage& page) override;
  void navigationCommitted(WebBrowserTabPage& page) override;
  void navigationFinished(WebBrowserTabPage& page) override;
  void navigationFailed(WebBrowserTabPage& page, const WebBrowserNavigationError& error) override;
  void pageStopped(WebBrowserTabPage& page) override;

 private:
  QUuid m_tabID;
  QPointer<WebCaptureEngine> m_engine;
};
