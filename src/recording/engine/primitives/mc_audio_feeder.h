#pragma once

#include "platform/media/audio_sample_buffer.h"

#include <deque>
#include <functional>
#include <memory>

class MovieWriterInput;
class SerialQueue;

// Sits between captured audio and one writer audio input: queues buffers, appends them while
// the input is ready, and keeps at most 64 waiting by dropping the oldest when the writer falls
// behind. Everything but creation happens on the owner's audio queue; work scheduled for a
// feeder that is gone does nothing.
class MCAudioFeeder : public std::enable_shared_from_this<MCAudioFeeder> {
 public:
  // What the feeder needs of a writer input (the writer's own, or a test's).
  class Input {
   public:
    virtual ~Input() = default;
    virtual bool isReadyForMoreMediaData() const = 0;
    virtual bool append(const AudioSampleBuffer& buffer) = 0;
    virtual void requestMediaDataWhenReady(SerialQueue* queue, std::function<void()> block) = 0;
    // The writer failed for good: nothing will be taken again.
    virtual bool hasFailed() const { return false; }
  };

  static std::shared_ptr<MCAudioFeeder> make(std::shared_ptr<MovieWriterInput> input, SerialQueue* queue);
  static std::shared_ptr<MCAudioFeeder> make(std::shared_ptr<Input> input, SerialQueue* queue);

  static constexpr int maxPendingBuffers = 64;

  // Drains whenever the input is ready; call once the writer has started.
  void start();
  // Admission happens on the queue; returns at once.
  void enqueue(const AudioSampleBuffer& buffer);
  // Empties the queue on the queue (a writer given up); the counters stay. Never at a pause:
  // what waits was captured before it and belongs in the movie.
  void clearPending();
  // Appends while the input is ready. Call on the queue itself (inside its sync block at stop).
  void drainPending();

  // Read on the queue.
  int pendingCount() const { return int(m_pending.size()); }
  int droppedBuffers() const { return m_droppedBuffers; }
  int buffersIn() const { return m_buffersIn; }

 private:
  MCAudioFeeder(std::shared_ptr<Input> input, SerialQueue* queue) : m_input(std::move(input)), m_queue(queue) {}
  void admit(const AudioSampleBuffer& buffer);
  void drainWhenReady();

  std::shared_ptr<Input> m_input;
  SerialQueue* m_queue;
  std::deque<AudioSampleBuffer> m_pending;
  int m_droppedBuffers = 0;
  bool m_inputFailed = false;
  int m_buffersIn = 0;
};

// A double as the log lines print it: always with a fraction, "48000.0", "22050.5".
QString mcDefaultDoubleText(double value);
