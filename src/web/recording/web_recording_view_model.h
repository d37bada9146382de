#pragma once

#include "platform/foundation/notification_center.h"
#include "web/capture/web_capture_bookmark.h"
#include "recording/manager/web_recording_browser_host.h"
#include "web/recording/web_recording_tab_engine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>

class AppSettings;
class RecordingManager;
class Scheduler;
class WebRecordingBookmarkStore;
class WebRecordingSessionStore;

// The observable model of one recording-browser window, tabbed or standalone: it owns the
// window's tab engine and publishes the tab list, the active tab, each tab's recording state,
// the audio tab, the address field, a one-line status message and the pinned state. It runs the
// navigation bar, tab strip and bookmark commands, the tab recordings' start, pause and resume
// (through the recording manager), restores and saves the window's tab session and follows the
// settings. Every published field has its signal, and changed() follows every change (also
// when the recording manager's state changed). Failures become statusMessage texts; nothing
// throws. Interface thread only.
class WebRecordingViewModel final : public QObject, public WebRecordingViewModelState {
  Q_OBJECT
 public:
  // Collaborators; none: the shared ones.
  struct Services {
    AppSettings* settings = nullptr;
    RecordingManager* recordingManager = nullptr;
    NotificationCenter* center = nullptr;
    Scheduler* scheduler = nullptr;
    WebRecordingBookmarkStore* bookmarks = nullptr;
  };

  WebRecordingViewModel(WebRecordingSessionStore& sessionStore, bool restoreSessionOnLaunch, QObject* parent = nullptr);
  WebRecordingViewModel(WebRecordingSessionStore& sessionStore, bool restoreSessionOnLaunch, Services services,
                        QObject* parent = nullptr);
  ~WebRecordingViewModel() override;

  // The window that owns the model: the tabbed window's controller, or another kind of window
  // (the standalone recording window). Both are held weakly (through their host objects); the
  // host is the browser host when set, else the window controller.
  void setWindowController(WebRecordingBrowserHost* controller);
  void setBrowserHost(WebRecordingBrowserHost* host);
  WebRecordingBrowserHost* host() const;

  WebRecordingTabEngine& engine() { return *m_engine; }
  const WebRecordingTabEngine& engine() const { return *m_engine; }
  WebRecordingSessionStore& sessionStore() const { return m_sessionStore; }
  bool restoreSessionOnLaunch() const { return m_restoreSessionOnLaunch; }

  // Published fields (tabRecordingStates, activeTabID and audioTabID come from the base).
  const QList<WebRecordingTab>& tabs() const { return m_tabs; }
  std::optional<QUuid> lockedRecordingTabID() const { return m_lockedRecordingTabID; }
  std::optional<QUuid> pendingRecordTabID() const { return m_pendingRecordTabID; }
  void setPendingRecordTabID(const std::optional<QUuid>& tab);
  QString urlFieldText() const { return m_urlFieldText; }
  void setUrlFieldText(const QString& text);
  std::optional<QString> statusMessage() const { return m_statusMessage; }
  void setStatusMessage(const std::optional<QString>& message);
  bool isWindowPinned() const { return m_isWindowPinned; }
  void setWindowPinned(bool pinned);
  QString lastKnownBrowserThemeID() const { return m_lastKnownBrowserThemeID; }

  // Navigation, tabs and bookmarks.
  std::optional<WebRecordingTab> activeTab() const;
  std::optional<WebRecordingNavigationState> activeNavigationState() const;
  bool canReloadActiveTab() const;
  void submitAddress();
  void goBack();
  void goForward();
  void reloadActiveTab();
  void goHome();
  void openNewTab();
  void closeTab(const QUuid& tab);
  void openURL(const QUrl& url);
  bool canBookmarkCurrentPage() const;
  void bookmarkCurrentPage();
  void openBookmark(const WebCaptureBookmark& bookmark);
  // The status bar's text; none when there is nothing to show.
  std::optional<QString> statusText() const;
  // What the window shows, for the window pickers: the active page's address, else its title
  // (a blank page: "New Tab"); "No URL loaded" without an active tab.
  QString currentPageLabel() const;
  void syncTabsFromEngine();
  void restoreSession(const QStringList& tabURLs, qint64 activeTabIndex);
  void handleNavigationFailure(const QUuid& tab, const QString& message);
  // The window closes: its recordings stop (through the host, before any tab goes), then every
  // tab goes; the model stays valid but empty.
  void closeAllTabs();
  // The recording manager records and the recording target is "webRecording".
  bool isWebRecordingRunning() const;

  // Session and settings.
  bool isSessionRestoreEnabled() const;
  void saveSessionIfEnabled();
  void syncURLFieldText();
  bool isBlankTab(const QUuid& tab) const;
  void applySettingsChange();
  void republishChange();

  // Tab recording control.
  bool canStartRecording(const QUuid& tab) const;
  bool audioTabChoiceRequired() const;
  bool needsAudioTabSelection() const;
  bool isMicrophoneTab(const QUuid& tab) const;
  bool includesMicrophone(const QUuid& tab) const;
  QList<QUuid> liveViewportTabIDs() const;
  void requestRecording(const QUuid& tab);
  void confirmAudioTab(const QUuid& tab);
  void pauseRecording(const QUuid& tab);
  void resumeRecording(const QUuid& tab);
  // The stop button: a recording or paused tab stops through the recording manager.
  void stopRecording(const QUuid& tab);
  // The stop of one tab finished (the completion handed to the recording manager's stop).
  void recordingEnded(const QUuid& tab, const std::optional<QString>& message);
  void clearAudioTabIfClosed(const QUuid& tab);
  void resetRecordingState();

 signals:
  void tabsChanged();
  void activeTabIDChanged();
  void lockedRecordingTabIDChanged();
  void audioTabIDChanged();
  void pendingRecordTabIDChanged();
  void tabRecordingStatesChanged();
  void urlFieldTextChanged();
  void statusMessageChanged();
  void isWindowPinnedChanged();
  void changed();

 protected:
  void didChangeTabRecordingStates() override;
  void didChangeActiveTabID() override;
  void didChangeAudioTabID() override;

 private:
  std::optional<QUrl> shownAddress(const QUuid& tab) const;
  void clearStatusAfterSuccess();
  void setLockedRecordingTabID(const std::optional<QUuid>& tab);
  void pruneAudioTab();
  void adoptSoleTabAsAudioTab(const QUuid& tab);
  void startTabRecording(const QUuid& tab);
  void recordingWriteFailed(const QUuid& tab, const QString& reason);
  void recordingStartFailed(const QUuid& tab, const QString& message);
  void observeSettingsChanges();
  void observeRecordingStateChanges();
  void setTabs(const QList<WebRecordingTab>& tabs);

  AppSettings& m_settings;
  RecordingManager& m_recordingManager;
  NotificationCenter& m_center;
  Scheduler& m_scheduler;
  WebRecordingBookmarkStore& m_bookmarks;
  WebRecordingSessionStore& m_sessionStore;
  bool m_restoreSessionOnLaunch = false;
  std::unique_ptr<WebRecordingTabEngine> m_engine;
  QPointer<QObject> m_windowControllerObject;
  WebRecordingBrowserHost* m_windowController = nullptr;
  QPointer<QObject> m_browserHostObject;
  WebRecordingBrowserHost* m_browserHost = nullptr;

  QList<WebRecordingTab> m_tabs;
  std::optional<QUuid> m_lockedRecordingTabID;
  std::optional<QUuid> m_pendingRecordTabID;
  QString m_urlFieldText;
  std::optional<QString> m_statusMessage;
  bool m_isWindowPinned = false;
  QString m_lastKnownBrowserThemeID;
  NotificationObserverSet m_observers;
};
