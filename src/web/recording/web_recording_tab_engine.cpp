#include "web/recording/web_recording_tab_engine.h"

#include "diagnostics/hardware_encoding_optimizer.h"
#include "recording/manager/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_url_rules.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_history.h"
#include "web/browser/web_browser_navigation_delegate.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/browser/web_capture_browser_theme.h"

#include <QDir>
#include <QWebEngineHistory>
#include <algorithm>

namespace webrecordingtabs {

const QString kNewTabTitle = QStringLiteral("New Tab");

// The navigation delegate of one recording tab's page: the engine's policy on the shared page
// mapping. Inert once its engine is gone.
class TabNavigationHandler final : public WebBrowserNavigationDelegate {
 public:
  TabNavigationHandler(const QUuid& tabID, WebRecordingTabEngine* engine) : m_tabID(tabID), m_engine(engine) {}

  bool decideNavigationAction(WebBrowserTabPage& page, const WebBrowserNavigationAction& action) override {
    if (!m_engine || !m_engine->isNetworkEnabled()) return false;
    if (!isBrowsableURL(action.url)) return false;
    if (action.hasTargetFrame) return true;
    // Meant for a new window: shown in this tab instead; no second window or tab opens.
    page.load(action.url);
    return false;
  }
  bool decideNavigationResponse(WebBrowserTabPage&, const QUrl& url) override { return m_engine && isBrowsableURL(url); }
  void navigationStarted(WebBrowserTabPage&) override {
    if (m_engine) m_engine->setLoading(true, m_tabID);
  }
  void navigationCommitted(WebBrowserTabPage&) override {
    if (m_engine) m_engine->navigationCommitted(m_tabID);
  }
  void navigationFinished(WebBrowserTabPage&) override {
    if (m_engine) m_engine->navigationFinished(m_tabID);
  }
  void navigationFailed(WebBrowserTabPage&, const WebBrowserNavigationError& error) override {
    if (m_engine) m_engine->navigationFailed(m_tabID, error.message);
  }

 private:
  QUuid m_tabID;
  QPointer<WebRecordingTabEngine> m_engine;
};

}  // namespace webrecordingtabs

using webrecordingtabs::kNewTabTitle;

MobilityCoreOptions makeWebRecordingOptions(const QString& quality, const WebRecordingOptionsInputs& inputs) {
  MobilityCoreOptions options;
  options.allDisplaysPrimaryDisplayID.reset();
  options.multiWindowMicWindowID.reset();
  options.multiRegionMicTargetID.reset();
  const QString level = quality.trimmed().toLower();
  const qint64 base = std::max(inputs.recommendedFrameRate, 1);
  struct Level {
    const char* name;
    qint64 maxFPS;
    qint64 bitsPerPixel;
  };
  static const Level kLevels[] = {{"ultra", 30, 5}, {"high", 60, 4}, {"medium", 30, 3}, {"low", 24, 2}};
  qint64 maxFPS = 30;
  qint64 bitsPerPixel = 3;
  for (const Level& entry : kLevels) {
    if (level == QLatin1String(entry.name)) {
      maxFPS = entry.maxFPS;
      bitsPerPixel = entry.bitsPerPixel;
    }
  }
  options.fps = std::min(base, maxFPS);
  options.bitRatePerPixel = bitsPerPixel;
  // Tabs are always H.264, whatever the recording format asks for.
  options.codec = VideoCodec::h264;
  options.useAppCoreEngine = false;
  options.enableCamera = false;
  options.captureMicrophone = inputs.recordMicrophone;
  QString folder = inputs.outputDirectory;
  if (inputs.saveInAppBrowserCapturesInFolder) folder = QDir(folder).filePath(QStringLiteral("Quillora Web Capture"));
  options.outputDirectory = QUrl::fromLocalFile(folder);
  options.exclusiveLockName = QStringLiteral("com.quillora.capture.lock");
  options.preflightRequiredFreeBytes = 536870912;
  options.container = inputs.recordingFormat.startsWith(QLatin1String("mp4")) ? MobilityCoreContainer::mp4
                                                                               : MobilityCoreContainer::mov;
  return options;
}

WebRecordingTabEngine::WebRecordingTabEngine(QObject* parent) : WebRecordingTabEngine(AppSettings::shared(), parent) {}

WebRecordingTabEngine::WebRecordingTabEngine(AppSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_tabConfiguration([&settings] { return settings.webCaptureBrowserThemeID(); }) {
  WebRecordingSessionDirectory::shared().add(this);
}

WebRecordingTabEngine::~WebRecordingTabEngine() {
  WebRecordingSessionDirectory::shared().remove(this);
  for (TabRecord& record : m_records) {
    if (record.webView) {
      record.webView->tabPage()->setNavigationDelegate(nullptr);
      delete record.webView.data();
    }
    delete record.navigationHandler;
  }
}

bool WebRecordingTabEngine::isNetworkEnabled() const { return m_settings.webRecordingNetworkEnabled(); }

void WebRecordingTabEngine::tabsChanged() {
  if (onTabsChanged) onTabsChanged();
}

QUuid WebRecordingTabEngine::createTab() {
  const QUuid id = QUuid::createUuid();
  TabRecord record;
  record.navigationHandler = new webrecordingtabs::TabNavigationHandler(id, this);
  record.tab = {id, std::nullopt, kNewTabTitle};
  record.webView = m_tabConfiguration.makeWebView(record.navigationHandler);
  m_records.insert(id, record);
  m_tabOrder.append(id);
  tabsChanged();
  return id;
}

void WebRecordingTabEngine::closeTab(const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return;
  const TabRecord record = *it;
  m_records.erase(it);
  if (record.webView) {
    record.webView->tabPage()->setNavigationDelegate(nullptr);
    record.webView->stop();
    record.webView->deleteLater();
  }
  if (record.navigationHandler) record.navigationHandler->deleteLater();
  m_tabOrder.removeAll(tabID);
  tabsChanged();
}

std::optional<WebCaptureError> WebRecordingTabEngine::load(const QUrl& url, const QUuid& tabID) {
  if (!isNetworkEnabled()) return std::nullopt;
  if (!isBrowsableURL(url)) return WebCaptureError::invalidURL(url.toString(QUrl::FullyEncoded));
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return WebCaptureError::tabNotFound(tabID);
  // The page stops a load that shows no document within 60 s.
  if (it->webView) it->webView->load(url);
  it->tab.url = url;
  tabsChanged();
  setLoading(true, tabID);
  return std::nullopt;
}

std::optional<WebCaptureError> WebRecordingTabEngine::goBack(const QUuid& tabID) { return stepTabHistory(m_records, tabID, false); }

std::optional<WebCaptureError> WebRecordingTabEngine::goForward(const QUuid& tabID) { return stepTabHistory(m_records, tabID, true); }

std::optional<WebCaptureError> WebRecordingTabEngine::reload(const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return WebCaptureError::tabNotFound(tabID);
  if (it->webView) it->webView->reload();
  setLoading(true, tabID);
  return std::nullopt;
}

std::optional<WebCaptureError> WebRecordingTabEngine::goHome(const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return WebCaptureError::tabNotFound(tabID);
  // The view keeps its page and history; the home page covers it.
  if (it->webView) it->webView->stop();
  it->tab.title = kNewTabTitle;
  it->tab.url.reset();
  tabsChanged();
  setLoading(false, tabID);
  return std::nullopt;
}

void WebRecordingTabEngine::setLoading(bool loading, const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return;
  it->isLoading = loading;
  tabsChanged();
}


QList<WebRecordingTab> WebRecordingTabEngine::tabs() const {
  QList<WebRecordingTab> list;
  for (const QUuid& id : m_tabOrder) {
    auto it = m_records.constFind(id);
    if (it != m_records.constEnd()) list.append(it->tab);
  }
  return list;
}

std::optional<WebRecordingTab> WebRecordingTabEngine::tab(const QUuid& tabID) const {
  auto it = m_records.constFind(tabID);
  if (it == m_records.constEnd()) return std::nullopt;
  return it->tab;
}

WebBrowserDropBlockingWebView* WebRecordingTabEngine::tabWebView(const QUuid& tabID) const {
  auto it = m_records.constFind(tabID);
  return it == m_records.constEnd() ? nullptr : it->webView.data();
}

QWidget* WebRecordingTabEngine::webView(const QUuid& tabID) const { return tabWebView(tabID); }

static bool webRecordingBlankTabURL(const std::optional<QUrl>& url) { return !url || isBlankPageURL(*url); }

std::optional<WebRecordingNavigationState> WebRecordingTabEngine::navigationState(const QUuid& tabID) const {
  auto it = m_records.constFind(tabID);
  if (it == m_records.constEnd()) return std::nullopt;
  const TabRecord& record = *it;
  WebBrowserDropBlockingWebView* view = record.webView;
  WebRecordingNavigationState state;
  if (view) {
    state.canGoBack = view->history()->canGoBack();
    state.canGoForward = view->history()->canGoForward();
  }
  state.isLoading = record.isLoading || (view && view->page()->isLoading());
  if (webRecordingBlankTabURL(record.tab.url)) {
    state.title = kNewTabTitle;
    return state;
  }
  const QUrl viewURL = view ? view->url() : QUrl();
  state.url = viewURL.isEmpty() ? *record.tab.url : viewURL;
  const QString viewTitle = view ? view->title() : QString();
  state.title = viewTitle.isEmpty() ? record.tab.title : viewTitle;
  return state;
}

void WebRecordingTabEngine::navigationCommitted(const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return;
  if (webRecordingBlankTabURL(it->tab.url)) {
    it->tab.title = kNewTabTitle;
  } else if (it->webView) {
    const QUrl viewURL = it->webView->url();
    if (!viewURL.isEmpty()) it->tab.url = viewURL;
    const QString title = it->webView->title();
    if (!title.isEmpty()) it->tab.title = title;
  }
  tabsChanged();
}

void WebRecordingTabEngine::navigationFinished(const QUuid& tabID) {
  auto it = m_records.find(tabID);
  if (it == m_records.end()) return;
  const QUrl viewURL = it->webView ? it->webView->url() : QUrl();
  if (webRecordingBlankTabURL(it->tab.url) || isBlankPageURL(viewURL)) {
    it->tab.url.reset();
    it->tab.title = kNewTabTitle;
  } else {
    it->tab.url = viewURL;
    const QString title = it->webView->title();
    if (!title.isEmpty()) it->tab.title = title;
  }
  tabsChanged();
  setLoading(false, tabID);
}

void WebRecordingTabEngine::navigationFailed(const QUuid& tabID, const QString& message) {
  // Reported for every failure, also once the tab is gone.
  setLoading(false, tabID);
  if (onNavigationFailed) onNavigationFailed(tabID, message);
}

MobilityCoreOptions makeWebRecordingOptions(const QString& quality, const AppSettings& settings) {
  WebRecordingOptionsInputs inputs;
  inputs.recommendedFrameRate = HardwareEncodingOptimizer::shared().recommendedEncoderSettings().frameRate;
  inputs.recordMicrophone = settings.recordMicrophone();
  inputs.outputDirectory = RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL();
  inputs.saveInAppBrowserCapturesInFolder = settings.saveInAppBrowserCapturesInFolder();
  inputs.recordingFormat = settings.recordingFormat();
  return makeWebRecordingOptions(quality, inputs);
}

MobilityCoreOptions WebRecordingTabEngine::makeWebRecordingOptions(const QString& quality) const {
  return ::makeWebRecordingOptions(quality, m_settings);
}
