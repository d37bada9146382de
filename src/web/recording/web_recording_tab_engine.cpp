#include "web/recording/web_recording_tab_engine.h"

#include "hardware/hardware_encoding_optimizer.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_url_rules.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_history.h"
#include "web/browser/web_browser_navigation_delegate.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/browser/web_browser_tab_records.h"
#include "web/browser/web_capture_browser_theme.h"

#include <QDir>
#include <QWebEngineHistory>
#include <algorithm>

namespace webrecordingtabs {

const QString kNewTabTitle = WebBrowserTabRecords::newTabTitle();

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
  if (WebBrowserTabRecords::close(m_records, m_tabOrder, tabID)) tabsChanged();
}

std::optional<WebCaptureError> WebRecordingTabEngine::load(const QUrl& url, const QUuid& tabID) {
  if (!isNetworkEnabled()) return std::nullopt;
  return WebBrowserTabRecords::load(m_records, url, tabID, QUrl::FullyEncoded, [this, tabID] {
    tabsChanged();
    setLoading(true, tabID);
  });
}

std::optional<WebCaptureError> WebRecordingTabEngine::goBack(const QUuid& tabID) { return stepTabHistory(m_records, tabID, false); }

std::optional<WebCaptureError> WebRecordingTabEngine::goForward(const QUuid& tabID) { return stepTabHistory(m_records, tabID, true); }

std::optional<WebCaptureError> WebRecordingTabEngine::reload(const QUuid& tabID) {
  if (const auto error = WebBrowserTabRecords::reload(m_records, tabID)) return error;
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



WebBrowserDropBlockingWebView* WebRecordingTabEngine::tabWebView(const QUuid& tabID) const {
  return WebBrowserTabRecords::webView(m_records, tabID);
}

QWidget* WebRecordingTabEngine::webView(const QUuid& tabID) const { return tabWebView(tabID); }

std::optional<WebRecordingNavigationState> WebRecordingTabEngine::navigationState(const QUuid& tabID) const {
  auto it = m_records.constFind(tabID);
  if (it == m_records.constEnd()) return std::nullopt;
  const TabRecord& record = *it;
  return WebBrowserTabRecords::navigationState<WebRecordingNavigationState>(
      record, WebBrowserTabRecords::isBlankTabURL(record.tab.url), record.tab.url.value_or(QUrl()));
}

void WebRecordingTabEngine::navigationFinished(const QUuid& tabID) {
  followFinishedNavigation(tabID);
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
