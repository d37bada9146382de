#pragma once

#include "recording/engine/core/mobility_core_options.h"
#include "web/browser/web_browser_tab_configuration.h"
#include "web/browser/web_browser_tab_record_set.h"
#include "web/browser/web_capture_error.h"
#include "web/recording/capture/web_recording_capture_session_providing.h"
#include "recording/manager/web_recording_browser_host.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class AppSettings;
class WebBrowserDropBlockingWebView;
class WebBrowserNavigationDelegate;

// A recording-browser tab as the rest of the system sees it. No address: the home page.
struct WebRecordingTab {
  QUuid id;
  std::optional<QUrl> url;
  QString title;
  bool operator==(const WebRecordingTab&) const = default;
};

// One recording-browser tab: its view, the handler of its navigations and whether it loads.
struct WebRecordingTabRecord {
  WebRecordingTab tab;
  QPointer<WebBrowserDropBlockingWebView> webView;
  WebBrowserNavigationDelegate* navigationHandler = nullptr;
  bool isLoading = false;
};

// The settings-dependent inputs of a tab recording's options, gathered by the engine.
struct WebRecordingOptionsInputs {
  int recommendedFrameRate = 60;
  bool recordMicrophone = true;
  QString outputDirectory;  // the recording output folder
  bool saveInAppBrowserCapturesInFolder = false;
  QString recordingFormat;
};

// The options of one tab recording for the recording quality ("ultra", "high", "medium", "low").
MobilityCoreOptions makeWebRecordingOptions(const QString& quality, const WebRecordingOptionsInputs& inputs);
// The same, with the inputs read from the settings, the encoder advice and the output folder now.
MobilityCoreOptions makeWebRecordingOptions(const QString& quality, const AppSettings& settings);

// The tabs of one recording-browser window: each with its web view and navigation handler, a
// loading flag and the display order. Applies the window's navigation policy (browsable pages
// only; pages meant for a new window load in the same tab; nothing while web-recording
// networking is off), publishes each change through onTabsChanged and is the capture session
// provider of the window's tab recordings. Interface thread only.
class WebRecordingTabEngine final : public QObject,
                                    public WebBrowserTabRecordSet<WebRecordingTab, WebRecordingTabRecord>,
                                    public WebRecordingEngine,
                                    public WebRecordingCaptureSessionProviding {
 public:
  explicit WebRecordingTabEngine(QObject* parent = nullptr);
  explicit WebRecordingTabEngine(AppSettings& settings, QObject* parent = nullptr);
  ~WebRecordingTabEngine() override;

  QUuid createTab();
  void closeTab(const QUuid& tabID);
  // With web-recording networking off: nothing happens and nothing is reported.
  std::optional<WebCaptureError> load(const QUrl& url, const QUuid& tabID);
  std::optional<WebCaptureError> goBack(const QUuid& tabID);
  std::optional<WebCaptureError> goForward(const QUuid& tabID);
  std::optional<WebCaptureError> reload(const QUuid& tabID);
  std::optional<WebCaptureError> goHome(const QUuid& tabID);

  WebBrowserDropBlockingWebView* tabWebView(const QUuid& tabID) const;
  QWidget* webView(const QUuid& tabID) const override;
  std::optional<WebRecordingNavigationState> navigationState(const QUuid& tabID) const override;
  bool hasWebView(const QUuid& tabID) const override { return tabWebView(tabID) != nullptr; }

  // The options of a tab recording at this quality, from the current settings.
  MobilityCoreOptions makeWebRecordingOptions(const QString& quality) const;
  bool isNetworkEnabled() const;

  // What the tabs' navigation handlers report.
  void navigationFinished(const QUuid& tabID);
  void navigationFailed(const QUuid& tabID, const QString& message);

  std::function<void(const QUuid& tabID, const QString& message)> onNavigationFailed;

 private:
  using TabRecord = WebRecordingTabRecord;

  AppSettings& m_settings;
  WebBrowserTabConfiguration m_tabConfiguration;
};
