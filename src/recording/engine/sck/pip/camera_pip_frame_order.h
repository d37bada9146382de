#pragma once

#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <QMutex>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CameraPiPCompositorService;
class PipCameraFeed;
class SerialQueue;

// How a screen or AppCore sink hands its frames to its writer queue with the camera burnt in.
// Composites come back from two compositing threads and may finish out of order, and a writer
// needs its frames in time order: every frame takes a number when the sink submits it and frames
// are emitted strictly by number, composited or not.
class CameraPiPFrameOrder {
 public:
  using Emit = std::function<void(const PixelBuffer&, MediaTime)>;

  // Emits the frame on `queue` (in order): composited with the camera's newest frame (the
  // installed PipCameraFeed) when the recording allows the camera, the switch of the current engine
  // is on, the file is where the bubble is and the camera is delivering; unchanged otherwise or
  // when compositing gives nothing. `owner` is the sink that holds this object: nothing runs once
  // it is gone.
  void submit(bool allowCamera, const PixelBuffer& buffer, MediaTime time, std::weak_ptr<const void> owner,
              SerialQueue* queue, Emit handOver);
  void submit(bool allowCamera, const PixelBuffer& buffer, MediaTime time, std::weak_ptr<const void> owner,
              SerialQueue* queue, Emit handOver, CameraPiPCompositorService& compositor,
              PipCameraFeed& camera);

  // The sink writes the file of this display, one of several displays' files of one recording:
  // its frames carry the camera only while the bubble is on this display. Before the first frame.
  void keepInsetToDisplay(quint32 displayID) { m_fileDisplay.store(qint64(displayID)); }

  // On the sink's queue: emits this frame and every later one already waiting, in order.
  void deliver(quint64 number, const PixelBuffer& buffer, MediaTime time, const Emit& handOver);
  quint64 take();
  int waiting() const;

 private:
  struct Entry {
    PixelBuffer buffer;
    MediaTime time;
  };
  std::optional<quint32> fileDisplay() const;

  std::atomic<qint64> m_fileDisplay{-1};  // -1: not one of several displays' files
  mutable QMutex m_mutex;
  quint64 m_nextTaken = 0;
  quint64 m_nextEmitted = 0;
  std::map<quint64, Entry> m_waiting;
};
