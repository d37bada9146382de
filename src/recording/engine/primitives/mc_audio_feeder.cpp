#include "recording/engine/primitives/mc_audio_feeder.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/movie_writer.h"

#include <utility>

namespace {

class WriterAudioInput : public MCAudioFeeder::Input {
 public:
  explicit WriterAudioInput(std::shared_ptr<MovieWriterInput> input) : m_input(std::move(input)) {}
  bool isReadyForMoreMediaData() const override { return m_input->isReadyForMoreMediaData(); }
  bool append(const AudioSampleBuffer& buffer) override { return m_input->appendAudio(buffer); }
  void requestMediaDataWhenReady(SerialQueue* queue, std::function<void()> block) override {
    m_input->requestMediaDataWhenReady(queue, std::move(block));
  }
  bool hasFailed() const override { return m_input->writerFailed(); }

 private:
  std::shared_ptr<MovieWriterInput> m_input;
};

}  // namespace

QString mcDefaultDoubleText(double value) {
  QString text = QString::number(value, 'g', 17);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
    text += QStringLiteral(".0");
  return text;
}

std::shared_ptr<MCAudioFeeder> MCAudioFeeder::make(std::shared_ptr<MovieWriterInput> input, SerialQueue* queue) {
  return make(std::make_shared<WriterAudioInput>(std::move(input)), queue);
}

std::shared_ptr<MCAudioFeeder> MCAudioFeeder::make(std::shared_ptr<Input> input, SerialQueue* queue) {
  return std::shared_ptr<MCAudioFeeder>(new MCAudioFeeder(std::move(input), queue));
}

void MCAudioFeeder::start() {
  std::weak_ptr<MCAudioFeeder> weak = weak_from_this();
  m_input->requestMediaDataWhenReady(m_queue, [weak] {
    if (auto self = weak.lock()) self->drainWhenReady();
  });
}

void MCAudioFeeder::enqueue(const AudioSampleBuffer& buffer) {
  std::weak_ptr<MCAudioFeeder> weak = weak_from_this();
  m_queue->async([weak, buffer] {
    if (auto self = weak.lock()) self->admit(buffer);
  });
}

void MCAudioFeeder::clearPending() {
  std::weak_ptr<MCAudioFeeder> weak = weak_from_this();
  m_queue->async([weak] {
    if (auto self = weak.lock()) self->m_pending.clear();
  });
}

void MCAudioFeeder::admit(const AudioSampleBuffer& buffer) {
  if (int(m_pending.size()) >= maxPendingBuffers) {
    // A writer that failed takes nothing again: that is not a slow writer, and it was said once.
    if (m_inputFailed || m_input->hasFailed()) {
      if (!std::exchange(m_inputFailed, true))
        qlog(QStringLiteral("⚠️ MCAudioFeeder: The writer failed, sound is no longer written"));
      m_pending.clear();
      return;
    }
    m_pending.pop_front();
    ++m_droppedBuffers;
    if (m_droppedBuffers % 20 == 0) {
      qlog(QStringLiteral("⚠️ MCAudioFeeder: Queue full, dropped %1 buffers (writer too slow)").arg(m_droppedBuffers));
    }
  }
  m_pending.push_back(buffer);
  ++m_buffersIn;
}

void MCAudioFeeder::drainWhenReady() {
  while (m_input->isReadyForMoreMediaData() && !m_pending.empty()) {
    AudioSampleBuffer buffer = std::move(m_pending.front());
    m_pending.pop_front();
    if (!m_input->append(buffer)) qlog(QStringLiteral("⚠️ MCAudioFeeder: Append failed"));
  }
}

void MCAudioFeeder::drainPending() {
  while (m_input->isReadyForMoreMediaData() && !m_pending.empty()) {
    AudioSampleBuffer buffer = std::move(m_pending.front());
    m_pending.pop_front();
    if (m_input->append(buffer)) continue;
    qlog(QStringLiteral("❌ MCAudioFeeder: Append failed"));
    if (buffer.isValid()) {
      qlog(QStringLiteral("❌ MCAudioFeeder: Buffer format - rate=") + mcDefaultDoubleText(buffer.sampleRate()) +
           QStringLiteral("Hz, ch=%1, frames=%2").arg(buffer.channels()).arg(buffer.frameCount()));
    }
  }
}
