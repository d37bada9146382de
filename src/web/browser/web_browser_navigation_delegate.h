#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class WebBrowserTabPage;

// A navigation the page asks about. A request without target frame is one the page meant for a
// new window (a target=_blank link, window.open): no window ever opens for it.
struct WebBrowserNavigationAction {
  QUrl url;
  bool isMainFrame = true;
  bool hasTargetFrame = true;
};

// How a load ended without success, `message` in plain words. `isCancelled` marks an aborted
// load (stopped, or replaced by another navigation: Chromium's ERR_ABORTED); `showsServerPage`
// an HTTP error whose page the server sent, which the tab shows (and which can be captured).
struct WebBrowserNavigationError {
  QString message;
  int code = 0;
  bool isCancelled = false;
  bool showsServerPage = false;
};

// The navigation delegate of a tab's page: it decides which navigations happen and hears how
// they progress. The page holds it weakly and refuses every navigation while it has none.
class WebBrowserNavigationDelegate : public QObject {
 public:
  using QObject::QObject;

  // True allows the navigation. For an action without target frame the answer is ignored: the
  // delegate loads it itself where it wants it.
  virtual bool decideNavigationAction(WebBrowserTabPage& page, const WebBrowserNavigationAction& action) = 0;
  // A redirect's new address.
  virtual bool decideNavigationResponse(WebBrowserTabPage& page, const QUrl& url) = 0;
  virtual void navigationStarted(WebBrowserTabPage& page) = 0;
  // The page shows a new address or title.
  virtual void navigationCommitted(WebBrowserTabPage& page) = 0;
  virtual void navigationFinished(WebBrowserTabPage& page) = 0;
  virtual void navigationFailed(WebBrowserTabPage& page, const WebBrowserNavigationError& error) = 0;
  // The page's renderer process ended without being asked to (a crash, a kill, no memory left):
  // the page shows nothing live until it loads again.
  virtual void pageStopped(WebBrowserTabPage&) {}
};
