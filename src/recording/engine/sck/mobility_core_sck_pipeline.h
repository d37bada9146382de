#pragma once

#include "platform/capture/capture_stream.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/core/recording_frame_counts.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/sck/mobility_core_sck_engine.h"

#include <QUrl>
#include <memory>
#include <optional>

class MCAudioFeeder;
class MCWriterBundle;
class MobilityCoreExclusionMonitor;

// What one pipeline is built from.
struct SCKPipelineRequest {
  std::optional<ShareableDisplay> display;
  std::optional<ShareableWindow> window;
  std::optional<QRectF> region;  // display-local points
  SerialQueue* videoQ = nullptr;
  SerialQueue* audioQ = nullptr;
  MobilityCoreOptions options;
  MobilityCoreExclusionMonitor* exclusionMonitor = nullptr;
  MediaTime t0Host;
  std::optional<ShareableContent> content;
  std::optional<QString> windowSegment;
  std::optional<QString> regionSegment;
  bool microphone = false;
  MCPauseTimeline* pauseTimeline = nullptr;  // the recording's, which the file's own follows
  const std::atomic<int64_t>* stopHostNs = nullptr;  // the engine's stop instant (the latest file's)
  const SCKStartEnvironment* environment = nullptr;
  // The recording cannot go on (the writer failed, the stream ended by itself): the reason in a
  // user's words. Any thread.
  std::function<void(const QString& reason)> onInterrupted;
};

// One stream with the movie file it writes: its capture size, filter, file name, writer bundle,
// stream configuration, sink and the audio feeder of a file that carries the microphone.
class MobilityCoreSCKEngine::Pipeline {
 public:
  static EngineResult<std::shared_ptr<Pipeline>> make(const SCKPipelineRequest& request);
  ~Pipeline();

  std::optional<ShareableDisplay> display;
  std::optional<ShareableWindow> window;
  int evenW = 0;
  int evenH = 0;
  SerialQueue* videoQ = nullptr;
  SerialQueue* audioQ = nullptr;
  std::shared_ptr<CaptureStream> stream;
  std::shared_ptr<VideoSink> sink;
  std::shared_ptr<MCWriterBundle> writer;
  std::shared_ptr<MCAudioFeeder> audioFeeder;
  QUrl outputURL;
  MobilityCoreExclusionMonitor* exclusionMonitor = nullptr;
  bool isRegionCapture = false;
  bool pipelineExpectsMicrophoneAudioInFile = false;
  std::optional<QRectF> sourceRect;  // region captures: display-local pixels
  // The stop's instant for this file: the end of the tick of its own stream the stop came in
  // (every stream ticks from its own start), where its picture and its sound end.
  std::atomic<int64_t> stopHostNs{0};
  // This file's pauses: the recording's, each beginning where the tick of this file's own stream
  // the pause came in ends, so that its picture and its sound leave off together there.
  MCPauseTimeline pauses;

  // Starts the stream and waits (bounded) for its answer: empty on success, else the reason.
  QString startStream();
  bool streamStarted() const { return m_streamStarted; }
  // Takes the stream down and waits until the queues are idle. Reports nothing.
  void stop();
  // Writes out what is left and closes the file: saved when the movie exists, is complete and
  // not empty; cutShort when the writer failed while recording and kept what came before (a
  // playable movie); failed otherwise. A file with nothing to save is removed.
  enum class FinishOutcome { saved, cutShort, failed };
  FinishOutcome finish();
  // The reason of a cutShort finish, in a user's words.
  QString cutShortReason() const;
  // The frames the file got and the stream's ticks that brought none (once the stream stopped);
  // once a writer that failed kept only the part before its failure, that part's.
  RecordingFrameCounts frameCounts() const;
  bool hasRecordableFrames() const;
  // A start that failed: the stream stopped and the started file removed, never finished.
  void abandon();

 private:
  Pipeline() = default;
  bool m_streamStarted = false;
};

// "Quillora_<base>_<stamp>.<ext>" for a target (the stamp ISO 8601 in UTC with "-" for ":").
QString sckOutputFileName(const QString& base, const QDateTime& now, MobilityCoreContainer container);
