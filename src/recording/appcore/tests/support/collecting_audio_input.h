#pragma once

#include "platform/foundation/scheduler.h"
#include "recording/engine/primitives/mc_audio_feeder.h"

#include <QMutex>
#include <vector>

// A writer audio input that always takes data and keeps every buffer it is given.
class CollectingAudioInput : public MCAudioFeeder::Input {
 public:
  bool isReadyForMoreMediaData() const override { return true; }
  bool append(const AudioSampleBuffer& buffer) override {
    QMutexLocker lock(&m_mutex);
    m_buffers.push_back(buffer);
    return true;
  }
  void requestMediaDataWhenReady(SerialQueue*, std::function<void()>) override {}
  std::vector<AudioSampleBuffer> buffers() const {
    QMutexLocker lock(&m_mutex);
    return m_buffers;
  }

 private:
  mutable QMutex m_mutex;
  std::vector<AudioSampleBuffer> m_buffers;
};

// A feeder over a collecting input; `drain` moves what it holds into the input.
struct CollectingFeeder {
  SerialQueue queue{QStringLiteral("test.appcore.feeder")};
  std::shared_ptr<CollectingAudioInput> input = std::make_shared<CollectingAudioInput>();
  std::shared_ptr<MCAudioFeeder> feeder = MCAudioFeeder::make(input, &queue);

  std::vector<AudioSampleBuffer> drain() {
    queue.sync([this] { feeder->drainPending(); });
    return input->buffers();
  }
};
