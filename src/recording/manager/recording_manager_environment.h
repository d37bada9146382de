#pragma once

#include "recording/engine/core/mobility_core_options.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

class AppSettings;
class NotificationCenter;
class RecordingIntegrationBridge;
class Scheduler;
class ScreenCapturePermission;
class ScreenRecordingEngineService;

// What the recording manager reaches above its own area: the capture-run journal, the user's
// notices, the capture history, the pickers and overlays, the audio-only window and the
// browsers. The manager sits below all of them, so the application fills these in at start-up
// (src/app/recording_manager_wiring.cpp) and tests install their own. An empty hook is skipped:
// a picker that is not there answers "cancelled", a query answers false.
struct RecordingManagerEnvironment {
  // Null: the shared settings, the main scheduler, the default centre, the workspace centre,
  // the installed screen engine, integration and permission.
  AppSettings* settings = nullptr;
  Scheduler* scheduler = nullptr;
  NotificationCenter* workspaceCenter = nullptr;
  ScreenRecordingEngineService* screenEngine = nullptr;
  RecordingIntegrationBridge* integration = nullptr;
  ScreenCapturePermission* permission = nullptr;

  // The capture run of the current recording. Kinds "recording" / "webRecording"; phases
  // "configuration", "paused", "resumed", "stopping", "verify", "completed", "failed".
  std::function<void(const QString& kind, const std::optional<QString>& note)> beginRun;
  std::function<void(const QString& kind, const QString& phase, const QString& message)> appendRunEvent;
  std::function<void(const QString& finalMessage)> endRun;

  // The user notice of a capture ("Recording Saved", "Recording Failed" ...).
  std::function<void(const QString& title, const QString& body)> showCaptureNotification;
  // One record of type recording in the capture history.
  std::function<void(const QUrl& file)> addRecordingToHistory;
  // Shows the saved files in the file manager when the reveal setting is on.
  std::function<void(const QList<QUrl>& files)> revealSavedFiles;
  // The AppCore (appCore true) or MobilityCore diagnostics buffer: an error line, only while its
  // session is active; and the end of its session (only while active when `onlyWhenActive`).
  std::function<void(bool appCore, const QString& tag, const QString& message, const QString& detail)>
      appendDiagnosticsError;
  std::function<void(bool appCore, const QString& detail, bool onlyWhenActive)> endDiagnosticsSession;

  // Pickers. Each completion is called at most once, with nothing for a cancel.
  struct MultiWindowPick {
    std::vector<quint32> windowIDs;
    int micSlot = 1;
  };
  struct DisplayPick {
    quint32 displayID = 0;
    std::optional<QString> fileNameSegment;
  };
  struct RegionPick {
    quint32 displayID = 0;
    QRectF rect;
  };
  struct MultiRegionPick {
    std::vector<RegionTarget> regions;
    int micSlot = 1;
  };
  std::function<void(bool appCore, std::function<void(std::optional<quint32>)>)> presentWindowRecordingPicker;
  std::function<void(std::function<void(std::optional<MultiWindowPick>)>)> presentMultiWindowRecordingPicker;
  std::function<void(std::function<void(std::optional<DisplayPick>)>)> presentDisplayRecordingPicker;
  std::function<void(std::function<void(std::optional<RegionPick>)>)> startRegionSelection;
  std::function<void(std::function<void(std::optional<MultiRegionPick>)>)> startMultiRegionSelection;
  std::function<bool()> isWindowPickerActive;
  std::function<void()> dismissWindowPicker;
  std::function<void()> cancelRegionSelection;

  // The recording control bar and the paused overlay.
  std::function<void()> showControlBar;
  std::function<void()> showControlBarForWindowRecording;
  std::function<void()> hideControlBar;  // also raises the bar's presentation generation
  std::function<bool()> isControlBarSuppressedForTarget;
  std::function<bool()> hasControlBarWindow;
  std::function<void(bool visible)> setPausedOverlayVisible;
  std::function<void()> forgetPausedOverlayPlacement;

  // The AppCore audio-only window and the web-recording browser.
  std::function<void()> showAudioOnlyWindow;
  std::function<void()> beginAudioOnlyRecordingFromWindow;
  std::function<void()> closeAudioOnlyWindow;
  std::function<void()> openWebRecording;
  // Stops the tab recording of the frontmost recording window; false when there is none.
  std::function<bool()> stopWebRecordingInFrontmostWindow;
  // The camera window, which records by itself, and its stop.
  std::function<void(const QString& source)> openCameraCoreWindow;
  std::function<void()> stopCameraCoreRecording;

  // The recognised games (by application identifier), for the exclusion scanning pauses.
  std::function<bool(const QString& bundleID)> isGame;
  std::function<QString(const QString& bundleID)> gameDisplayName;
  // The application identifier of a process that owns a window, when it has one.
  std::function<std::optional<QString>(qint32 pid)> bundleIdentifierOfProcess;
};
