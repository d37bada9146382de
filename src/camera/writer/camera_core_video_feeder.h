#pragma once

#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class MovieWriterInput;
class SerialQueue;

// Sits between a camera and one writer video track. Each frame is converted on the work queue
// the owner gives (not the camera's) into the encoder's planar layout (NV12, 1.5 bytes a pixel instead of 4), so the camera's
// queue only hands it over and the writer's thread only encodes; converted frames wait in a queue
// of about two seconds while the encoder is behind (a busy machine, a key frame) and go to the
// track in order whenever it takes more. A frame that finds the hand-over or the queue full is
// dropped and counted. The owner calls from one thread (the engine's session queue), never from
// the work queue; work scheduled for a feeder that is gone does nothing.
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

  // Frames handed over and not yet converted, at most.
  static constexpr int kHandOverFrames = 4;

  // `frameRate` sizes the queue: two seconds of frames, at most ~256 MB of pictures.
  static std::shared_ptr<CameraCoreVideoFeeder> make(std::shared_ptr<MovieWriterInput> input, SerialQueue* work,
                                                     int width, int height, int frameRate);
  static std::shared_ptr<CameraCoreVideoFeeder> make(std::shared_ptr<Input> input, SerialQueue* work, int width,
                                                     int height, int frameRate);
  ~CameraCoreVideoFeeder();
  CameraCoreVideoFeeder(const CameraCoreVideoFeeder&) = delete;
  CameraCoreVideoFeeder& operator=(const CameraCoreVideoFeeder&) = delete;

  // Hands frames on whenever the input is ready; call once the writer has started.
  void start();
  // Hands one BGRA frame over for conversion and queuing; returns at once. `sequence` numbers the
  // frame in its camera's stream (none: -1), which lastWrittenSequence reports.
  void append(const PixelBuffer& frame, MediaTime time, qint64 sequence = -1);
  // Appends what the input takes now, after every frame handed over so far is queued (the stop's
  // drain). Waits for the work queue.
  void drainPending();
  // A frame that never reached the feeder (the engine had no buffer for it), counted as dropped.
  void noteDropped();

  int capacity() const { return m_capacity; }
  // These wait for the frames handed over so far.
  int pendingCount();
  int framesIn();
  int framesDropped();
  int framesWritten();
  // The sequence numbers of the oldest and the newest frame the track took (-1: none yet).
  qint64 firstWrittenSequence();
  qint64 lastWrittenSequence();
  // "<in> in, <written> written, <dropped> dropped, <pending> left"
  QString summary();

 private:
  CameraCoreVideoFeeder(std::shared_ptr<Input> input, SerialQueue* work, int width, int height, int frameRate);
  PixelBuffer converted(const PixelBuffer& frame);
  // On the work queue.
  void admit(const PixelBuffer& frame, MediaTime time, qint64 sequence);
  void drainReady();

  struct Pending {
    PixelBuffer pixels;
    MediaTime time;
    qint64 sequence = -1;
  };
  std::shared_ptr<Input> m_input;
  SerialQueue* m_work;
  int m_capacity;
  std::atomic<int> m_handedOver{0};
  std::atomic<int> m_droppedAtHandOver{0};
  // The work queue's state.
  PixelBufferPool m_pool;
  std::deque<Pending> m_pending;
  int m_framesIn = 0;
  int m_framesDropped = 0;
  int m_framesWritten = 0;
  qint64 m_firstWrittenSequence = -1;
  qint64 m_lastWrittenSequence = -1;
};
