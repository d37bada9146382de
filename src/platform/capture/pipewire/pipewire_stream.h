#pragma once

#include "platform/capture/pipewire/pipewire_pixels.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The pointer as a stream's cursor metadata describes it.
struct PipeWireCursor {
  bool known = false;     // the stream sent cursor metadata at least once
  QPoint position;        // where the pointer's hot spot is, in the stream's buffer pixels
  QPoint hotspot;         // the hot spot within the picture
  QImage image;           // its picture, premultiplied ARGB32 (null while it has none: invisible)
  quint64 serial = 0;     // changes whenever the position or the picture changes
};

// One buffer of a stream as PipeWire hands it over: valid only while the frame handler runs.
struct PipeWireFrameView {
  const uchar* pixels = nullptr;  // the first pixel of `crop`; null for a cursor-only update
  int stride = 0;
  PipeWirePixelFormat format = PipeWirePixelFormat::bgrx;
  QRect crop;                     // the picture's region within the buffer (all of it without one)
  QSize bufferSize;               // the negotiated frame size
  quint64 sequence = 0;           // counts the buffers with a picture, from 1
  qint64 timestampNs = 0;         // the buffer's presentation time, else the monotonic clock
  // The pointer as the stream last described it; null when the stream sends no cursor metadata.
  const PipeWireCursor* cursor = nullptr;
  bool hasPicture() const { return pixels != nullptr; }
};

// One frame copied out of the stream (BGRA, RGB32), for callers that want one picture.
struct PipeWireFrame {
  QImage image;            // the frame's pixels, cut to the stream's crop region when it has one
  QRect crop;              // that region within the full buffer (the whole buffer without one)
  QSize bufferSize;        // the negotiated frame size
  quint64 sequence = 0;
  qint64 timestampNs = 0;
  std::optional<QPoint> cursor;  // the pointer's position when the stream sends cursor metadata
};

// A consumer of one PipeWire video stream: connects to a PipeWire remote (the descriptor the
// desktop portal opened for us) and the stream's node and negotiates a raw format we can read
// (the 32-bit and 24-bit RGB orders, pipewire_pixels.h): buffers in shared memory (MemFd or
// MemPtr), or DMA-BUF when the producer offers linear ones, which we map and read. Every buffer
// with a picture or with news of the pointer goes to the frame handler, on the stream's own
// thread, until stopped; a later buffer never waits for an earlier handler: keep it short.
class PipeWireStream {
 public:
  using FrameHandler = std::function<void(const PipeWireFrameView&)>;
  // The stream ended or failed on its own (the desktop stopped sharing, the remote went away).
  using EndHandler = std::function<void(const QString& reason)>;

  struct Options {
    // The most pictures per second the producer should send (0: as many as it likes). A
    // damage-driven producer sends fewer while the screen is still.
    int maxFps = 0;
    // Layouts with alpha first (a window's transparent shadow is only in its alpha).
    bool keepsAlpha = false;
  };

  PipeWireStream();
  ~PipeWireStream();  // stops
  PipeWireStream(const PipeWireStream&) = delete;
  PipeWireStream& operator=(const PipeWireStream&) = delete;

  // Takes the descriptor over (it is closed with the stream, also on failure).
  bool start(int remoteFd, quint32 nodeId, const Options& options, FrameHandler onFrame, EndHandler onEnd,
             QString* error);
  void stop();
  bool isRunning() const;
  // Whether the negotiated buffers are DMA-BUF (read through a mapping of our own).
  bool usesDmaBuf() const;
  // What the stream has done so far (its state, the buffers it brought, why none held a picture
  // we could read): for a wait that ends without one.
  QString account() const;

  // The stream's first frame with a picture: starts, waits at most timeoutMs, stops. Blocking:
  // not on the interface thread. Takes the descriptor over. With keepsAlpha, a layout with alpha
  // is asked for first and the frame keeps it (premultiplied ARGB32); else RGB32.
  static std::optional<PipeWireFrame> firstFrame(int remoteFd, quint32 nodeId, int timeoutMs, QString* error,
                                                 bool keepsAlpha = false);

 private:
  struct Private;
  std::unique_ptr<Private> d;
};
