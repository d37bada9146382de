#include "web/browser/launch/standalone_web_capture_view_model.h"

#include "platform/foundation/notification_center.h"
#include "web/browser/browser_url_rules.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/web_capture_background_url_warmer.h"
#include "web/capture/web_capture_engine.h"

StandaloneWebCaptureViewModel::StandaloneWebCaptureViewModel(const StandaloneWebCaptureWindowConfiguration& configuration,
                                                             WebCaptureViewModelEnvironment environment, QObject* parent)
    : WebCaptureViewModelCore(std::move(environment), parent) {
  m_tabID = m_engine->createTab();

  QPointer<StandaloneWebCaptureViewModel> self(this);
  watchEngine([this] { syncFromEngine(); });
  auto later = [self](auto work) {
    return [self, work](const Notification&) {
      QMetaObject::invokeMethod(
          self.data(),
          [self, work] {
            if (self) work(*self);
          },
          Qt::QueuedConnection);
    };
  };
  m_settingsObserver = m_environment.center->addObserver(
      QStringLiteral("AppSettingsChanged"), later([](StandaloneWebCaptureViewModel& m) { m.refreshPageScans(); }),
      nullptr, this);
  m_configObserver = m_environment.center->addObserver(
      QStringLiteral("WebCaptureConfigChanged"), later([](StandaloneWebCaptureViewModel& m) { emit m.changed(); }),
      nullptr, this);

  if (const auto error = m_engine->load(configuration.initialURL, m_tabID)) {
    m_statusMessage = error->description();
  } else {
    m_urlFieldText = configuration.initialURL.toString(QUrl::FullyEncoded);
  }
  syncFromEngine();
}

StandaloneWebCaptureViewModel::~StandaloneWebCaptureViewModel() {
  if (m_settingsObserver) m_environment.center->removeObserver(m_settingsObserver);
  if (m_configObserver) m_environment.center->removeObserver(m_configObserver);
}

std::optional<WebCaptureNavigationState> StandaloneWebCaptureViewModel::navigationState() const {
  return m_engine->navigationState(m_tabID);
}

void StandaloneWebCaptureViewModel::syncFromEngine() {
  if (const auto state = navigationState(); state && !state->url.isEmpty() && !isBlankPageURL(state->url)) {
    setURLFieldText(state->url.toString(QUrl::FullyEncoded));
  }
  refreshPageScans();
  emit changed();
}

std::optional<QUrl> StandaloneWebCaptureViewModel::currentPageURL() const {
  const auto state = navigationState();
  if (!state || state->url.isEmpty() || isBlankPageURL(state->url)) return std::nullopt;
  return state->url;
}

void StandaloneWebCaptureViewModel::addressTextChanged(const QString& text) {
  m_urlWarmer->addressChanged(text, currentPageURL().value_or(QUrl()));
}

void StandaloneWebCaptureViewModel::submitAddress() {
  m_pageScans->discardScans(m_tabID);
  const auto error = m_urlWarmer->go(m_urlFieldText, m_tabID, *m_engine);
  setStatusMessage(error ? std::optional<QString>(error->description()) : std::nullopt);
}

bool StandaloneWebCaptureViewModel::canReload() const {
  const auto state = navigationState();
  return !m_engine->isCapturing(m_tabID) && state && !state->isLoading;
}

void StandaloneWebCaptureViewModel::reload() {
  if (!canReload()) return;
  m_pageScans->discardScans(m_tabID);
  m_engine->reload(m_tabID);
}

bool StandaloneWebCaptureViewModel::canStartCapture() const {
  if (m_pageScans->isScanning() || m_pageScans->isSavingFinal() || m_engine->isCapturing(m_tabID)) return false;
  const auto state = navigationState();
  return state && state->isDocumentReady && !state->isLoading;
}

QString StandaloneWebCaptureViewModel::captureHelpText() const {
  if (m_pageScans->isScanning() || m_pageScans->isSavingFinal()) return QStringLiteral("Full-page scans are in progress");
  if (const auto state = navigationState(); state && (state->isLoading || !state->isDocumentReady)) {
    return QStringLiteral("Available when the page has finished loading");
  }
  if (m_engine->isCapturing(m_tabID)) return QStringLiteral("Capture unavailable while a capture is in progress");
  return QStringLiteral("Capture the full page");
}

void StandaloneWebCaptureViewModel::captureFullPage() {
  if (!canStartCapture()) return;
  if (m_pageScans->canSaveFinalImage()) {
    startFinalCapture(m_tabID);
    return;
  }
  if (const auto url = currentPageURL()) m_pageScans->startScansThenSave(m_tabID, *url, *m_engine);
}

std::optional<QUrl> StandaloneWebCaptureViewModel::finalCapturePageURL(const QUuid&) const { return currentPageURL(); }

void StandaloneWebCaptureViewModel::prepareForClose() {
  // A capture still running stops at its next step, without waiting for the page it works on.
  m_finalCaptureCancel.cancel();
  m_urlWarmer->cancelPendingPause();
  m_urlWarmer->session.phase = WebCaptureURLWarmSession::Phase::idle();
  m_urlWarmer->discardWarmWebView();
  m_engine->onTabsChanged = nullptr;
  m_engine->onNavigationFailed = nullptr;
  m_engine->onPageStopped = nullptr;
  const QList<WebCaptureTab> tabs = m_engine->tabs();
  for (const WebCaptureTab& tab : tabs) m_engine->closeTab(tab.id);
  m_pageScans->reset();
  m_urlFieldText.clear();
  m_statusMessage.reset();
  emit changed();
}
