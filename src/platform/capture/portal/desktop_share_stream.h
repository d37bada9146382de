#pragma once

#include "platform/capture/portal/portal_screen_cast.h"
#include "platform/media/pixel_buffer.h"

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PipeWireStream;

// One stream the desktop shares through its ScreenCast portal (a display or a window), read
// once for everyone who records from it: a PipeWire consumer copies each picture the desktop
// sends into a buffer of its own (BGRA, with the pointer drawn in from the stream's cursor
// metadata when asked) and keeps the newest, which capture streams take at their own pace. A
// picture is never written again once published: a recording that takes it twice (a still screen
// sends nothing new) repeats the very same pixels. The portal session stays open while any of
// its streams lives; the desktop ending it ends every stream, with the reason.
class DesktopShareStream {
 public:
  struct Options {
    bool drawsCursor = false;  // the pointer from the cursor metadata into every picture
    int maxFps = 0;            // the most pictures a second the desktop should send
  };
  struct Picture {
    PixelBuffer pixels;
    quint64 serial = 0;  // 0: none yet; grows with every picture
  };

  // Reads `stream` of `session` through the PipeWire remote `remoteFd` (taken over, closed with
  // the stream). None, with the reason, when PipeWire would not connect.
  static std::shared_ptr<DesktopShareStream> open(std::shared_ptr<PortalScreenCast> session,
                                                  const PortalScreenCast::Stream& stream, int remoteFd,
                                                  const Options& options, QString* error);
  ~DesktopShareStream();
  DesktopShareStream(const DesktopShareStream&) = delete;
  DesktopShareStream& operator=(const DesktopShareStream&) = delete;

  // Waits (bounded) for the first picture; false with the reason when the stream ended first or
  // sent none in time. Blocking: not on the interface thread.
  bool waitForPicture(int timeoutMs, QString* error);
  Picture latest() const;
  // For a reader that took the picture `after` last (0: none yet): the picture to take next. The
  // oldest it has not taken while the desktop's pictures come faster than it takes them for a
  // moment (a burst after the desktop was held up), so that each is in the recording a tick
  // later rather than not at all; the newest once it falls further behind than that, with the
  // ones it passed over counted in `passedOver`; the same one again while nothing newer came.
  Picture next(quint64 after, qint64* passedOver) const;
  // How many pictures a reader may be behind the newest and still take each one.
  static constexpr int kBacklog = 3;
  const PortalScreenCast::Stream& portalStream() const { return m_stream; }
  bool isWindow() const { return m_stream.sourceType == PortalScreenCast::window; }
  bool usesDmaBuf() const;
  // Pictures the desktop sent while every buffer was still taken (the recording saw the one
  // before instead).
  qint64 droppedPictures() const;
  // For the test session's picture probe: the picture a reader took for a tick.
  void noteTaken(quint64 serial, qint64 tickNs) const;

  // A capture stream reads it from beginUse to endUse. When the last reader is done the stream
  // stops and lets go of the portal session (the desktop's "sharing" indicator goes with the last
  // stream of the session), whatever copies of its target are still about.
  void beginUse();
  void endUse();

  // Why the stream ended (the desktop stopped sharing, PipeWire went away); none while it runs.
  std::optional<QString> endReason() const;
  // Called once, on whichever thread notices, when the stream ends by itself.
  int addEndObserver(std::function<void(const QString& reason)> observer);
  void removeEndObserver(int token);
  void end(const QString& reason);

  struct State;

 private:
  DesktopShareStream() = default;
  std::shared_ptr<PortalScreenCast> m_session;
  PortalScreenCast::Stream m_stream;
  std::shared_ptr<State> m_state;
  std::mutex m_useLock;
  int m_users = 0;
  std::unique_ptr<PipeWireStream> m_pipeWire;
};
