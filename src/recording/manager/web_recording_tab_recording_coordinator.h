#pragma once

#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/mobility_core_state.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class WebRecordingEngine;

// Why a stopped tab's movie ends before its stop, and how much of it was kept.
struct WebRecordingCutShort {
  QString cause;            // for "Recording stopped: …": "the disk is full"
  double keptSeconds = 0;   // the length of what was kept
};

// An error of the web-tab recording, possibly wrapping the one that caused it.
struct WebRecordingError {
  QString domain;
  int code = 0;
  QString description;
  std::shared_ptr<WebRecordingError> underlying;
};

inline const QString kWebRecordingTabLimitErrorDomain = QStringLiteral("WebRecordingTabRecordingLimits");

// A window records at most this many tabs at once.
inline constexpr int kWebRecordingMaxTabsPerWindow = 10;

inline WebRecordingError webRecordingTabLimitError() {
  return {kWebRecordingTabLimitErrorDomain, 1,
          QStringLiteral("You can record up to %1 tabs at once in this window. Stop one recording to start another.")
              .arg(kWebRecordingMaxTabsPerWindow),
          nullptr};
}

// The tab-limit error, also when another error wraps it.
inline bool isWebRecordingTabLimitError(const WebRecordingError& error) {
  if (error.domain == kWebRecordingTabLimitErrorDomain && error.code == 1) return true;
  return error.underlying && error.underlying->domain == kWebRecordingTabLimitErrorDomain &&
         error.underlying->code == 1;
}

// Whether the user must choose the audio tab before a recording starts: two or more tabs, the
// microphone wanted and no audio tab chosen yet.
inline bool requiresAudioTabSelection(int tabCount, bool microphoneWanted, const std::optional<QUuid>& audioTabID) {
  return tabCount >= 2 && microphoneWanted && !audioTabID;
}

// The tab recordings of one recording browser window: one capture engine per recording tab. The
// recording manager makes one per window and drives it; every completion is called exactly once
// on the main thread.
class WebRecordingTabRecordingCoordinator {
 public:
  virtual ~WebRecordingTabRecordingCoordinator() = default;

  // The window's browser engine (not owned; the window outlives its coordinator's use of it).
  virtual void setSessionProvider(WebRecordingEngine* engine) = 0;
  // The tabs being recorded: a tab records exactly while it has a capture engine.
  virtual QList<QUuid> recordingTabs() const = 0;
  virtual std::optional<MobilityCoreState> engineState(const QUuid& tab) const = 0;
  // A stopped tab's file is still being finished.
  virtual bool hasFinalizingWork() const = 0;
  // Routes the window's microphone to this tab's recording (none: to no recording).
  virtual void setAudioTabID(const std::optional<QUuid>& tab) = 0;

  // Fails with the tab-limit error when the window already records the maximum, or the engine's.
  virtual void start(const QUuid& tab, bool includeAudio, const QString& title, const std::optional<QUuid>& audioTab,
                     const MobilityCoreOptions& options,
                     std::function<void(const std::optional<WebRecordingError>&)> completion) = 0;
  // The tab's output file, or none when nothing was written.
  virtual void stop(const QUuid& tab, std::function<void(const std::optional<QUrl>&)> completion) = 0;
  // The files of every tab that was recording, in the order they stopped.
  virtual void stopAll(std::function<void(const QList<QUrl>&)> completion) = 0;
  // A file a stop answered that ends where its movie could no longer be written; none for a
  // recording that ran to its stop.
  virtual std::optional<WebRecordingCutShort> cutShort(const QUrl& file) const {
    (void)file;
    return std::nullopt;
  }
  // Whether the tab was paused (resumed).
  virtual void pause(const QUuid& tab, std::function<void(bool)> completion) = 0;
  virtual void resume(const QUuid& tab, std::function<void(bool)> completion) = 0;

  // A tab's movie could no longer be written (a full disk): called once, on the main thread,
  // with the reason in the user's words. Its recording keeps no file; the window stops it.
  std::function<void(const QUuid& tab, const QString& reason)> onTabWriterFailed;
};
