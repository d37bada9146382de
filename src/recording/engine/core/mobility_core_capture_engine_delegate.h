#pragma once

#include "recording/engine/core/mobility_core_error.h"
#include "recording/engine/core/recording_frame_counts.h"
#include "recording/engine/mobility_core_state.h"

#include <QUrl>
#include <optional>

class MobilityCoreCaptureEngine;

// The reports of every recording engine, the four main ones in this order. The engines and the facade call it
// on the main thread and name the facade that started them (MobilityCoreCaptureEngine::shared());
// an implementation must still accept calls from any thread.
class MobilityCoreCaptureEngineDelegate {
 public:
  virtual ~MobilityCoreCaptureEngineDelegate() = default;

  virtual void captureEngineStateDidChange(MobilityCoreCaptureEngine* engine, MobilityCoreState state) = 0;
  virtual void captureEngineDidStartFile(MobilityCoreCaptureEngine* engine, const QUrl& url, quint32 displayID) = 0;
  virtual void captureEngineDidFinalizeFile(MobilityCoreCaptureEngine* engine, const QUrl& url, bool success,
                                            const std::optional<MobilityCoreError>& error) = 0;
  virtual void captureEngineDidFail(MobilityCoreCaptureEngine* engine, const MobilityCoreError& error) = 0;
  // The recording cannot go on and must be stopped (a file could not be written, the recorded
  // window closed): `reason` in a user's words ("the disk is full"). Once per recording, while
  // it runs; the engine does not stop by itself.
  virtual void captureEngineRecordingInterrupted(MobilityCoreCaptureEngine* engine, const QString& reason) {
    (void)engine;
    (void)reason;
  }
  // The microphone asked for is not there (no sound server, no source): the recording goes on
  // without sound. `reason` in a user's words. Once, as the recording starts.
  virtual void captureEngineRecordsWithoutMicrophone(MobilityCoreCaptureEngine* engine, const QString& reason) {
    (void)engine;
    (void)reason;
  }
  // The desktop's chooser shared another display than the one asked for, and that one is
  // recorded (`name`, as the displays are named to the user). Once, as the recording starts.
  virtual void captureEngineRecordsAnotherDisplay(MobilityCoreCaptureEngine* engine, const QString& name) {
    (void)engine;
    (void)name;
  }
  // The frames one file got against those its stream was asked for; once per file, before the
  // file is reported finalized.
  virtual void captureEngineDidCountFrames(MobilityCoreCaptureEngine* engine, const QUrl& url,
                                           const RecordingFrameCounts& counts) {
    (void)engine;
    (void)url;
    (void)counts;
  }
};
