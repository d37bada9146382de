#pragma once

#include <QObject>
#include <atomic>
#include <memory>

class AppCoreAudioPeakAccumulator;
class AppCoreAudioWaveformModel;
class MCMicCapture;
class SerialQueue;

// Shows the default microphone live in the waveform model while the audio-only window waits for
// a recording, so that the user sees the input works before pressing Record. Nothing is written
// to disk. Started and stopped on the main thread by the window controller only; a recording
// stops it first so that the engine can take the microphone.
class AppCoreAudioInputMonitor {
 public:
  explicit AppCoreAudioInputMonitor(AppCoreAudioWaveformModel& model);
  ~AppCoreAudioInputMonitor();
  static AppCoreAudioInputMonitor& shared();

  static constexpr double kSampleRate = 48000;
  // How long a stop waits for buffers already on their way before it gives up on them.
  static constexpr int kStopWaitMs = 500;

  // True while monitoring runs (a second start opens nothing). False, with a log line, when the
  // microphone cannot be opened; the model then stays in its empty monitoring state.
  bool start();
  // Safe when not running. No sample reaches the model's handler after it returns (bounded).
  void stop();
  bool isRunning() const { return m_isRunning; }

 private:
  AppCoreAudioWaveformModel& m_model;
  std::unique_ptr<SerialQueue> m_audioQ;
  std::shared_ptr<MCMicCapture> m_micInput;
  std::shared_ptr<AppCoreAudioPeakAccumulator> m_accumulator;
  // Shared with the running sample handler: cleared by stop, so a buffer still on its way after
  // a stop that gave up waiting is dropped.
  std::shared_ptr<std::atomic<bool>> m_live;
  bool m_isRunning = false;
};
