#include "web/browser/launch/standalone_web_capture_view_model.h"

#include "platform/foundation/notification_center.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_url_rules.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"
#include "web/capture/web_capture_background_url_warmer.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_history_store.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QFileInfo>

StandaloneWebCaptureViewModel::StandaloneWebCaptureViewModel(const StandaloneWebCaptureWindowConfiguration& configuration,
                                                             WebCaptureViewModelEnvironment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
  AppSettings& settings = *m_environment.settings;
  m_engine = new WebCaptureEngine(settings, *m_environment.defaults, this);
  m_urlWarmer = new WebCaptureBackgroundURLWarmer(settings, *m_environment.scheduler, this);
  m_pageScans = new WebCapturePageScanCoordinator(WebCaptureScanLog::shared(), *m_environment.defaults,
                                                  *m_environment.scheduler, this);
  m_tabID = m_engine->createTab();

  QPointer<StandaloneWebCaptureViewModel> self(this);
  m_engine->onTabsChanged = [self] {
    if (self) self->syncFromEngine();
  };
  m_engine->onNavigationFailed = [self](const QUuid& tabID, const QString& message) {
    if (self) self->handleNavigationFailure(tabID, message);
  };
  m_engine->onPageStopped = [self](const QUuid& tabID) {
    if (self) self->handlePageStopped(tabID);
  };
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
  m_pageScans->onSaveFinalImage = [self](const QImage& image, const std::optional<QUrl>& pageURL,
                                          WebCapturePageScanCoordinator::SaveCompletion completion) {
    if (!self) {
      completion(std::nullopt);
      return;
    }
    self->saveFinalImage(image, pageURL, std::move(completion));
  };
  connect(m_pageScans, &WebCapturePageScanCoordinator::changed, this, &StandaloneWebCaptureViewModel::changed);
}

StandaloneWebCaptureViewModel::~StandaloneWebCaptureViewModel() {
  if (m_settingsObserver) m_environment.center->removeObserver(m_settingsObserver);
  if (m_configObserver) m_environment.center->removeObserver(m_configObserver);
  m_engine->onTabsChanged = nullptr;
  m_engine->onNavigationFailed = nullptr;
  m_engine->onPageStopped = nullptr;
}

WebCaptureWindowControlling* StandaloneWebCaptureViewModel::windowController() const {
  return m_windowControllerObject ? dynamic_cast<WebCaptureWindowControlling*>(m_windowControllerObject.data())
                                  : nullptr;
}

void StandaloneWebCaptureViewModel::setWindowController(QObject* controller) { m_windowControllerObject = controller; }

void StandaloneWebCaptureViewModel::setURLFieldText(const QString& text) {
  if (m_urlFieldText == text) return;
  m_urlFieldText = text;
  emit changed();
  addressTextChanged(text);
}

void StandaloneWebCaptureViewModel::setStatusMessage(const std::optional<QString>& message) {
  if (m_statusMessage == message) return;
  m_statusMessage = message;
  emit changed();
}

void StandaloneWebCaptureViewModel::setWindowPinned(bool pinned) {
  if (m_isWindowPinned == pinned) return;
  m_isWindowPinned = pinned;
  emit changed();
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

void StandaloneWebCaptureViewModel::refreshPageScans() {
  const auto state = navigationState();
  m_pageScans->startScans(m_tabID, state ? std::optional<QUrl>(state->url) : std::nullopt,
                          state && state->isDocumentReady, state && state->isLoading, *m_engine);
}

void StandaloneWebCaptureViewModel::handlePageStopped(const QUuid& tabID) {
  if (tabID != m_tabID) return;
  setStatusMessage(QStringLiteral("The page stopped working. Reload the page to continue."));
}

void StandaloneWebCaptureViewModel::handleNavigationFailure(const QUuid& tabID, const QString& message) {
  if (tabID != m_tabID) return;
  setStatusMessage(WebCaptureError::navigationFailed(message.isEmpty() ? std::nullopt : std::optional<QString>(message))
                       .description());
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
    const double width = m_pageScans->stabilizedPageWidth();
    const double height = m_pageScans->stabilizedPageHeight();
    const double scrollY = m_pageScans->originalScrollY();
    setStatusMessage(QStringLiteral("Capturing full page…"));
    QPointer<StandaloneWebCaptureViewModel> self(this);
    m_engine->snapshotService().onCaptureProgress = [self](int section, int sections) {
      if (self) self->showCaptureProgress(section, sections);
    };
    runFinalCapture(width > 0 ? std::optional<double>(width) : std::nullopt,
                    height > 0 ? std::optional<double>(height) : std::nullopt, scrollY);
    return;
  }
  if (const auto url = currentPageURL()) m_pageScans->startScansThenSave(m_tabID, *url, *m_engine);
}

void StandaloneWebCaptureViewModel::showCaptureProgress(int section, int sections) {
  setStatusMessage(QStringLiteral("Capturing section %1 of %2…").arg(section).arg(sections));
}

QCoro::Task<void> StandaloneWebCaptureViewModel::runFinalCapture(std::optional<double> width,
                                                                 std::optional<double> height, double scrollY) {
  QPointer<StandaloneWebCaptureViewModel> self(this);
  QPointer<WebCaptureEngine> engine(m_engine);
  const QUuid tabID = m_tabID;
  const WebCaptureCancellationToken cancel = m_finalCaptureCancel;
  WebCaptureStep<WebCaptureFullPageCaptureProduct> captured = co_await engine->snapshotService().captureFullPage(
      tabID, width, height, scrollY, true, cancel);
  std::optional<WebCaptureFailure> failure;
  if (!captured.ok()) {
    failure = captured.failure();
  } else if (engine) {
    const WebCaptureVoidStep scrolled =
        co_await engine->snapshotService().scrollTab(tabID, scrollY, cancel);
    if (!scrolled.ok()) failure = scrolled.failure();
  }
  if (engine) engine->snapshotService().onCaptureProgress = nullptr;
  if (!self || !engine) co_return;
  if (failure) {
    self->setStatusMessage(failure->isCancelled() ? std::nullopt
                                                  : std::optional<QString>(failure->error().description()));
    co_return;
  }
  self->saveFinalImage(captured.value().image, self->currentPageURL());
}

void StandaloneWebCaptureViewModel::saveFinalImage(const QImage& image, const std::optional<QUrl>& pageURL,
                                                   std::function<void(const std::optional<WebCaptureSaveError>&)> completion) {
  QPointer<StandaloneWebCaptureViewModel> self(this);
  const WebCaptureViewModelEnvironment environment = m_environment;
  m_environment.saveImage(image, pageURL, [self, environment, completion](const WebCaptureSaveOutcome& outcome) {
    if (const auto* error = std::get_if<WebCaptureSaveError>(&outcome)) {
      if (self) self->setStatusMessage(error->description());
      if (completion) completion(*error);
      return;
    }
    if (completion) completion(std::nullopt);
    const QString path = std::get<QString>(outcome);
    if (WebCaptureHistoryStore* history = environment.history ? environment.history() : nullptr) history->addEntry(path);
    if (environment.revealSavedFiles) environment.revealSavedFiles({QUrl::fromLocalFile(path)});
    if (self) self->setStatusMessage(QStringLiteral("Saved ") + QFileInfo(path).fileName());
  });
}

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
