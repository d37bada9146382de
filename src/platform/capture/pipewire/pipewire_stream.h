#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One frame of a PipeWire video stream, copied out of the stream's buffer.
struct PipeWireFrame {
  QImage image;            // the frame's pixels, cut to the stream's crop region when it has one
  QRect crop;              // that region within the full buffer (the whole buffer without one)
  QSize bufferSize;        // the negotiated frame size
  quint64 sequence = 0;    // counts the frames this stream delivered, from 1
  qint64 timestampNs = 0;  // the buffer's presentation time, else the monotonic clock
  std::optional<QPoint> cursor;  // the pointer's position when the stream sends cursor metadata
};

// A consumer of one PipeWire video stream: connects to a PipeWire remote (the descriptor the
// desktop portal opened for us) and the stream's node, negotiates a raw format we can read
// (32-bit BGRx/BGRA/RGBx/RGBA or 24-bit RGB/BGR) with buffers in shared memory (MemFd or
// MemPtr), and hands every frame with content to the frame handler, on the stream's own thread,
// until stopped. A later frame never waits for an earlier handler: keep it short.
class PipeWireStream {
 public:
  using FrameHandler = std::function<void(const PipeWireFrame&)>;
  // The stream ended or failed on its own (the desktop stopped sharing, the remote went away).
  using EndHandler = std::function<void(const QString& reason)>;

  PipeWireStream();
  ~PipeWireStream();  // stops
  PipeWireStream(const PipeWireStream&) = delete;
  PipeWireStream& operator=(const PipeWireStream&) = delete;

  // Takes the descriptor over (it is closed with the stream, also on failure).
  bool start(int remoteFd, quint32 nodeId, FrameHandler onFrame, EndHandler onEnd, QString* error);
  void stop();
  bool isRunning() const;

  // The stream's first frame with content: starts, waits at most timeoutMs, stops. Blocking: not
  // on the interface thread. Takes the descriptor over.
  static std::optional<PipeWireFrame> firstFrame(int remoteFd, quint32 nodeId, int timeoutMs, QString* error);

 private:
  struct Private;
  std::unique_ptr<Private> d;
};
