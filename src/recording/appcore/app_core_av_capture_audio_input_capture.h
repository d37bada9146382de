#pragma once

#include "platform/media/audio_input_device.h"
#include "platform/media/audio_sample_buffer.h"
#include "recording/engine/core/engine_failure.h"

#include <QString>
#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>

class ApplicationAudioCapture;
class PulseAudioCapture;
class SerialQueue;

// Reads the input device of per-application audio: a sound-server source through a record
// stream, or one application's playback through its monitored streams, as float stereo at the
// recording's rate. Drops the first 15 non-empty buffers while the device settles and hands
// every later one to the handler on the owner's audio queue. A runtime error of the stream is
// answered by opening it again, so one hiccup of the sound server does not end the recording's
// application audio.
class AppCoreAVCaptureAudioInputCapture : public std::enable_shared_from_this<AppCoreAVCaptureAudioInputCapture> {
 public:
  using SampleHandler = std::function<void(const AudioSampleBuffer&)>;

  static constexpr int warmupSamplesToDiscard = 15;

  // Connects to the sound server; does not start. micDeviceUnavailable without a server or when
  // the source is gone.
  static EngineResult<std::shared_ptr<AppCoreAVCaptureAudioInputCapture>> make(SerialQueue* audioQ,
                                                                              const AudioInputDevice& device,
                                                                              SampleHandler onSample, double sampleRate);
  ~AppCoreAVCaptureAudioInputCapture();

  // The owner resets samplesReceived, then starts the session.
  bool startRunning(QString* error = nullptr);
  // Stops the stream, waits for deliveries already queued on the audio queue, logs. Never on
  // the audio queue.
  void stop();

  std::atomic<int> samplesReceived{0};

  // Entries for the stream's events (also driven by tests).
  void handleSampleBuffer(const AudioSampleBuffer& buffer);
  void handleRuntimeError(const QString& message);
  static constexpr int kReopenAttempts = 5;

  const AudioInputDevice& device() const { return m_device; }
  int reopenCount() const { return m_reopens; }

 private:
  AppCoreAVCaptureAudioInputCapture(SerialQueue* audioQ, AudioInputDevice device, SampleHandler onSample,
                                    double sampleRate);
  bool open(QString* error);
  void close();

  SerialQueue* m_audioQ;
  AudioInputDevice m_device;
  SampleHandler m_onSample;
  double m_sampleRate;
  std::unique_ptr<PulseAudioCapture> m_source;
  std::unique_ptr<ApplicationAudioCapture> m_application;
  std::recursive_mutex m_routeMutex;  // the route objects: owner calls and the error handler
  std::atomic<bool> m_running{false};
  std::atomic<int> m_reopens{0};
};
