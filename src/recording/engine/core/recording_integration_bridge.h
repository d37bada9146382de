#pragma once

#include "platform/foundation/service_slot.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/core/recording_completions.h"
#include "recording/engine/core/recording_frame_counts.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class MobilityCoreCaptureEngine;

// The recording integration as the recording manager, the orchestration and the pickers reach
// it: the integration sits above them, implements this and installs itself when it is created
// (at start-up). With nothing installed, no recording can start.
class RecordingIntegrationBridge : public ServiceSlot<RecordingIntegrationBridge> {
 public:
  virtual ~RecordingIntegrationBridge() = default;

  // Prepares a new run; the completion is answered when the engine records or fails first.
  virtual void setRecordingParameters(const QString& quality, bool showCursor, RecordingStartCompletion completion) = 0;
  virtual void setOptions(const MobilityCoreOptions& options) = 0;
  // Fixes which display's file carries the audio of an all-displays recording; `done` once decided.
  virtual void prepareAllDisplaysAudio(const MobilityCoreCaptureMode& mode, std::function<void()> done) = 0;
  // The capture facade the integration owns.
  virtual MobilityCoreCaptureEngine& engine() = 0;
  // Drops the one-shot file-name segment once the start has returned.
  virtual void clearFileNameSegmentOverride() = 0;
  // Stops; answered with the saved files or why none were saved.
  virtual void stop(RecordingStopCompletion completion) = 0;
  // A file of the last recording is still being written.
  virtual bool hasFinalizingWork() const = 0;
  // Of the files the last stop answered with, those that hold the recording only up to a failure
  // (kept as playable movies, but not whole). Valid until the next start.
  virtual QList<QUrl> filesCutShortAtLastStop() const { return {}; }
  // The frames the last stop's files got against those asked for (none when no file counted).
  virtual std::optional<RecordingFrameCounts> frameCountsAtLastStop() const { return std::nullopt; }
  // Why one of those files ends early, in a user's words ("the disk is full").
  virtual QString cutShortReason(const QUrl& file) const {
    (void)file;
    return {};
  }

  // The pickers' choices for the next start (kept in the orchestrator's pending targets).
  virtual void setPendingWindowID(quint32 windowID) = 0;
  virtual void setPendingRegion(const QRectF& rect, quint32 displayID) = 0;
  virtual void setPendingMultiWindowIDs(const std::vector<quint32>& windowIDs, int micSlot) = 0;
  virtual void setPendingMultiRegionTargets(const std::vector<RegionTarget>& regions, int micSlot) = 0;
  virtual void setPendingDisplay(quint32 displayID, const std::optional<QString>& fileNameSegment) = 0;
  virtual void clearPendingTargets() = 0;
};

// The screen recording door of the recording manager: the engine adapter (in the integration)
// implements it and installs itself at start-up.
class ScreenRecordingEngineService : public ServiceSlot<ScreenRecordingEngineService> {
 public:
  virtual ~ScreenRecordingEngineService() = default;

  virtual void startRecording(const QString& quality, bool showCursor, RecordingStartCompletion completion) = 0;
  virtual void stopRecording(RecordingStopCompletion completion) = 0;
};
