#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

// What the recording manager needs of a recording browser window (tabbed or standalone). Header
// only: the manager sits above this area and reaches the windows through these interfaces.

enum class TabRecordingState { idle, starting, recording, paused, stopping };

struct WebRecordingNavigationState {
  bool canGoBack = false;
  bool canGoForward = false;
  bool isLoading = false;
  QUrl url;
  QString title;  // "New Tab" for a blank page
};

// The per-tab recording states of one window; the window's view owns it.
class WebRecordingViewModel {
 public:
  QHash<QUuid, TabRecordingState> tabRecordingStates;
  std::optional<QUuid> activeTabID;
  std::optional<QUuid> audioTabID;  // the tab that records the microphone

  TabRecordingState stateOf(const QUuid& tab) const { return tabRecordingStates.value(tab, TabRecordingState::idle); }
  bool hasActiveRecording() const {
    for (TabRecordingState state : tabRecordingStates)
      if (state != TabRecordingState::idle) return true;
    return false;
  }
  bool isTabRecordingOrPaused(const QUuid& tab) const {
    const TabRecordingState state = stateOf(tab);
    return state == TabRecordingState::recording || state == TabRecordingState::paused;
  }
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
  virtual WebRecordingViewModel& viewModel() = 0;
  virtual WebRecordingEngine& engine() = 0;
  // The window exists and is shown or minimised.
  virtual bool isWindowOpen() const = 0;
  virtual bool isWindowKey() const = 0;
};
