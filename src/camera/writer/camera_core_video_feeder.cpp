#include "camera/writer/camera_core_video_feeder.h"

#include "platform/foundation/scheduler.h"
#include "platform/media/movie_writer.h"

#include <algorithm>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// Frames the writer's own queue holds beyond ours, plus the one being converted.
constexpr int kWriterQueueFrames = 8;
constexpr qint64 kPendingBytesLimit = qint64(256) << 20;

class WriterVideoInput : public CameraCoreVideoFeeder::Input {
 public:
  explicit WriterVideoInput(std::shared_ptr<MovieWriterInput> input) : m_input(std::move(input)) {}
  bool isReadyForMoreMediaData() const override { return m_input->isReadyForMoreMediaData(); }
  bool append(const PixelBuffer& pixels, MediaTime time) override { return m_input->appendPixelBuffer(pixels, time); }
  void requestMediaDataWhenReady(SerialQueue* queue, std::function<void()> block) override {
    m_input->requestMediaDataWhenReady(queue, std::move(block));
  }

 private:
  std::shared_ptr<MovieWriterInput> m_input;
};

int queueCapacity(int width, int height, int frameRate) {
  const qint64 frameBytes = std::max<qint64>(1, qint64(width) * height * 3 / 2);
  const int byMemory = int(std::max<qint64>(8, kPendingBytesLimit / frameBytes));
  return std::clamp(2 * std::max(frameRate, 1), 8, byMemory);
}

}  // namespace

std::shared_ptr<CameraCoreVideoFeeder> CameraCoreVideoFeeder::make(std::shared_ptr<MovieWriterInput> input,
                                                                   SerialQueue* queue, int width, int height,
                                                                   int frameRate) {
  return make(std::make_shared<WriterVideoInput>(std::move(input)), queue, width, height, frameRate);
}

std::shared_ptr<CameraCoreVideoFeeder> CameraCoreVideoFeeder::make(std::shared_ptr<Input> input, SerialQueue* queue,
                                                                   int width, int height, int frameRate) {
  return std::shared_ptr<CameraCoreVideoFeeder>(new CameraCoreVideoFeeder(std::move(input), queue, width, height, frameRate));
}

CameraCoreVideoFeeder::CameraCoreVideoFeeder(std::shared_ptr<Input> input, SerialQueue* queue, int width, int height,
                                             int frameRate)
    : m_input(std::move(input)),
      m_queue(queue),
      m_capacity(queueCapacity(width, height, frameRate)),
      m_pool(width, height, PixelBuffer::Format::nv12, m_capacity + kWriterQueueFrames) {}

CameraCoreVideoFeeder::~CameraCoreVideoFeeder() { sws_freeContext(m_sws); }

void CameraCoreVideoFeeder::start() {
  std::weak_ptr<CameraCoreVideoFeeder> weak = weak_from_this();
  m_input->requestMediaDataWhenReady(m_queue, [weak] {
    if (auto self = weak.lock()) self->drainPending();
  });
}

PixelBuffer CameraCoreVideoFeeder::converted(const PixelBuffer& frame) {
  if (frame.isNull() || frame.format() != PixelBuffer::Format::bgra) return frame;  // nothing to gain
  if (frame.width() != m_pool.width() || frame.height() != m_pool.height()) return frame;
  PixelBuffer out = m_pool.create();
  if (out.isNull()) return out;
  if (!m_sws || m_swsWidth != frame.width() || m_swsHeight != frame.height()) {
    sws_freeContext(m_sws);
    m_sws = sws_alloc_context();
    if (!m_sws) return {};
    av_opt_set_int(m_sws, "srcw", frame.width(), 0);
    av_opt_set_int(m_sws, "srch", frame.height(), 0);
    av_opt_set_int(m_sws, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(m_sws, "dstw", frame.width(), 0);
    av_opt_set_int(m_sws, "dsth", frame.height(), 0);
    av_opt_set_int(m_sws, "dst_format", AV_PIX_FMT_NV12, 0);
    av_opt_set_int(m_sws, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(m_sws, "threads", 2, 0);
    if (sws_init_context(m_sws, nullptr, nullptr) < 0) {
      sws_freeContext(m_sws);
      m_sws = nullptr;
      return {};
    }
    m_swsWidth = frame.width();
    m_swsHeight = frame.height();
  }
  AVFrame* src = av_frame_alloc();
  AVFrame* dst = av_frame_alloc();
  if (!src || !dst) {
    av_frame_free(&src);
    av_frame_free(&dst);
    return {};
  }
  src->format = AV_PIX_FMT_BGRA;
  src->width = frame.width();
  src->height = frame.height();
  src->data[0] = frame.data(0);
  src->linesize[0] = frame.bytesPerRow(0);
  dst->format = AV_PIX_FMT_NV12;
  dst->width = out.width();
  dst->height = out.height();
  for (int p = 0; p < 2; ++p) {
    dst->data[p] = out.data(p);
    dst->linesize[p] = out.bytesPerRow(p);
  }
  // The scaler fills a frame that owns a buffer and allocates one for a frame that owns none: the
  // pooled picture is lent as that buffer (released with the frame, never freed by it).
  const size_t outBytes = size_t(out.bytesPerRow(1)) * size_t((out.height() + 1) / 2) +
                          size_t(out.data(1) - out.data(0));
  dst->buf[0] = av_buffer_create(out.data(0), outBytes, [](void*, uint8_t*) {}, nullptr, 0);
  src->buf[0] = av_buffer_create(frame.data(0), size_t(frame.bytesPerRow(0)) * size_t(frame.height()),
                                 [](void*, uint8_t*) {}, nullptr, AV_BUFFER_FLAG_READONLY);
  if (!dst->buf[0] || !src->buf[0]) {
    av_frame_free(&src);
    av_frame_free(&dst);
    return {};
  }
  const int rc = sws_scale_frame(m_sws, dst, src);
  av_frame_free(&src);
  av_frame_free(&dst);
  return rc < 0 ? PixelBuffer() : out;
}

void CameraCoreVideoFeeder::append(const PixelBuffer& frame, MediaTime time) {
  ++m_framesIn;
  if (frame.isNull() || !time.isValid()) {
    ++m_framesDropped;
    return;
  }
  // Room for it first: a full queue drops the newest frame, keeping the run already queued whole.
  drainPending();
  if (int(m_pending.size()) >= m_capacity) {
    ++m_framesDropped;
    return;
  }
  PixelBuffer pixels = converted(frame);
  if (pixels.isNull()) {
    ++m_framesDropped;
    return;
  }
  m_pending.push_back(Pending{std::move(pixels), time});
  drainPending();
}

void CameraCoreVideoFeeder::drainPending() {
  while (!m_pending.empty() && m_input->isReadyForMoreMediaData()) {
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    if (m_input->append(next.pixels, next.time)) ++m_framesWritten;
    else ++m_framesDropped;
  }
}

QString CameraCoreVideoFeeder::summary() const {
  return QStringLiteral("%1 in, %2 written, %3 dropped, %4 left")
      .arg(m_framesIn)
      .arg(m_framesWritten)
      .arg(m_framesDropped)
      .arg(m_pending.size());
}
