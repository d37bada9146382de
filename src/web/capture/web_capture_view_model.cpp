#include "web/capture/web_capture_view_model.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_url_rules.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/web_capture_background_url_warmer.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_session_store.h"

#include <QDateTime>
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
    : WebCaptureViewModelCore(std::move(environment), parent) {
  AppSettings& settings = *m_environment.settings;
  m_sessionStore = configuration.sessionStore ? configuration.sessionStore : new WebCaptureSessionStore(this);
  m_restoresLastSession = configuration.restoresLastSession && shouldRestoreLastSession(settings);

  QPointer<WebCaptureViewModel> self(this);
  watchEngine([this] { syncTabs(); });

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
}

WebCaptureViewModel::~WebCaptureViewModel() {
  if (m_settingsObserver) m_environment.center->removeObserver(m_settingsObserver);
}

bool WebCaptureViewModel::shouldRestoreLastSession(const AppSettings& settings) {
  return settings.webCaptureRestoreLastSession() && settings.webCaptureNetworkEnabled();
}

void WebCaptureViewModel::setActiveTabID(const std::optional<QUuid>& id) {
  if (m_activeTabID == id) return;
  m_activeTabID = id;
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
    startFinalCapture(tabID);
    return;
  }
  const auto state = activeNavigationState();
  if (!state || state->url.isEmpty() || isBlankPageURL(state->url)) return;
  m_pageScans->startScansThenSave(tabID, state->url, *m_engine);
}

std::optional<QUrl> WebCaptureViewModel::finalCapturePageURL(const QUuid& tabID) const {
  const auto state = m_engine->navigationState(tabID);
  return state && !state->url.isEmpty() ? std::optional<QUrl>(state->url) : std::nullopt;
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
