#pragma once

#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/core/recording_frame_counts.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class QObject;
class CameraCoreWindowHandle;
class WebRecordingTabRecordingCoordinator;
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
  // The frames the run's files got against those asked for, kept with the run's journal record.
  std::function<void(const RecordingFrameCounts& counts)> noteRunFrames;

  // The user notice of a capture ("Recording Saved", "Recording Failed" ...).
  std::function<void(const QString& title, const QString& body)> showCaptureNotification;
  // One record of type recording in the capture history.
  std::function<void(const QUrl& file)> addRecordingToHistory;
  // The same for a recording kept only up to a failure, marked as incomplete (none: an ordinary
  // record through addRecordingToHistory).
  std::function<void(const QUrl& file)> addIncompleteRecordingToHistory;
  // Shows the saved files in the file manager when the reveal setting is on.
  std::function<void(const QList<QUrl>& files)> revealSavedFiles;
  // The AppCore (appCore true) or MobilityCore diagnostics buffer: an error line, only while its
  // session is active; and the end of its session (only while active when `onlyWhenActive`).
  std::function<void(bool appCore, const QString& tag, const QString& message, const QString& detail)>
      appendDiagnosticsError;
  std::function<void(bool appCore, const QString& detail, bool onlyWhenActive)> endDiagnosticsSession;
  // A new MobilityCore diagnostics session, and an info line in it (only while it is active).
  std::function<void(const QString& detail)> beginMobilityCoreDiagnosticsSession;
  std::function<void(const QString& tag, const QString& message, const QString& detail)> appendMobilityCoreDiagnosticsInfo;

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
  std::function<void()> cancelRegionSelection;  // a single-region selection or a multi-region session
  std::function<void()> cancelDisplayRecordingPicker;  // when one is open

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
  // A recording's files removed as nothing worth keeping: a window still showing one lets it go.
  std::function<void(const QList<QUrl>& files)> recordingFilesDiscarded;
  std::function<void()> openWebRecording;
  // Web-tab recording: one tab coordinator per recording browser window (none: web-tab
  // recording is not part of this build) and the options of a web-tab recording for a quality
  // word (none: the default options into the recording output folder).
  std::function<std::shared_ptr<WebRecordingTabRecordingCoordinator>()> makeWebRecordingTabCoordinator;
  std::function<MobilityCoreOptions(const QString& quality)> makeWebRecordingOptions;
  // Quit protection: the camera's picture-in-picture overlay and a region kill switch on screen.
  std::function<bool()> isCameraPiPOverlayVisible;
  std::function<bool()> isRegionKillSwitchVisible;
  // The text-to-speech window: made on first use (none: not part of this build), then shown in
  // front with the application active; the tool windows' media stop first and the window joins
  // the tracked tool windows.
  std::function<QObject*()> makeTextToSpeechWindowController;
  std::function<void()> stopAllToolMedia;
  std::function<void(QObject* window)> trackToolMediaWindow;
  std::function<void(QObject* controller)> presentTextToSpeechWindow;
  // The web-capture browsers (tabbed and standalone): one is shown or minimised.
  std::function<bool()> isWebCaptureBrowserWindowOpen;
  // The CameraCore capture window (none: the camera window is not part of this build), its
  // feedback sounds, the status item's recording badge and the CameraCore diagnostics buffer
  // (appends and ends only while its session is active).
  std::function<std::shared_ptr<CameraCoreWindowHandle>()> makeCameraCoreWindowController;
  // The Camera 2 preview window of Multi mode, over the camera window's camera (none: only the
  // camera window opens).
  std::function<std::shared_ptr<CameraCoreWindowHandle>(CameraCoreWindowHandle& primary)>
      makeCameraCoreSecondaryWindowController;
  std::function<void(bool start)> playCameraCoreSound;
  std::function<void()> updateCameraCoreRecordingBadge;
  std::function<void(const QString& detail)> beginCameraCoreDiagnosticsSession;
  std::function<void(bool error, const QString& tag, const QString& message, const QString& detail)>
      appendCameraCoreDiagnostics;
  std::function<void(const QString& detail)> endCameraCoreDiagnosticsSession;

  // The recognised games (by application identifier), for the exclusion scanning pauses.
  std::function<bool(const QString& bundleID)> isGame;
  std::function<QString(const QString& bundleID)> gameDisplayName;
  // The application identifier of a process that owns a window, when it has one.
  std::function<std::optional<QString>(qint32 pid)> bundleIdentifierOfProcess;
};
