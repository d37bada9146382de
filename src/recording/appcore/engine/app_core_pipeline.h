#pragma once

#include "platform/capture/capture_stream.h"
#include "platform/media/movie_writer.h"
#include "recording/engine/core/recording_frame_counts.h"
#include "recording/appcore/engine/mobility_core_app_core_engine.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class AppCoreAppAudioSampleProcessor;
class AppCoreSink;
class MCAudioFeeder;
class MCWriterBundle;
class MobilityCoreExclusionMonitor;
class PulseAudioCapture;

// What one pipeline is built from.
struct AppCorePipelineRequest {
  enum class Kind { display, window, ownRegion };
  Kind kind = Kind::display;
  std::optional<ShareableDisplay> display;  // display and own region
  std::optional<ShareableWindow> window;    // window
  quint32 windowID = 0;                     // own region: the window recorded
  QRectF rect;                              // own region: display-local points
  SerialQueue* videoQ = nullptr;
  SerialQueue* audioQ = nullptr;
  MobilityCoreOptions options;
  MediaTime anchorHostTime;
  std::optional<ShareableContent> content;
  bool carriesAudio = true;  // display pipelines: this one records the microphone and the applications
  std::optional<AppCoreRecordingSessionAudioState> sessionAudio;
  MobilityCoreExclusionMonitor* exclusionMonitor = nullptr;
  MCPauseTimeline* pauseTimeline = nullptr;
  const SCKStartEnvironment* environment = nullptr;
  // The recording cannot go on (the writer failed, the stream ended by itself): the reason in a
  // user's words. Any thread.
  std::function<void(const QString& reason)> onInterrupted;
};

// One captured surface of an AppCore recording with the movie it writes: the stream, its sink,
// the writer bundle, the feeders through which the engine's audio reaches the file, and, for a
// display that records the screen's sound, the capture of the default output's monitor that
// stands in for the stream's own audio.
class MobilityCoreAppCoreEngine::Pipeline {
 public:
  // A complete pipeline whose writer is writing and whose stream exists but is stopped; or the
  // reason, with nothing left behind (a started file is cancelled and removed).
  static EngineResult<std::shared_ptr<Pipeline>> make(const AppCorePipelineRequest& request);
  ~Pipeline();

  quint32 captureDisplayID = 0;
  int evenW = 0;
  int evenH = 0;
  SerialQueue* videoQ = nullptr;
  SerialQueue* audioQ = nullptr;
  std::shared_ptr<CaptureStream> stream;
  std::shared_ptr<AppCoreSink> sink;
  std::shared_ptr<MCWriterBundle> writer;
  std::shared_ptr<MCAudioFeeder> appAudioFeeder;
  std::shared_ptr<MCAudioFeeder> micAudioFeeder;
  QUrl outputURL;
  MobilityCoreOptions options;
  bool verificationExpectAudio = false;
  bool verificationExpectTwoAudioTracks = false;
  bool capturesAppAudioStream = false;
  MediaTime anchorHostTime;
  MCPauseTimeline* pauseTimeline = nullptr;
  std::shared_ptr<AppCoreAppAudioSampleProcessor> perAppExternalInputProcessor;  // audio queue
  std::optional<QRectF> sourceRect;  // own region: display-local pixels

  // Moves time zero of the file to `anchor`: before the stream and any audio source start.
  void rebase(MediaTime anchor);
  // Starts recording the screen's sound (what plays on the default output) for a display that
  // carries it; before the anchor is set, so that the sound is there from the first frame on.
  // Empty on success (or when there is none to record), else the reason.
  QString startScreenSound();
  // Starts the stream and waits, bounded, for the answer: empty on success, else the reason. A
  // failure leaves neither the stream nor the screen's sound running.
  QString start();
  bool streamStarted() const { return m_streamStarted; }
  // Takes the outputs off, stops the stream and the screen's sound and waits (bounded) until
  // the queues handled what was already queued. With the stop's time, the screen's sound up to
  // it is waited for first (it comes a latency late) and cut there.
  void stopStream(MediaTime soundEnd = MediaTime::invalid());
  // Writes out what is left and closes the file (one retry of a writer that failed at the
  // finish): saved when the movie is complete and on disk; cutShort when the writer failed while
  // recording and kept what came before (a playable movie); failed otherwise. A file without a
  // real frame is removed.
  enum class FinishOutcome { saved, cutShort, failed };
  FinishOutcome finish();
  // The reason of a cutShort finish, in a user's words.
  QString cutShortReason() const;
  // The frames the file got and the stream's ticks that brought none (once the stream stopped);
  // once a writer that failed kept only the part before its failure, that part's.
  RecordingFrameCounts frameCounts() const;
  bool canSaveOutput() const;
  // A start that failed: the stream stopped and the started file removed, never finished.
  void abandon();

  // Tests: stand-ins for the writer's finish (the status after attempt n) and the retry's sleep.
  std::function<MovieWriter::Status(int attempt)> writerFinishOverride;
  std::function<void()> retrySleep;

 private:
  Pipeline() = default;
  MovieWriter::Status finishWriterOnce(int attempt);
  bool m_streamStarted = false;
  std::unique_ptr<PulseAudioCapture> m_systemAudio;
};

// Where a window of the content is shown: the display holding its centre, else the first one,
// else 0.
quint32 appCoreDisplayIDForWindow(const ShareableWindow& window, const ShareableContent& content);
// The pixels a window stream delivers: its own client area when the server says, else its frame,
// each side rounded down to even.
QSize appCoreWindowCaptureSize(const ShareableWindow& window);
// Runs `task` on `queue` and waits at most `timeoutMs` for it (and everything queued before it).
bool appCoreRunBounded(SerialQueue& queue, std::function<void()> task, int timeoutMs = 5000);
