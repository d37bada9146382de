#include "web/recording/web_recording_view_model.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_limit_alerts.h"
#include "web/browser/browser_url_rules.h"
#include "web/browser/normalized_browser_url.h"
#include "web/browser/web_capture_browser_theme.h"
#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_session_store.h"
#include "recording/manager/web_recording_tab_recording_coordinator.h"

#include <QDateTime>
#include <algorithm>

namespace webrecordingviewmodel {

const QString kBlankTabTitle = QStringLiteral("New Tab");

bool isBlankAddress(const std::optional<QUrl>& url) { return !url || isBlankPageURL(*url); }

}  // namespace webrecordingviewmodel

using namespace webrecordingviewmodel;

WebRecordingViewModel::WebRecordingViewModel(WebRecordingSessionStore& sessionStore, bool restoreSessionOnLaunch,
                                             QObject* parent)
    : WebRecordingViewModel(sessionStore, restoreSessionOnLaunch, Services(), parent) {}

WebRecordingViewModel::WebRecordingViewModel(WebRecordingSessionStore& sessionStore, bool restoreSessionOnLaunch,
                                             Services services, QObject* parent)
    : QObject(parent),
      m_settings(services.settings ? *services.settings : AppSettings::shared()),
      m_recordingManager(services.recordingManager ? *services.recordingManager : RecordingManager::shared()),
      m_center(services.center ? *services.center : NotificationCenter::defaultCenter()),
      m_scheduler(services.scheduler ? *services.scheduler : Scheduler::main()),
      m_bookmarks(services.bookmarks ? *services.bookmarks : WebRecordingBookmarkStore::shared()),
      m_sessionStore(sessionStore),
      m_restoreSessionOnLaunch(restoreSessionOnLaunch),
      m_engine(std::make_unique<WebRecordingTabEngine>(m_settings)),
      m_lastKnownBrowserThemeID(m_settings.webCaptureBrowserThemeID()),
      m_observers(m_center) {
  QPointer<WebRecordingViewModel> self(this);
  m_engine->onTabsChanged = [self] {
    if (self) self->syncTabsFromEngine();
  };
  m_engine->onNavigationFailed = [self](const QUuid& tab, const QString& message) {
    if (self) self->handleNavigationFailure(tab, message);
  };

  bool restored = false;
  if (m_restoreSessionOnLaunch && isSessionRestoreEnabled()) {
    std::optional<WebRecordingSessionSnapshot> snapshot = m_sessionStore.snapshot();
    if (!snapshot) snapshot = m_sessionStore.loadSnapshot(m_sessionStore.userDefaultsKey());
    if (snapshot && !snapshot->tabURLs.isEmpty()) {
      restoreSession(snapshot->tabURLs, snapshot->activeTabIndex);
      restored = true;
    }
  }
  if (!restored) setActiveTabID(m_engine->createTab());
  syncTabsFromEngine();
  observeSettingsChanges();
  observeRecordingStateChanges();
}

WebRecordingViewModel::~WebRecordingViewModel() {
  m_observers.clear();
  m_engine->onTabsChanged = nullptr;
  m_engine->onNavigationFailed = nullptr;
}

// The owner.

void WebRecordingViewModel::setWindowController(WebRecordingBrowserHost* controller) {
  m_windowController = controller;
  m_windowControllerObject = controller ? controller->hostObject() : nullptr;
}

void WebRecordingViewModel::setBrowserHost(WebRecordingBrowserHost* host) {
  m_browserHost = host;
  m_browserHostObject = host ? host->hostObject() : nullptr;
}

WebRecordingBrowserHost* WebRecordingViewModel::host() const {
  if (m_browserHost && m_browserHostObject) return m_browserHost;
  if (m_windowController && m_windowControllerObject) return m_windowController;
  return nullptr;
}

// Published fields.

void WebRecordingViewModel::didChangeTabRecordingStates() {
  emit tabRecordingStatesChanged();
  emit changed();
}

void WebRecordingViewModel::didChangeActiveTabID() {
  emit activeTabIDChanged();
  emit changed();
}

void WebRecordingViewModel::didChangeAudioTabID() {
  emit audioTabIDChanged();
  emit changed();
}

void WebRecordingViewModel::setTabs(const QList<WebRecordingTab>& tabs) {
  if (tabs == m_tabs) return;
  m_tabs = tabs;
  emit tabsChanged();
  emit changed();
}

void WebRecordingViewModel::setLockedRecordingTabID(const std::optional<QUuid>& tab) {
  if (tab == m_lockedRecordingTabID) return;
  m_lockedRecordingTabID = tab;
  emit lockedRecordingTabIDChanged();
  emit changed();
}

void WebRecordingViewModel::setPendingRecordTabID(const std::optional<QUuid>& tab) {
  if (tab == m_pendingRecordTabID) return;
  m_pendingRecordTabID = tab;
  emit pendingRecordTabIDChanged();
  emit changed();
}

void WebRecordingViewModel::setUrlFieldText(const QString& text) {
  if (text == m_urlFieldText) return;
  m_urlFieldText = text;
  emit urlFieldTextChanged();
  emit changed();
}

void WebRecordingViewModel::setStatusMessage(const std::optional<QString>& message) {
  if (message == m_statusMessage) return;
  m_statusMessage = message;
  emit statusMessageChanged();
  emit changed();
}

void WebRecordingViewModel::setWindowPinned(bool pinned) {
  if (pinned == m_isWindowPinned) return;
  m_isWindowPinned = pinned;
  emit isWindowPinnedChanged();
  emit changed();
}

void WebRecordingViewModel::clearStatusAfterSuccess() {
  if (!isWebRecordingRunning()) setStatusMessage(std::nullopt);
}

bool WebRecordingViewModel::isWebRecordingRunning() const {
  return m_recordingManager.isRecording() && m_settings.recordingTarget() == QLatin1String("webRecording");
}

// Navigation and tabs.

std::optional<QUrl> WebRecordingViewModel::shownAddress(const QUuid& tab) const {
  const std::optional<WebRecordingNavigationState> state = m_engine->navigationState(tab);
  if (state && !state->url.isEmpty()) return state->url;
  const std::optional<WebRecordingTab> record = m_engine->tab(tab);
  return record ? record->url : std::nullopt;
}

std::optional<WebRecordingTab> WebRecordingViewModel::activeTab() const {
  if (!activeTabID()) return std::nullopt;
  return m_engine->tab(*activeTabID());
}

std::optional<WebRecordingNavigationState> WebRecordingViewModel::activeNavigationState() const {
  if (!activeTabID()) return std::nullopt;
  return m_engine->navigationState(*activeTabID());
}

bool WebRecordingViewModel::canReloadActiveTab() const {
  if (!activeTabID() || hasActiveRecording()) return false;
  const std::optional<WebRecordingNavigationState> state = activeNavigationState();
  return state && !state->isLoading;
}

void WebRecordingViewModel::submitAddress() {
  if (!activeTabID()) return;
  const WebCaptureResult<QUrl> address = normalizedBrowserURL(m_urlFieldText);
  if (!address.ok()) return setStatusMessage(address.error().description());
  if (const auto failure = m_engine->load(address.value(), *activeTabID())) return setStatusMessage(failure->description());
  clearStatusAfterSuccess();
}

void WebRecordingViewModel::goBack() {
  if (activeTabID()) (void)m_engine->goBack(*activeTabID());
}

void WebRecordingViewModel::goForward() {
  if (activeTabID()) (void)m_engine->goForward(*activeTabID());
}

void WebRecordingViewModel::reloadActiveTab() {
  if (!canReloadActiveTab()) return;
  (void)m_engine->reload(*activeTabID());
}

void WebRecordingViewModel::goHome() {
  if (!activeTabID()) return;
  if (const auto failure = m_engine->goHome(*activeTabID())) return setStatusMessage(failure->description());
  setUrlFieldText(QString());
  clearStatusAfterSuccess();
  syncTabsFromEngine();
}

void WebRecordingViewModel::openNewTab() {
  const QUuid tab = m_engine->createTab();
  setActiveTabID(tab);
  setUrlFieldText(QString());
  clearStatusAfterSuccess();
}

void WebRecordingViewModel::closeTab(const QUuid& tab) {
  if (recordingState(tab) != TabRecordingState::idle) return;
  if (isWebRecordingRunning() && m_lockedRecordingTabID == tab) return;
  m_engine->closeTab(tab);
  clearAudioTabIfClosed(tab);
  if (m_engine->tabs().isEmpty()) {
    setActiveTabID(m_engine->createTab());
    setUrlFieldText(QString());
  }
  syncTabsFromEngine();
}

void WebRecordingViewModel::syncTabsFromEngine() {
  const QList<WebRecordingTab> tabs = m_engine->tabs();
  setTabs(tabs);
  const auto holds = [&tabs](const QUuid& id) {
    return std::any_of(tabs.cbegin(), tabs.cend(), [&id](const WebRecordingTab& tab) { return tab.id == id; });
  };
  if (activeTabID() && !holds(*activeTabID()))
    setActiveTabID(tabs.isEmpty() ? std::nullopt : std::optional<QUuid>(tabs.first().id));
  if (!activeTabID()) setActiveTabID(tabs.isEmpty() ? std::nullopt : std::optional<QUuid>(tabs.first().id));
  syncURLFieldText();
  emit changed();
}

void WebRecordingViewModel::openURL(const QUrl& url) {
  const QString wanted = url.toString(QUrl::FullyEncoded);
  for (const WebRecordingTab& tab : std::as_const(m_tabs)) {
    const std::optional<QUrl> shown = shownAddress(tab.id);
    if (shown && shown->toString(QUrl::FullyEncoded) == wanted) {
      // Already open: shown, not reloaded.
      setActiveTabID(tab.id);
      syncURLFieldText();
      return;
    }
  }
  if (activeTabID() && isBlankTab(*activeTabID())) {
    if (const auto failure = m_engine->load(url, *activeTabID())) return setStatusMessage(failure->description());
    clearStatusAfterSuccess();
    syncTabsFromEngine();
    return;
  }
  const QUuid tab = m_engine->createTab();
  setActiveTabID(tab);
  if (const auto failure = m_engine->load(url, tab)) {
    setStatusMessage(failure->description());
  } else {
    clearStatusAfterSuccess();
  }
  syncTabsFromEngine();
}

bool WebRecordingViewModel::canBookmarkCurrentPage() const {
  const std::optional<WebRecordingNavigationState> state = activeNavigationState();
  return state && !state->url.isEmpty() && !isBlankPageURL(state->url);
}

void WebRecordingViewModel::bookmarkCurrentPage() {
  if (!canBookmarkCurrentPage()) return;
  const WebRecordingNavigationState state = *activeNavigationState();
  QString name = state.title;
  if (name.isEmpty() || name == kBlankTabTitle) name = state.url.host();
  if (name.isEmpty()) name = state.url.toString(QUrl::FullyEncoded);
  WebCaptureBookmark bookmark;
  bookmark.id = QUuid::createUuid();
  bookmark.title = name;
  bookmark.url = state.url.toString(QUrl::FullyEncoded);
  bookmark.createdAt = QDateTime::currentDateTimeUtc();
  m_bookmarks.add(bookmark);
  setStatusMessage(QStringLiteral("Bookmarked “") + name + QStringLiteral("”"));
}

void WebRecordingViewModel::openBookmark(const WebCaptureBookmark& bookmark) {
  const QUrl url(bookmark.url, QUrl::StrictMode);
  if (bookmark.url.isEmpty() || !url.isValid()) return setStatusMessage(WebCaptureError::invalidURL(bookmark.url).description());
  openURL(url);
}

void WebRecordingViewModel::handleNavigationFailure(const QUuid& tab, const QString& message) {
  if (!activeTabID() || *activeTabID() != tab) return;
  const WebCaptureError error =
      WebCaptureError::navigationFailed(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
  setStatusMessage(error.description());
}

std::optional<QString> WebRecordingViewModel::statusText() const {
  if (hasActiveRecording()) {
    const int count = activeRecordingCount();
    const TabRecordingState active = activeTabID() ? recordingState(*activeTabID()) : TabRecordingState::idle;
    if (active == TabRecordingState::starting) return QStringLiteral("Starting recording…");
    if (active == TabRecordingState::stopping) return QStringLiteral("Stopping recording…");
    if (active == TabRecordingState::paused)
      return count < 2 ? QStringLiteral("Recording paused") : QStringLiteral("Recording paused (%1 tabs)").arg(count);
    if (count >= 2) return QStringLiteral("Recording %1 tabs").arg(count);
    if (activeTabID()) {
      for (const WebRecordingTab& tab : m_tabs) {
        // The active tab's title, whichever tab records.
        if (tab.id == *activeTabID() && !tab.title.isEmpty() && tab.title != kBlankTabTitle)
          return QStringLiteral("Recording (") + tab.title + QStringLiteral(")");
      }
    }
    return QStringLiteral("Recording…");
  }
  if (isWebRecordingRunning())
    return m_recordingManager.isWebRecordingPaused() ? QStringLiteral("Recording paused") : QStringLiteral("Recording…");
  return m_statusMessage;
}

QString WebRecordingViewModel::currentPageLabel() const {
  const QString none = QStringLiteral("No URL loaded");
  if (!activeTabID()) return none;
  const std::optional<QUrl> address = shownAddress(*activeTabID());
  if (address && !address->isEmpty() && !isBlankPageURL(*address)) return address->toString(QUrl::FullyEncoded);
  const std::optional<WebRecordingTab> record = m_engine->tab(*activeTabID());
  return record ? record->title : none;
}

void WebRecordingViewModel::restoreSession(const QStringList& tabURLs, qint64 activeTabIndex) {
  QList<QUuid> opened;
  for (const QString& text : tabURLs) {
    const QUuid tab = m_engine->createTab();
    opened << tab;
    const QUrl url(text);
    if (!isBrowsableURL(url)) continue;
    (void)m_engine->load(url, tab);
  }
  if (opened.isEmpty()) {
    setActiveTabID(m_engine->createTab());
    return;
  }
  const qint64 index = std::min<qint64>(std::max<qint64>(activeTabIndex, 0), opened.size() - 1);
  setActiveTabID(opened.at(int(index)));
}

void WebRecordingViewModel::closeAllTabs() {
  // A standalone window is the browser host rather than the window controller: either way the
  // window's recordings stop while their pages still exist.
  if (WebRecordingBrowserHost* window = host()) m_recordingManager.stopAllWebRecordingTabs(*window, this);
  for (const WebRecordingTab& tab : m_engine->tabs()) m_engine->closeTab(tab.id);
  setTabs({});
  setActiveTabID(std::nullopt);
  setLockedRecordingTabID(std::nullopt);
  resetRecordingState();
  setUrlFieldText(QString());
  setStatusMessage(std::nullopt);
}

// Session and settings.

bool WebRecordingViewModel::isSessionRestoreEnabled() const {
  return m_settings.webRecordingRestoreLastSession() && m_settings.webRecordingNetworkEnabled();
}

void WebRecordingViewModel::saveSessionIfEnabled() {
  if (!isSessionRestoreEnabled()) return;
  WebRecordingSessionSnapshot snapshot;
  bool activeFound = false;
  for (const WebRecordingTab& tab : m_engine->tabs()) {
    const std::optional<QUrl> address = shownAddress(tab.id);
    const QString text = address ? address->toString(QUrl::FullyEncoded) : QString();
    if (text.isEmpty()) continue;
    if (activeTabID() == tab.id) {
      snapshot.activeTabIndex = snapshot.tabURLs.size();
      activeFound = true;
    }
    snapshot.tabURLs << text;
  }
  if (snapshot.tabURLs.isEmpty()) return m_sessionStore.clear();
  if (!activeFound) snapshot.activeTabIndex = 0;
  m_sessionStore.save(snapshot);
}

void WebRecordingViewModel::syncURLFieldText() {
  if (!activeTabID()) return;
  const std::optional<WebRecordingTab> record = m_engine->tab(*activeTabID());
  if (!record || isBlankAddress(record->url)) return setUrlFieldText(QString());
  const std::optional<WebRecordingNavigationState> state = m_engine->navigationState(*activeTabID());
  if (!state) return;
  setUrlFieldText(state->url.isEmpty() || isBlankPageURL(state->url) ? QString() : state->url.toString(QUrl::FullyEncoded));
}

bool WebRecordingViewModel::isBlankTab(const QUuid& tab) const {
  if (!m_engine->tab(tab)) return true;
  return isBlankAddress(shownAddress(tab));
}

void WebRecordingViewModel::applySettingsChange() {
  m_lastKnownBrowserThemeID = m_settings.webCaptureBrowserThemeID();
  // Only the tabbed window closes here; a window hosted another way closes through its own list.
  if (!m_settings.webRecordingNetworkEnabled() && m_windowController && m_windowControllerObject)
    m_windowController->closeWindow();
}

void WebRecordingViewModel::republishChange() { emit changed(); }

void WebRecordingViewModel::observeSettingsChanges() {
  QPointer<WebRecordingViewModel> self(this);
  Scheduler* scheduler = &m_scheduler;
  m_observers.add(QStringLiteral("AppSettingsChanged"), [self, scheduler](const Notification&) {
    scheduler->async([self] {
      if (self) self->applySettingsChange();
    });
  });
}

void WebRecordingViewModel::observeRecordingStateChanges() {
  QPointer<WebRecordingViewModel> self(this);
  Scheduler* scheduler = &m_scheduler;
  const auto republish = [self, scheduler](const Notification&) {
    scheduler->async([self] {
      if (self) self->republishChange();
    });
  };
  m_observers.add(QStringLiteral("RecordingStateChanged"), republish);
  m_observers.add(QStringLiteral("WebRecordingStateChanged"), republish);
}

// Tab recording control.

bool WebRecordingViewModel::canStartRecording(const QUuid& tab) const {
  if (recordingState(tab) != TabRecordingState::idle) return false;
  if (activeRecordingCount() > kWebRecordingMaxTabsPerWindow - 1) return false;
  return !isBlankAddress(shownAddress(tab));
}

bool WebRecordingViewModel::audioTabChoiceRequired() const {
  return requiresAudioTabSelection(int(m_tabs.size()), m_settings.recordMicrophone(), audioTabID());
}

bool WebRecordingViewModel::needsAudioTabSelection() const { return m_pendingRecordTabID && audioTabChoiceRequired(); }

bool WebRecordingViewModel::isMicrophoneTab(const QUuid& tab) const {
  return m_settings.recordMicrophone() && audioTabID() == tab;
}

bool WebRecordingViewModel::includesMicrophone(const QUuid& tab) const {
  if (!m_settings.recordMicrophone()) return false;
  if (audioTabID()) return *audioTabID() == tab;
  return m_tabs.size() == 1;
}

QList<QUuid> WebRecordingViewModel::liveViewportTabIDs() const {
  QList<QUuid> live;
  for (const WebRecordingTab& tab : m_tabs)
    if (activeTabID() == tab.id || recordingState(tab.id) != TabRecordingState::idle) live << tab.id;
  return live;
}

void WebRecordingViewModel::requestRecording(const QUuid& tab) {
  if (activeRecordingCount() > kWebRecordingMaxTabsPerWindow - 1) return presentWebRecordingTabLimitAlert();
  if (!canStartRecording(tab)) return;
  pruneAudioTab();
  if (!audioTabChoiceRequired()) {
    adoptSoleTabAsAudioTab(tab);
    return startTabRecording(tab);
  }
  setPendingRecordTabID(tab);
}

void WebRecordingViewModel::pruneAudioTab() {
  if (!audioTabID()) return;
  if (!hasActiveRecording()) return setAudioTabID(std::nullopt);
  const QUuid audio = *audioTabID();
  if (std::none_of(m_tabs.cbegin(), m_tabs.cend(), [&audio](const WebRecordingTab& t) { return t.id == audio; }))
    setAudioTabID(std::nullopt);
}

void WebRecordingViewModel::adoptSoleTabAsAudioTab(const QUuid& tab) {
  if (!audioTabID() && m_tabs.size() == 1 && m_settings.recordMicrophone()) setAudioTabID(tab);
}

void WebRecordingViewModel::confirmAudioTab(const QUuid& tab) {
  if (!m_pendingRecordTabID) return;
  setAudioTabID(tab);
  const QUuid pending = *m_pendingRecordTabID;
  setPendingRecordTabID(std::nullopt);
  startTabRecording(pending);
}

void WebRecordingViewModel::startTabRecording(const QUuid& tab) {
  const bool includeAudio = includesMicrophone(tab);
  if (!m_engine->hasWebView(tab)) return setStatusMessage(QStringLiteral("The recording tab is no longer available."));
  setLockedRecordingTabID(tab);
  setStatusMessage(std::nullopt);
  setTabRecordingState(tab, TabRecordingState::starting);
  QPointer<WebRecordingViewModel> self(this);
  Scheduler* scheduler = &m_scheduler;
  m_recordingManager.beginWebRecordingForTab(tab, includeAudio, host(),
                                             [self, scheduler, tab](const std::optional<QString>& message) {
                                               const QString text = message.value_or(QString());
                                               scheduler->async([self, tab, text] {
                                                 if (self) self->recordingStartFailed(tab, text);
                                               });
                                             });
  // A movie that can no longer be written (a full disk) stops its tab and says why.
  if (WebRecordingBrowserHost* window = host()) {
    if (auto coordinator = m_recordingManager.webRecordingCoordinator(*window)) {
      coordinator->onTabWriterFailed = [self](const QUuid& failed, const QString& reason) {
        if (self) self->recordingWriteFailed(failed, reason);
      };
    }
  }
}

void WebRecordingViewModel::recordingWriteFailed(const QUuid& tab, const QString& reason) {
  setStatusMessage(reason);
  if (!isRecordingOrPaused(tab)) return;
  QPointer<WebRecordingViewModel> self(this);
  m_recordingManager.stopWebRecordingForTab(tab, host(), [self, tab, reason](const std::optional<QString>&) {
    // The reason stays what the window says: the stop's own "not saved" adds nothing.
    if (self) self->recordingEnded(tab, reason);
  });
}

void WebRecordingViewModel::recordingStartFailed(const QUuid& tab, const QString& message) {
  setLockedRecordingTabID(std::nullopt);
  removeTabRecordingState(tab);
  setStatusMessage(message);
}

void WebRecordingViewModel::pauseRecording(const QUuid& tab) {
  if (recordingState(tab) != TabRecordingState::recording) return;
  m_recordingManager.pauseWebRecordingForTab(tab, host());
  setTabRecordingState(tab, TabRecordingState::paused);
}

void WebRecordingViewModel::resumeRecording(const QUuid& tab) {
  if (recordingState(tab) != TabRecordingState::paused) return;
  m_recordingManager.resumeWebRecordingForTab(tab, host());
  setTabRecordingState(tab, TabRecordingState::recording);
}

void WebRecordingViewModel::stopRecording(const QUuid& tab) {
  if (!isRecordingOrPaused(tab)) return;
  QPointer<WebRecordingViewModel> self(this);
  m_recordingManager.stopWebRecordingForTab(tab, host(), [self, tab](const std::optional<QString>& message) {
    // A window closed meanwhile has nothing left to tell.
    if (self) self->recordingEnded(tab, message);
  });
}

void WebRecordingViewModel::recordingEnded(const QUuid& tab, const std::optional<QString>& message) {
  removeTabRecordingState(tab);
  if (m_lockedRecordingTabID == tab) setLockedRecordingTabID(std::nullopt);
  if (message) setStatusMessage(*message);
  if (!hasActiveRecording()) setAudioTabID(std::nullopt);
}

void WebRecordingViewModel::clearAudioTabIfClosed(const QUuid& tab) {
  if (audioTabID() != tab) return;
  setAudioTabID(std::nullopt);
  WebRecordingBrowserHost* window = host();
  if (!hasActiveRecording() || !window) return;
  if (auto coordinator = m_recordingManager.webRecordingCoordinator(*window)) coordinator->setAudioTabID(std::nullopt);
  qlog(QStringLiteral("🎤 WebRecording: Cleared audio tab routing (audio tab closed)"));
}

void WebRecordingViewModel::resetRecordingState() {
  if (WebRecordingBrowserHost* window = host()) m_recordingManager.stopAllWebRecordingTabs(*window, this);
  setAudioTabID(std::nullopt);
  setPendingRecordTabID(std::nullopt);
  setTabRecordingStates({});
  setLockedRecordingTabID(std::nullopt);
}
