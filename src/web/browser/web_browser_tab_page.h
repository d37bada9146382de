#pragma once

#include "web/browser/web_browser_navigation_delegate.h"

#include <QPointer>
#include <QWebEnginePage>

class QTimer;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;

// The page of every browser tab. It turns Qt WebEngine's navigation signals into the calls of
// its navigation delegate, opens no window (a new-window request goes to the delegate as an
// action without target frame), and stops a load that has shown no document after 60 s.
class WebBrowserTabPage final : public QWebEnginePage {
  Q_OBJECT
 public:
  static constexpr int kLoadTimeoutMs = 60000;

  WebBrowserTabPage(QWebEngineProfile* profile, QObject* parent);

  WebBrowserNavigationDelegate* navigationDelegate() const { return m_delegate; }
  // Since its renderer ended abnormally and until the next load starts.
  bool isRendererStopped() const;
  void setNavigationDelegate(WebBrowserNavigationDelegate* delegate) { m_delegate = delegate; }
  // Loads `url`, known as the address being loaded from now on.
  void loadAddress(const QUrl& url);
  // The address a load under way goes to (after its redirects so far); empty when none is.
  QUrl loadingURL() const { return m_loadingURL; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  void onLoadingChanged(const QWebEngineLoadingInfo& info);
  void onNewWindowRequested(QWebEngineNewWindowRequest& request);
  void onCommitted();
  void onLoadTimedOut();
  void onRenderProcessTerminated(RenderProcessTerminationStatus status);

  QPointer<WebBrowserNavigationDelegate> m_delegate;
  QTimer* m_loadTimeout;
  bool m_timedOut = false;
  QUrl m_loadingURL;
};
