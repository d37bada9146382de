#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

// What the recording manager needs of a recording browser window (tabbed or standalone). Header
// only: the manager owns these interfaces and the web recording windows, above it, implement them.

enum class TabRecordingState { idle, starting, recording, paused, stopping };

// The state's name ("idle" … "stopping"), and the state of a name (exactly one of the five).
inline QString tabRecordingStateName(TabRecordingState state) {
  switch (state) {
    case TabRecordingState::idle: return QStringLiteral("idle");
    case TabRecordingState::starting: return QStringLiteral("starting");
    case TabRecordingState::recording: return QStringLiteral("recording");
    case TabRecordingState::paused: return QStringLiteral("paused");
    case TabRecordingState::stopping: return QStringLiteral("stopping");
  }
  return QStringLiteral("idle");
}
inline std::optional<TabRecordingState> tabRecordingStateNamed(const QString& name) {
  for (TabRecordingState state : {TabRecordingState::idle, TabRecordingState::starting, TabRecordingState::recording,
                                  TabRecordingState::paused, TabRecordingState::stopping})
    if (tabRecordingStateName(state) == name) return state;
  return std::nullopt;
}
inline size_t qHash(TabRecordingState state, size_t seed = 0) { return qHash(tabRecordingStateName(state), seed); }

struct WebRecordingNavigationState {
  bool canGoBack = false;
  bool canGoForward = false;
  bool isLoading = false;
  QUrl url;
  QString title;  // "New Tab" for a blank page
};

// What the recording manager reads and writes of a window's view model: the per-tab recording
// states (a tab without an entry is idle), the active tab and the audio tab. Each write tells the
// subclass, so that the window's observable model announces it.
class WebRecordingViewModelState {
 public:
  virtual ~WebRecordingViewModelState() = default;

  const QHash<QUuid, TabRecordingState>& tabRecordingStates() const { return m_tabRecordingStates; }
  std::optional<QUuid> activeTabID() const { return m_activeTabID; }
  std::optional<QUuid> audioTabID() const { return m_audioTabID; }

  TabRecordingState recordingState(const QUuid& tab) const { return m_tabRecordingStates.value(tab, TabRecordingState::idle); }
  bool isRecordingOrPaused(const QUuid& tab) const {
    const TabRecordingState state = recordingState(tab);
    return state == TabRecordingState::recording || state == TabRecordingState::paused;
  }
  // Some tab is starting, recording, paused or stopping.
  bool hasActiveRecording() const {
    for (TabRecordingState state : m_tabRecordingStates)
      if (state != TabRecordingState::idle) return true;
    return false;
  }
  // Tabs recording or paused; starting and stopping ones do not count.
  int activeRecordingCount() const {
    int count = 0;
    for (TabRecordingState state : m_tabRecordingStates)
      if (state == TabRecordingState::recording || state == TabRecordingState::paused) ++count;
    return count;
  }

  void setTabRecordingState(const QUuid& tab, TabRecordingState state) {
    auto it = m_tabRecordingStates.constFind(tab);
    if (it != m_tabRecordingStates.constEnd() && *it == state) return;
    m_tabRecordingStates.insert(tab, state);
    didChangeTabRecordingStates();
  }
  void removeTabRecordingState(const QUuid& tab) {
    if (m_tabRecordingStates.remove(tab) > 0) didChangeTabRecordingStates();
  }
  void setTabRecordingStates(const QHash<QUuid, TabRecordingState>& states) {
    if (states == m_tabRecordingStates) return;
    m_tabRecordingStates = states;
    didChangeTabRecordingStates();
  }
  void setActiveTabID(const std::optional<QUuid>& tab) {
    if (tab == m_activeTabID) return;
    m_activeTabID = tab;
    didChangeActiveTabID();
  }
  void setAudioTabID(const std::optional<QUuid>& tab) {
    if (tab == m_audioTabID) return;
    m_audioTabID = tab;
    didChangeAudioTabID();
  }

 protected:
  virtual void didChangeTabRecordingStates() {}
  virtual void didChangeActiveTabID() {}
  virtual void didChangeAudioTabID() {}

 private:
  QHash<QUuid, TabRecordingState> m_tabRecordingStates;
  std::optional<QUuid> m_activeTabID;
  std::optional<QUuid> m_audioTabID;
};

// The window's browser engine: the tabs' pages.
class WebRecordingEngine {
 public:
  virtual ~WebRecordingEngine() = default;
  virtual bool hasWebView(const QUuid& tab) const = 0;
  virtual std::optional<WebRecordingNavigationState> navigationState(const QUuid& tab) const = 0;
};

// A recording browser window as the manager registers, finds and drives it.
class WebRecordingBrowserHost {
 public:
  virtual ~WebRecordingBrowserHost() = default;
  // The window controller: its identity in the registries and its lifetime.
  virtual QObject* hostObject() = 0;
  // The window's identity (a standalone window: the identity of its configuration).
  virtual QUuid windowID() const = 0;
  virtual WebRecordingViewModelState& viewModel() = 0;
  virtual WebRecordingEngine& engine() = 0;
  // The window exists and is shown or minimised.
  virtual bool isWindowOpen() const = 0;
  virtual bool isWindowKey() const = 0;
  // Closes the window as the user would (its close saves the session and stops its recordings).
  virtual void closeWindow() = 0;
  // Keeps the window above all others (and brings it forward) or lets it stack normally; a
  // window without a pin control ignores it.
  virtual void setWindowPinned(bool pinned) { (void)pinned; }
};
