#pragma once

#include "platform/media/audio_sample_buffer.h"
#include "recording/appcore/app_core_audio_peak_accumulator.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/primitives/mc_pause_timeline.h"

#include <QMutex>
#include <atomic>
#include <QUrl>
#include <functional>
#include <memory>

class AppCoreAudioWaveformModel;
class MCAudioFeeder;
class MCWriterBundle;
class SerialQueue;

// Writes the microphone of an audio-only recording into one m4a file (AAC, 2 channels) while the
// waveform follows it. Each buffer is counted, measured for the waveform as captured, moved onto
// the recording's own clock (zero at the anchor, pauses left out) and queued for the writer
// after the audio chain's processing step. Sound captured while paused is dropped, by its capture
// time: what arrives late from before a pause stays.
class AppCoreAudioOnlyPipeline {
 public:
  // Fails, leaving nothing behind, when the writer cannot be made. The file goes into the
  // options' output folder as "Quillora_AppCore_<segment>_<date>.m4a" (a free numbered name
  // when that one is taken: an existing file is never replaced).
  static EngineResult<std::shared_ptr<AppCoreAudioOnlyPipeline>> make(const MobilityCoreOptions& options,
                                                                     MediaTime anchorHostTime,
                                                                     AppCoreAudioWaveformModel* model);
  ~AppCoreAudioOnlyPipeline();

  // Once, after the model was told that recording began.
  void start();
  // On the microphone's queue. Buffers are placed by when they were captured, not when they
  // arrive: sound from before the anchor, from inside a pause or from after the end is left out,
  // and each pause that ended before a buffer comes off its time.
  void appendMicrophoneSample(const AudioSampleBuffer& buffer);
  // The host time the recording stopped at; later sound still arriving is not part of it.
  void setEndHostTime(MediaTime end);
  // The time the recording ran, from its anchor to the end host time with the pauses left out:
  // what the file's sound spans. 0 before an end is set.
  double recordedSeconds() const;
  // Finishes the file; `completion(written)` runs once, on the writer's thread.
  void finish(std::function<void(bool written)> completion);

  // The name the file was asked for at creation; `outputURL` is the one written.
  static QString fileName(const MobilityCoreOptions& options, const QDateTime& now);
  QUrl outputURL() const;
  int64_t buffersIn() const;
  // Buffers the microphone delivered, those of a pause too: its source is alive.
  int64_t buffersHeard() const { return m_buffersHeard.load(); }
  MCPauseTimeline& pauseTimeline() { return m_pauseTimeline; }
  MCAudioFeeder* micAudioFeeder() const { return m_micAudioFeeder.get(); }
  // Where the feeder queues for the writer and hands over (read its counts there).
  SerialQueue& feederQueue() const { return *m_audioQ; }
  AppCoreAudioPeakAccumulator& accumulator() { return *m_accumulator; }
  int32_t expectedSampleRateInt() const { return m_expectedSampleRateInt; }

 private:
  AppCoreAudioOnlyPipeline() = default;

  MobilityCoreOptions m_options;
  std::shared_ptr<MCWriterBundle> m_writer;
  std::unique_ptr<SerialQueue> m_audioQ;
  std::shared_ptr<MCAudioFeeder> m_micAudioFeeder;
  std::unique_ptr<AppCoreAudioPeakAccumulator> m_accumulator;
  MCPauseTimeline m_pauseTimeline;
  MediaTime m_anchorHostTime;
  int32_t m_expectedSampleRateInt = 48000;
  bool m_finishing = false;
  std::atomic<int64_t> m_endHostNs{-1};
  mutable QMutex m_counterLock;
  int64_t m_buffersIn = 0;
  std::atomic<int64_t> m_buffersHeard{0};
};
