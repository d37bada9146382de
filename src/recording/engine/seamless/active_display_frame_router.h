#pragma once

#include "recording/engine/seamless/multi_stream_sink.h"

#include <QHash>
#include <QMutex>
#include <functional>
#include <memory>

class NotificationCenter;
class Scheduler;

// The switch between the recorded displays: it knows every display's latest-frame holder, which
// display is active and where written frames go. A switch deactivates the old holder, activates
// the new one and at once re-emits the new display's latest frame, so the movie shows the new
// display immediately even when its picture does not change.
//
// Lock order: the router's lock first, then a holder's; a holder never asks for the router's lock.
class ActiveDisplayFrameRouter : public std::enable_shared_from_this<ActiveDisplayFrameRouter> {
 public:
  using Flusher = std::function<void()>;

  // Switch notices go to `center`, posted from `main`.
  static std::shared_ptr<ActiveDisplayFrameRouter> make(NotificationCenter& center, Scheduler& main);
  static std::shared_ptr<ActiveDisplayFrameRouter> make();

  void registerSink(const std::shared_ptr<MultiStreamSink>& sink, quint32 displayID, Flusher flusher = {});
  void unregisterSink(quint32 displayID);
  void switchActiveDisplay(quint32 displayID);
  void reset();

  // Where the active display's frames go; set by the engine.
  void setOnWriteFrame(MultiStreamSink::FrameCallback callback);

  quint32 activeDisplayID() const;
  qint64 switchCount() const;

 private:
  ActiveDisplayFrameRouter(NotificationCenter& center, Scheduler& main) : m_center(center), m_main(main) {}
  void write(const PixelBuffer& frame, MediaTime time);

  NotificationCenter& m_center;
  Scheduler& m_main;
  mutable QMutex m_lock;
  quint32 m_activeDisplayID = 0;
  QHash<quint32, std::shared_ptr<MultiStreamSink>> m_sinks;
  QHash<quint32, Flusher> m_activationFlushers;
  qint64 m_switchCount = 0;
  // Read on the video queue for every frame: apart from the table lock.
  mutable QMutex m_writeLock;
  MultiStreamSink::FrameCallback m_onWriteFrame;
};
