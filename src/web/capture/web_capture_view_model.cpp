#include "web/capture/web_capture_view_model.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_url_rules.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"
#include "web/capture/web_capture_background_url_warmer.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_history_store.h"
#include "web/capture/web_capture_session_store.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace {

// Restored entries load only when they are browsable addresses; anything else keeps a blank tab.
bool isRestorableSessionURL(const QUrl& url) {
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("about")) return true;
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace

WebCaptureViewModel::WebCaptureViewModel(const WebCaptureWindowConfiguration& configuration,
                                         WebCaptureViewModelEnvironment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
  AppSettings& settings = *m_environment.settings;
  m_engine = new WebCaptureEngine(settings, *m_environment.defaults, this);
  m_urlWarmer = new WebCaptureBackgroundURLWarmer(settings, *m_environment.scheduler, this);
  m_pageScans = new WebCapturePageScanCoordinator(WebCaptureScanLog::shared(), *m_environment.defaults,
                                                  *m_environment.scheduler, this);
  m_sessionStore = configuration.sessionStore ? configuration.sessionStore : new WebCaptureSessionStore(this);
  m_restoresLastSession = configuration.restoresLastSession && shouldRestoreLastSession(settings);

  QPointer<WebCaptureViewModel> self(this);
  m_engine->onTabsChanged = [self] {
    if (self) self->syncTabs();
  };
  m_engine->onNavigationFailed = [self](const QUuid& tabID, const QString& message) {
    if (self) self->handleNavigationFailure(tabID, message);
  };
  m_engine->onPageStopped = [self](const QUuid& tabID) {
    if (self) self->handlePageStopped(tabID);
  };

  bool restored = false;
  if (m_restoresLastSession) {
    std::optional<WebCaptureSessionSnapshot> snapshot = m_sessionStore->snapshot();
    if (!snapshot && m_sessionStore->persistenceKey()) {
      snapshot = WebCaptureSessionStore::load(*m_environment.defaults, *m_sessionStore->persistenceKey());
    }
    if (snapshot && !snapshot->tabURLs.isEmpty()) {
      restoreSession(*snapshot);
      restored = true;
    }
  }
  if (!restored) m_activeTabID = m_engine->createTab();
  syncTabs();

  m_settingsObserver = m_environment.center->addObserver(
      QStringLiteral("AppSettingsChanged"), [self](const Notification&) {
        if (self) self->settingsChanged();
      },
      nullptr, this);
  connect(&settings, &AppSettings::settingChanged, this, [this] { settingsChanged(); });

  m_pageScans->onSaveFinalImage = [self](const QImage& image, const std::optional<QUrl>& pageURL,
                                          WebCapturePageScanCoordinator::SaveCompletion completion) {
    if (!self) {
      completion(std::nullopt);
      return;
    }
    self->saveCapturedImage(image, pageURL, std::move(completion));
  };
  connect(m_pageScans, &WebCapturePageScanCoordinator::changed, this, &WebCaptureViewModel::changed);
}

WebCaptureViewModel::~WebCaptureViewModel() {
  if (m_settingsObserver) m_environment.center->removeObserver(m_settingsObserver);
  m_engine->onTabsChanged = nullptr;
  m_engine->onNavigationFailed = nullptr;
  m_engine->onPageStopped = nullptr;
}

bool WebCaptureViewModel::shouldRestoreLastSession(const AppSettings& settings) {
  return settings.webCaptureRestoreLastSession() && settings.webCaptureNetworkEnabled();
}

WebCaptureWindowControlling* WebCaptureViewModel::windowController() const {
  return m_windowControllerObject ? dynamic_cast<WebCaptureWindowControlling*>(m_windowControllerObject.data())
                                  : nullptr;
}

void WebCaptureViewModel::setWindowController(QObject* controller) { m_windowControllerObject = controller; }

void WebCaptureViewModel::setActiveTabID(const std::optional<QUuid>& id) {
  if (m_activeTabID == id) return;
  m_activeTabID = id;
  emit changed();
}

void WebCaptureViewModel::setURLFieldText(const QString& text) {
  if (m_urlFieldText == text) return;
  m_urlFieldText = text;
  emit changed();
  addressTextChanged(text);
}

void WebCaptureViewModel::setStatusMessage(const std::optional<QString>& message) {
  if (m_statusMessage == message) return;
  m_statusMessage = message;
  emit changed();
}

void WebCaptureViewModel::setWindowPinned(bool pinned) {
  if (m_isWindowPinned == pinned) return;
  m_isWindowPinned = pinned;
  emit changed();
}

std::optional<WebCaptureNavigationState> WebCaptureViewModel::activeNavigationState() const {
  if (!m_activeTabID) return std::nullopt;
  return m_engine->navigationState(*m_activeTabID);
}

std::optional<WebCaptureTab> WebCaptureViewModel::activeTab() const {
  if (!m_activeTabID) return std::nullopt;
  return m_engine->tab(*m_activeTabID);
}

QUrl WebCaptureViewModel::currentAddress(const QUuid& tabID) const {
  if (const auto state = m_engine->navigationState(tabID); state && !state->url.isEmpty()) return state->url;
  if (const auto tab = m_engine->tab(tabID)) return tab->url;
  return {};
}

void WebCaptureViewModel::syncTabs() {
  m_tabs = m_engine->tabs();
  const bool activeKnown =
      m_activeTabID && std::any_of(m_tabs.begin(), m_tabs.end(), [&](const WebCaptureTab& t) { return t.id == *m_activeTabID; });
  if (!activeKnown) {
    m_activeTabID = m_tabs.isEmpty() ? std::nullopt : std::optional<QUuid>(m_tabs.first().id);
  }
  refreshAddressField();
  refreshPageScans();
  emit changed();
}

void WebCaptureViewModel::refreshAddressField() {
  if (!m_activeTabID) return;
  if (m_addressEditingTabID) {
    // The user is typing this tab's address: page updates must not overwrite it.
    if (m_addressEditingTabID == m_activeTabID) return;
    m_addressEditingTabID.reset();
  }
  const auto tab = m_engine->tab(*m_activeTabID);
  if (!tab || isBlankPageURL(tab->url)) {
    setURLFieldText(QString());
    return;
  }
  const auto state = activeNavigationState();
  if (!state) return;
  setURLFieldText(isBlankPageURL(state->url) ? QString() : state->url.toString(QUrl::FullyEncoded));
}

void WebCaptureViewModel::refreshPageScans() {
  const auto state = activeNavigationState();
  m_pageScans->startScans(m_activeTabID, state ? std::optional<QUrl>(state->url) : std::nullopt,
                          state && state->isDocumentReady, state && state->isLoading, *m_engine);
}

void WebCaptureViewModel::addressTextChanged(const QString& text) {
  QUrl current = m_activeTabID ? currentAddress(*m_activeTabID) : QUrl();
  if (isBlankPageURL(current)) current = QUrl();
  m_urlWarmer->addressChanged(text, current);
}

void WebCaptureViewModel::openURL(const QUrl& url) {
  const QString wanted = url.toString(QUrl::FullyEncoded);
  for (const WebCaptureTab& tab : m_engine->tabs()) {
    if (currentAddress(tab.id).toString(QUrl::FullyEncoded) == wanted && !wanted.isEmpty()) {
      setActiveTabID(tab.id);
      refreshAddressField();
      refreshPageScans();
      return;
    }
  }
  std::optional<WebCaptureError> error;
  if (m_activeTabID && isBlankPageURL(currentAddress(*m_activeTabID))) {
    m_pageScans->discardScans(m_activeTabID);
    error = m_engine->load(url, *m_activeTabID);
  } else {
    const QUuid id = m_engine->createTab();
    m_activeTabID = id;
    error = m_engine->load(url, id);
  }
  setStatusMessage(error ? std::optional<QString>(error->description()) : std::nullopt);
  syncTabs();
}

void WebCaptureViewModel::submitAddress() {
  if (!m_activeTabID) return;
  m_pageScans->discardScans(m_activeTabID);
  const auto error = m_urlWarmer->go(m_urlFieldText, *m_activeTabID, *m_engine);
  setStatusMessage(error ? std::optional<QString>(error->description()) : std::nullopt);
}

void WebCaptureViewModel::newTab() {
  const QUuid id = m_engine->createTab();
  setActiveTabID(id);
  setURLFieldText(QString());
  setStatusMessage(std::nullopt);
  syncTabs();
}

void WebCaptureViewModel::closeTab(const QUuid& tabID) {
  m_engine->closeTab(tabID);
  if (m_engine->tabs().isEmpty()) {
    m_activeTabID = m_engine->createTab();
    setURLFieldText(QString());
  }
  syncTabs();
}

void WebCaptureViewModel::goHome() {
  if (!m_activeTabID) return;
  m_pageScans->discardScans(m_activeTabID);
  if (const auto error = m_engine->resetToNewTab(*m_activeTabID)) {
    setStatusMessage(error->description());
    return;
  }
  setURLFieldText(QString());
  setStatusMessage(std::nullopt);
  syncTabs();
}

void WebCaptureViewModel::goBack() {
  if (m_activeTabID) m_engine->goBack(*m_activeTabID);
}

void WebCaptureViewModel::goForward() {
  if (m_activeTabID) m_engine->goForward(*m_activeTabID);
}

bool WebCaptureViewModel::isCaptureAvailable() const {
  if (!m_activeTabID || m_engine->isCapturing(*m_activeTabID)) return false;
  const auto state = activeNavigationState();
  return state && !state->isLoading;
}

bool WebCaptureViewModel::canStartCapture() const {
  if (m_pageScans->isScanning() || m_pageScans->isSavingFinal()) return false;
  const auto tab = activeTab();
  if (!tab || tab->isCapturing) return false;
  const auto state = activeNavigationState();
  return state && state->isDocumentReady && !state->isLoading;
}

void WebCaptureViewModel::captureFullPage() {
  if (!m_activeTabID || !canStartCapture()) return;
  const QUuid tabID = *m_activeTabID;
  if (m_pageScans->canSaveFinalImage()) {
    const double width = m_pageScans->stabilizedPageWidth();
    const double height = m_pageScans->stabilizedPageHeight();
    const double scrollY = m_pageScans->originalScrollY();
    setStatusMessage(QStringLiteral("Capturing full page…"));
    QPointer<WebCaptureViewModel> self(this);
    m_engine->snapshotService().onCaptureProgress = [self](int section, int sections) {
      if (self) self->setStatusMessage(QStringLiteral("Capturing section %1 of %2…").arg(section).arg(sections));
    };
    runFinalCapture(tabID, width > 0 ? std::optional<double>(width) : std::nullopt,
                    height > 0 ? std::optional<double>(height) : std::nullopt, scrollY);
    return;
  }
  const auto state = activeNavigationState();
  if (!state || state->url.isEmpty() || isBlankPageURL(state->url)) return;
  m_pageScans->startScansThenSave(tabID, state->url, *m_engine);
}

QCoro::Task<void> WebCaptureViewModel::runFinalCapture(QUuid tabID, std::optional<double> width,
                                                       std::optional<double> height, double scrollY) {
  QPointer<WebCaptureViewModel> self(this);
  QPointer<WebCaptureEngine> engine(m_engine);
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
  const auto state = engine->navigationState(tabID);
  self->saveCapturedImage(captured.value().image,
                          state && !state->url.isEmpty() ? std::optional<QUrl>(state->url) : std::nullopt);
}

void WebCaptureViewModel::saveCapturedImage(const QImage& image, const std::optional<QUrl>& pageURL,
                                            std::function<void(const std::optional<WebCaptureSaveError>&)> completion) {
  QPointer<WebCaptureViewModel> self(this);
  const WebCaptureViewModelEnvironment environment = m_environment;
  m_environment.saveImage(image, pageURL, [self, environment, completion](const WebCaptureSaveOutcome& outcome) {
    if (const auto* error = std::get_if<WebCaptureSaveError>(&outcome)) {
      if (self) self->setStatusMessage(error->description());
      if (completion) completion(*error);
      return;
    }
    if (completion) completion(std::nullopt);
    const QString path = std::get<QString>(outcome);
    // The file exists whether or not the window is still open: it is entered and revealed.
    WebCaptureHistoryStore* history = environment.history ? environment.history() : nullptr;
    if (history) history->addEntry(path);
    if (environment.revealSavedFiles) environment.revealSavedFiles({QUrl::fromLocalFile(path)});
    if (self) self->setStatusMessage(QStringLiteral("Saved ") + QFileInfo(path).fileName());
  });
}

bool WebCaptureViewModel::canBookmark() const {
  const auto state = activeNavigationState();
  return state && !state->url.isEmpty() && !isBlankPageURL(state->url);
}

void WebCaptureViewModel::addBookmark() {
  if (!canBookmark()) return;
  const WebCaptureNavigationState state = *activeNavigationState();
  QString title = state.title;
  if (title.isEmpty() || title == QLatin1String("New Tab")) {
    title = state.url.host().isEmpty() ? state.url.toString(QUrl::FullyEncoded) : state.url.host();
  }
  m_environment.bookmarks->add(
      {QUuid::createUuid(), title, state.url.toString(QUrl::FullyEncoded), QDateTime::currentDateTimeUtc()});
  setStatusMessage(QStringLiteral("Bookmarked “") + title + QStringLiteral("”"));
}

void WebCaptureViewModel::openBookmark(const WebCaptureBookmark& bookmark) {
  const QUrl url(bookmark.url, QUrl::StrictMode);
  if (bookmark.url.trimmed().isEmpty() || !url.isValid()) {
    setStatusMessage(WebCaptureError::invalidURL(bookmark.url).description());
    return;
  }
  openURL(url);
}

void WebCaptureViewModel::handlePageStopped(const QUuid& tabID) {
  if (tabID != m_activeTabID) return;
  setStatusMessage(QStringLiteral("The page stopped working. Reload the page to continue."));
}

void WebCaptureViewModel::handleNavigationFailure(const QUuid& tabID, const QString& message) {
  if (tabID != m_activeTabID) return;
  setStatusMessage(WebCaptureError::navigationFailed(message.isEmpty() ? std::nullopt : std::optional<QString>(message))
                       .description());
}

void WebCaptureViewModel::settingsChanged() {
  // Several settings often change together: one pass for all of them.
  if (m_settingsTaskQueued) return;
  m_settingsTaskQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_settingsTaskQueued = false;
        AppSettings& settings = *m_environment.settings;
        refreshPageScans();
        if (!settings.webCaptureNetworkEnabled()) {
          if (WebCaptureWindowControlling* controller = windowController()) controller->closeWindow();
        }
      },
      Qt::QueuedConnection);
}

void WebCaptureViewModel::restoreSession(const WebCaptureSessionSnapshot& snapshot) {
  QList<QUuid> ids;
  for (const QString& entry : snapshot.tabURLs) {
    const QUuid id = m_engine->createTab();
    ids.append(id);
    const QUrl url(entry);
    if (isRestorableSessionURL(url)) m_engine->load(url, id);
  }
  if (ids.isEmpty()) {
    m_activeTabID = m_engine->createTab();
    return;
  }
  const qint64 index = std::clamp<qint64>(snapshot.activeTabIndex, 0, ids.size() - 1);
  m_activeTabID = ids.at(int(index));
}

void WebCaptureViewModel::persistSession() {
  if (!m_restoresLastSession) return;
  QStringList urls;
  std::optional<qint64> activeIndex;
  for (const WebCaptureTab& tab : m_engine->tabs()) {
    const QUrl address = currentAddress(tab.id);
    const QString text = address.isEmpty() ? QString() : address.toString(QUrl::FullyEncoded);
    if (text.isEmpty()) continue;
    // The index counts saved tabs only, so that blank tabs before the active one cannot shift
    // it onto another page; a blank active tab is stored as 0.
    if (tab.id == m_activeTabID) activeIndex = urls.size();
    urls.append(text);
  }
  if (urls.isEmpty()) {
    m_sessionStore->clear();
    return;
  }
  m_sessionStore->save({urls, activeIndex.value_or(0)});
}

void WebCaptureViewModel::prepareForClose() {
  // A capture still running stops at its next step, without waiting for the page it works on.
  m_finalCaptureCancel.cancel();
  m_urlWarmer->cancelPendingPause();
  m_urlWarmer->session.phase = WebCaptureURLWarmSession::Phase::idle();
  m_urlWarmer->discardWarmWebView();
  m_pageScans->reset();
  // The window is going: closing the tabs re-synchronises nothing (and wakes no warmer).
  m_engine->onTabsChanged = nullptr;
  m_engine->onNavigationFailed = nullptr;
  m_engine->onPageStopped = nullptr;
  const QList<QUuid> ids = [this] {
    QList<QUuid> order;
    for (const WebCaptureTab& tab : m_engine->tabs()) order.append(tab.id);
    return order;
  }();
  for (const QUuid& id : ids) m_engine->closeTab(id);
  m_tabs.clear();
  m_activeTabID.reset();
  m_urlFieldText.clear();
  m_statusMessage.reset();
  emit changed();
}
