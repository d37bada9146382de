#pragma once

#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <QMutex>
#include <QSize>
#include <functional>

// The latest-frame holder of one recorded display: always keeps the newest frame and its time,
// and passes frames on only while its display is the active one.
class MultiStreamSink {
 public:
  using FrameCallback = std::function<void(const PixelBuffer& frame, MediaTime time)>;

  explicit MultiStreamSink(quint32 displayID) : displayID(displayID) {}

  const quint32 displayID;

  // Stores the frame and, when active, hands it to `onFrameReady` (still under the lock).
  void receive(const PixelBuffer& frame, MediaTime time);
  void setActive(bool active);

  // Reads under the lock.
  bool isActive() const;
  qint64 frameCount() const;
  QSize size() const;
  // The latest frame with its time, when there is one with a valid time.
  bool latest(PixelBuffer* frame, MediaTime* time) const;

  // Router side, under the lock.
  void setOnFrameReady(FrameCallback callback);
  // Clears the flag and the callback; true when it was active.
  bool resetForRouter();

 private:
  mutable QMutex m_lock;
  bool m_isActive = false;
  PixelBuffer m_latestFrame;
  MediaTime m_latestPTS;
  qint64 m_width = 0;
  qint64 m_height = 0;
  qint64 m_frameCount = 0;
  FrameCallback m_onFrameReady;
};
