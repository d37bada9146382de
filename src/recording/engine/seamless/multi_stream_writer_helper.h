#pragma once

#include "recording/engine/core/recording_frame_counts.h"

#include "platform/media/audio_sample_buffer.h"
#include "platform/media/media_time.h"
#include "platform/media/movie_writer.h"
#include "platform/media/pixel_buffer.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/primitives/mc_pause_timeline.h"

#include <QSet>
#include <QUrl>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class FrameImageContext;
class MCAudioFeeder;
class MCMicCapture;
class MCWriterBundle;
class SerialQueue;

// The one writer of an Active Display recording: whichever display is active, its frames arrive
// here and go into one H.264 movie with the microphone as its audio. Frames of another size are
// letterboxed to the movie's size; at most 32 wait for the encoder (the oldest go first); the
// writer's health is looked at every 30 s; a file that holds no real frame is not kept.
//
// Frames arrive, queue and drain on `videoQ`; the microphone runs on `audioQ`.
class MultiStreamWriterHelper : public std::enable_shared_from_this<MultiStreamWriterHelper> {
 public:
  static std::shared_ptr<MultiStreamWriterHelper> make(SerialQueue* audioQ, SerialQueue* videoQ);
  ~MultiStreamWriterHelper();

  // The movie's container follows the options (and with it the file name's extension).
  EngineResult<std::shared_ptr<MCWriterBundle>> prepareWriter(const QUrl& url, int width, int height,
                                                              const MobilityCoreOptions& options);
  void startFeeding();
  // On `videoQ`; `time` is the frame's capture from t0Host.
  void appendVideoFrame(const PixelBuffer& frame, MediaTime time);
  std::optional<EngineFailure> startMicrophone(const MobilityCoreOptions& options);
  // Closes the file; true only when it was kept whole. Waits (bounded); never on `videoQ` or
  // `audioQ`. A writer that failed while recording keeps what came before: wasCutShort() then.
  bool finish();
  bool wasCutShort() const { return m_cutShort; }
  QString cutShortReason() const { return m_cutShortReason; }
  // Where the kept part is (in another folder when the file was removed with its own).
  QString cutShortPath() const { return m_cutShortPath; }
  // What the kept part holds (its pictures and where it ends), with wasCutShort().
  std::optional<MovieWriter::KeptPart> cutShortKeptPart() const { return m_cutShortKept; }
  // Set before prepareWriter: the writer failed while recording (the reason in a user's words).
  std::function<void(const QString& reason)> onWriterFailed;
  // A start that failed: the microphone stopped and the file the writer created removed.
  void abandon();

  static bool verifyActiveDisplayOutput(const QUrl& url);

  std::shared_ptr<MCWriterBundle> writer() const { return m_writer; }
  MCPauseTimeline pauseTimeline;
  MediaTime t0Host;
  static constexpr int maxPendingFrames = 32;
  std::atomic<qint64> droppedFrames{0};  // of them refusedFrames: those the writer did not take
  std::atomic<qint64> refusedFrames{0};
  std::atomic<qint64> uncorrectedMismatchDrops{0};
  std::atomic<qint64> frameCount{0};
  // Host time the stop ended the recording at (0 while recording): nothing captured at or after
  // it is written, picture or sound, and finish() waits for the microphone's sound up to it.
  std::atomic<int64_t> stopHostNs{0};
  // Once stopHostNs is set: the file's sound track ends where its picture does, also when its
  // buffers overlapped a little and were laid on continuously, ahead of their times.
  void endSoundAtStop();
  // On `videoQ`: the first tick at or after `ns` on the movie's ticks, where the tick `ns` falls in
  // ends, and never before the end of the last picture's tick; `ns` itself before the first picture.
  int64_t tickBoundaryFromNs(int64_t ns) const;
  int expectedW = 0;
  int expectedH = 0;
  // On `videoQ`.
  QSet<QString> loggedLetterboxInputSizes;
  int pendingCount() const { return int(m_pending.size()); }
  // Written times handed to the queue, on `videoQ` (tests).
  MediaTime lastPTS() const { return m_lastPTS; }
  // After a finish() that kept the file whole: the frames in it against the ticks at `fps` its
  // pictures' time covers, those without a picture of their own (lost, or never captured) skipped.
  std::optional<RecordingFrameCounts> finishedFrameCounts(double fps) const;

  // Entry of the microphone's buffers (on `audioQ`; tests feed it directly).
  void handleMicrophoneSample(const AudioSampleBuffer& sample);

 private:
  MultiStreamWriterHelper(SerialQueue* audioQ, SerialQueue* videoQ);
  void enqueueFrame(const PixelBuffer& frame, MediaTime time);
  void holdLastPictureToStop();
  void drainPendingFrames(bool fromFlush);
  bool hasRealFrames();
  void startHealthMonitor();
  void scheduleHealth(quint64 generation);
  void checkHealth();
  AudioSampleBuffer convertMicrophoneSample(const AudioSampleBuffer& sample);

  SerialQueue* m_audioQ;
  SerialQueue* m_videoQ;
  std::shared_ptr<MCWriterBundle> m_writer;
  std::shared_ptr<MCAudioFeeder> m_audioFeeder;
  std::shared_ptr<MCMicCapture> m_micCap;
  MediaTime m_lastPTS;
  MediaTime m_firstPTS;
  double m_finishedSpan = -1;  // seconds from the first picture's time to the last's, set by finish()
  // On `videoQ`: the last frame taken in (host time of its tick) and the last one queued.
  int64_t m_lastFrameHostNs = 0;
  PixelBuffer m_lastQueued;
  MediaTime m_lastQueuedTime;
  // On `videoQ`: the movie tick the last picture went on, and the tick and own time (ns from
  // time zero) of the picture whose stream's ticks the pictures follow now.
  int64_t m_lastTick = -1;
  int64_t m_anchorTick = -1;
  int64_t m_anchorMovieNs = 0;
  int m_ticksPerSecond = 0;
  struct PendingFrame {
    PixelBuffer buffer;
    MediaTime time;
  };
  std::deque<PendingFrame> m_pending;
  std::unique_ptr<FrameImageContext> m_ciContext;
  int m_expectedSampleRateInt = 0;
  bool m_didLogAudioFormat = false;
  bool m_writerFailed = false;  // on `videoQ`
  bool m_cutShort = false;
  QString m_cutShortReason;
  QString m_cutShortPath;
  std::optional<MovieWriter::KeptPart> m_cutShortKept;
  std::atomic<quint64> m_healthGeneration{0};
};
