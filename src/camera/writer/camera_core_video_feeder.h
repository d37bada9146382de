#pragma once

#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>

class MovieWriterInput;
class SerialQueue;
struct SwsContext;

// Sits between a camera and one writer video track. Each frame is converted at once into the
// encoder's planar layout (NV12, 1.5 bytes a pixel instead of 4), so the writer's thread only
// encodes, and waits in a queue of about two seconds while the encoder is behind (a busy
// machine, a key frame); frames go to the track in order whenever it takes more. A frame that
// finds the queue full is dropped and counted. Everything but creation happens on the owner's
// queue (the engine's session queue); work scheduled for a feeder that is gone does nothing.
class CameraCoreVideoFeeder : public std::enable_shared_from_this<CameraCoreVideoFeeder> {
 public:
  // What the feeder needs of a writer input (the writer's own, or a test's).
  class Input {
   public:
    virtual ~Input() = default;
    virtual bool isReadyForMoreMediaData() const = 0;
    virtual bool append(const PixelBuffer& pixels, MediaTime time) = 0;
    virtual void requestMediaDataWhenReady(SerialQueue* queue, std::function<void()> block) = 0;
  };

  // `frameRate` sizes the queue: two seconds of frames, at most ~256 MB of pictures.
  static std::shared_ptr<CameraCoreVideoFeeder> make(std::shared_ptr<MovieWriterInput> input, SerialQueue* queue,
                                                     int width, int height, int frameRate);
  static std::shared_ptr<CameraCoreVideoFeeder> make(std::shared_ptr<Input> input, SerialQueue* queue, int width,
                                                     int height, int frameRate);
  ~CameraCoreVideoFeeder();
  CameraCoreVideoFeeder(const CameraCoreVideoFeeder&) = delete;
  CameraCoreVideoFeeder& operator=(const CameraCoreVideoFeeder&) = delete;

  // Hands frames on whenever the input is ready; call once the writer has started.
  void start();
  // Converts and queues one BGRA frame, then appends what the input takes. On the queue.
  void append(const PixelBuffer& frame, MediaTime time);
  // Appends while the input is ready. On the queue (the stop's drain).
  void drainPending();
  // A frame that never reached the feeder (the engine had no buffer for it), counted as dropped.
  void noteDropped() {
    ++m_framesIn;
    ++m_framesDropped;
  }

  int capacity() const { return m_capacity; }
  int pendingCount() const { return int(m_pending.size()); }
  int framesIn() const { return m_framesIn; }
  int framesDropped() const { return m_framesDropped; }
  int framesWritten() const { return m_framesWritten; }
  // "<in> in, <written> written, <dropped> dropped, <pending> left"
  QString summary() const;

 private:
  CameraCoreVideoFeeder(std::shared_ptr<Input> input, SerialQueue* queue, int width, int height, int frameRate);
  PixelBuffer converted(const PixelBuffer& frame);

  struct Pending {
    PixelBuffer pixels;
    MediaTime time;
  };
  std::shared_ptr<Input> m_input;
  SerialQueue* m_queue;
  int m_capacity;
  PixelBufferPool m_pool;
  SwsContext* m_sws = nullptr;
  int m_swsWidth = 0;
  int m_swsHeight = 0;
  std::deque<Pending> m_pending;
  int m_framesIn = 0;
  int m_framesDropped = 0;
  int m_framesWritten = 0;
};
