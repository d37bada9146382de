#pragma once

#include "web/browser/web_browser_tab_configuration.h"
#include "web/browser/web_browser_tab_record_set.h"
#include "web/browser/web_capture_error.h"
#include "web/capture/web_capture_tab.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class TabNavigationHandler;
class UserDefaults;
class WebBrowserDropBlockingWebView;
class WebCaptureSnapshotService;

// One tab of a web-capture browser: its view, the handler of its navigations, whether it loads and
// the last measured readiness of its document.
struct WebCaptureTabRecord {
  WebCaptureTab tab;
  QPointer<WebBrowserDropBlockingWebView> webView;
  TabNavigationHandler* navigationHandler = nullptr;
  bool isLoading = false;
  std::optional<WebCaptureDocumentReadiness> documentReadiness;
};

// The tabs of one web-capture browser: one web view per tab with its navigation handler, a
// loading flag and the last measured document readiness. Loads, moves back and forward, resets
// and closes tabs, announces each change through onTabsChanged, and answers the capture
// pipeline's questions about a tab. Interface thread only.
class WebCaptureEngine final : public QObject, public WebBrowserTabRecordSet<WebCaptureTab, WebCaptureTabRecord> {
  Q_OBJECT
 public:
  using ReadinessCompletion = std::function<void(const WebCaptureResult<WebCaptureDocumentReadiness>&)>;

  // Over the shared settings and the standard defaults.
  explicit WebCaptureEngine(QObject* parent = nullptr);
  WebCaptureEngine(AppSettings& settings, UserDefaults& defaults, QObject* parent = nullptr);
  ~WebCaptureEngine() override;

  QUuid createTab();
  // With web-capture networking off: nothing happens and nothing is reported.
  std::optional<WebCaptureError> load(const QUrl& url, const QUuid& tabID);
  std::optional<WebCaptureError> reload(const QUuid& tabID);
  std::optional<WebCaptureError> goBack(const QUuid& tabID);
  std::optional<WebCaptureError> goForward(const QUuid& tabID);
  std::optional<WebCaptureError> resetToNewTab(const QUuid& tabID);
  void closeTab(const QUuid& tabID);

  WebBrowserDropBlockingWebView* webView(const QUuid& tabID) const;
  bool isCapturing(const QUuid& tabID) const;
  void setCapturing(bool capturing, const QUuid& tabID);
  std::optional<WebCaptureNavigationState> navigationState(const QUuid& tabID) const;
  WebCaptureSnapshotService& snapshotService();

  // Measures the tab's document now and keeps the result while the tab exists.
  void documentReadiness(const QUuid& tabID, ReadinessCompletion completion);
  // Makes a view that loaded in the background the tab's view; without networking, or for a
  // missing tab, the view is stopped and dropped. Takes ownership of `view`.
  void adoptWarmWebView(WebBrowserDropBlockingWebView* view, const QUrl& url, bool isLoading, const QUuid& tabID);
  void clearDocumentReadiness(const QUuid& tabID);

  bool isNetworkEnabled() const;
  const WebBrowserTabConfiguration& tabConfiguration() const { return m_tabConfiguration; }

  // What the navigation handlers report.
  void navigationFinished(const QUuid& tabID);
  // An aborted navigation (a link the browser does not open, a stop) leaves the page it was on.
  // `showsServerPage`: the tab shows the page the server sent with its HTTP error, which stays
  // available for capture.
  void navigationFailed(const QUuid& tabID, const QString& message, bool isCancelled = false,
                        bool showsServerPage = false);
  void pageStopped(const QUuid& tabID);

  std::function<void(const QUuid& tabID, const QString& message)> onNavigationFailed;
  // The tab's renderer ended abnormally.
  std::function<void(const QUuid& tabID)> onPageStopped;

 private:
  using TabRecord = WebCaptureTabRecord;

  void refreshReadinessLater(const QUuid& tabID);
  static void detachWebView(WebBrowserDropBlockingWebView* view);
  void runOneTimeCleanups();

  AppSettings& m_settings;
  UserDefaults& m_defaults;
  WebBrowserTabConfiguration m_tabConfiguration;
  std::unique_ptr<WebCaptureSnapshotService> m_snapshotService;
};
