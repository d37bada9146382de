#pragma once

#include "web/browser/web_browser_navigation_delegate.h"

#include <functional>

// The navigation delegate of the warmer's hidden web view: the tab's policy while active, and
// whether the hidden load started, finished or failed. A cancelled load is no failure.
class WarmNavigationHandler final : public WebBrowserNavigationDelegate {
 public:
  WarmNavigationHandler(std::function<bool()> networkEnabled, std::function<void()> onFailed);

  bool hasStarted = false;
  bool hasFinished = false;
  bool hasFailed = false;
  bool isActive = true;

  bool decideNavigationAction(WebBrowserTabPage& page, const WebBrowserNavigationAction& action) override;
  bool decideNavigationResponse(WebBrowserTabPage& page, const QUrl& url) override;
  void navigationStarted(WebBrowserTabPage& page) override;
  void navigationCommitted(WebBrowserTabPage&) override {}
  void navigationFinished(WebBrowserTabPage& page) override;
  void navigationFailed(WebBrowserTabPage& page, const WebBrowserNavigationError& error) override;

 private:
  std::function<bool()> m_networkEnabled;
  std::function<void()> m_onFailed;
};
