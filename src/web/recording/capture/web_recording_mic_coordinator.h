#pragma once

#include "platform/media/audio_sample_buffer.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QHash>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class MCMicCapture;
class SerialQueue;

// A receiver of microphone buffers: a tab recording. Buffers reach it on its own capture queue.
class WebRecordingMicSampleConsumer {
 public:
  virtual ~WebRecordingMicSampleConsumer() = default;
  virtual std::optional<QUuid> micConsumerTabID() const = 0;
  virtual SerialQueue* micConsumerQueue() = 0;
  virtual void consumeMicSampleBuffer(const AudioSampleBuffer& buffer) = 0;
};

// One microphone capture for all tab recordings of a window that want sound: it runs from the
// first consumer to the last and hands each buffer to exactly one consumer, the recording of the
// window's audio tab (nobody when there is none). Consumers are held weakly.
class WebRecordingMicCoordinator : public std::enable_shared_from_this<WebRecordingMicCoordinator> {
 public:
  // Answers whether microphone access is granted (asking when undecided); exactly once, on any
  // thread. The capture maker stands in for the real microphone in tests.
  using Authorizer = std::function<void(bool requestIfNeeded, std::function<void(bool)> answer)>;
  using CaptureMaker = std::function<EngineResult<std::shared_ptr<MCMicCapture>>(
      SerialQueue* audioQ, std::optional<QString> deviceUniqueID, std::function<void(const AudioSampleBuffer&)> onSample,
      double sampleRate)>;

  static std::shared_ptr<WebRecordingMicCoordinator> make(Authorizer authorizer = {}, CaptureMaker maker = {});
  ~WebRecordingMicCoordinator();

  SerialQueue& queue() { return *m_queue; }

  // On queue() only. Registers the consumer under its tab (a consumer without one under a fresh
  // id) and starts the capture when none runs; its failure comes back, the consumer stays.
  std::optional<EngineFailure> addConsumer(const std::shared_ptr<WebRecordingMicSampleConsumer>& consumer,
                                           const MobilityCoreOptions& options);
  // Never on queue(): enter it and wait. The last removal stops the capture.
  void removeConsumer(const QUuid& tabID);
  void setAudioTabID(const std::optional<QUuid>& tabID);

  // Read on queue() (tests reach them through queue().sync).
  bool isCapturing() const { return m_micCapture != nullptr; }
  int consumerCount() const { return int(m_consumers.size()); }
  std::optional<MobilityCoreOptions> captureOptions() const { return m_captureOptions; }

 private:
  WebRecordingMicCoordinator(Authorizer authorizer, CaptureMaker maker);
  void prune();
  std::optional<EngineFailure> startCapture(const MobilityCoreOptions& options);
  void stopCapture();
  void route(const AudioSampleBuffer& buffer);

  Authorizer m_authorizer;
  CaptureMaker m_maker;
  std::unique_ptr<SerialQueue> m_queue;
  std::unique_ptr<SerialQueue> m_audioQ;
  std::shared_ptr<MCMicCapture> m_micCapture;
  std::optional<MobilityCoreOptions> m_captureOptions;
  std::optional<QUuid> m_audioTabID;
  QHash<QUuid, std::weak_ptr<WebRecordingMicSampleConsumer>> m_consumers;
};
