#include "platform/media/video_frame_grabber.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace VideoFrameGrabber {
namespace {

struct GrabberInput {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int stream = -1;
  ~GrabberInput() {
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

bool openGrabberInput(const QString& path, GrabberInput& in) {
  const QByteArray url = "file:" + QFile::encodeName(path);
  if (avformat_open_input(&in.format, url.constData(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(in.format, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  in.stream = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (in.stream < 0 || !decoder) return false;
  // Cover art is a picture, not a frame of the movie.
  if (in.format->streams[in.stream]->disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
  in.codec = avcodec_alloc_context3(decoder);
  if (!in.codec) return false;
  if (avcodec_parameters_to_context(in.codec, in.format->streams[in.stream]->codecpar) < 0) return false;
  in.codec->thread_count = 1;  // thumbnail jobs already run side by side
  return avcodec_open2(in.codec, decoder, nullptr) >= 0;
}

// Clockwise degrees (0, 90, 180, 270) that show the frame upright.
int uprightRotation(const AVStream* stream) {
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  if (!matrix) return 0;
  const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
  if (std::isnan(counterClockwise)) return 0;
  int clockwise = int(std::lround(-counterClockwise / 90.0)) * 90;
  clockwise %= 360;
  if (clockwise < 0) clockwise += 360;
  return clockwise;
}

// Decodes from the current position until a frame at or after `target` (stream time base).
std::unique_ptr<AVFrame, FrameFree> decodeFrom(GrabberInput& in, int64_t target) {
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  bool draining = false;
  while (true) {
    if (!draining) {
      const int read = av_read_frame(in.format, packet.get());
      if (read < 0) {
        draining = true;
        avcodec_send_packet(in.codec, nullptr);
      } else {
        if (packet->stream_index == in.stream) avcodec_send_packet(in.codec, packet.get());
        av_packet_unref(packet.get());
      }
    }
    while (true) {
      const int got = avcodec_receive_frame(in.codec, frame.get());
      if (got == AVERROR(EAGAIN)) break;
      if (got < 0) return nullptr;  // end of stream or a decoding error
      const int64_t pts = frame->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE || pts >= target) return frame;
      av_frame_unref(frame.get());
    }
  }
}

std::unique_ptr<AVFrame, FrameFree> frameAt(GrabberInput& in, double seconds) {
  const AVStream* stream = in.format->streams[in.stream];
  const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  const int64_t target = start + av_rescale_q(int64_t(std::llround(seconds * 1e6)), AVRational{1, 1000000},
                                              stream->time_base);
  if (av_seek_frame(in.format, in.stream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(in.format, in.stream, start, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return nullptr;
  avcodec_flush_buffers(in.codec);
  return decodeFrom(in, target);
}

// The frame turned clockwise by `rotation` (0, 90, 180, 270), 32-bit pixels.
Frame rotated(const Frame& in, int rotation) {
  if (rotation == 0) return in;
  const int w = in.size.width(), h = in.size.height();
  const bool quarter = rotation == 90 || rotation == 270;
  Frame out{quarter ? QSize(h, w) : in.size, QByteArray(in.pixels.size(), Qt::Uninitialized)};
  const auto* src = reinterpret_cast<const uint32_t*>(in.pixels.constData());
  auto* dst = reinterpret_cast<uint32_t*>(out.pixels.data());
  const int ow = out.size.width();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int nx = x, ny = y;
      if (rotation == 90) nx = h - 1 - y, ny = x;
      else if (rotation == 180) nx = w - 1 - x, ny = h - 1 - y;
      else if (rotation == 270) nx = y, ny = w - 1 - x;
      dst[ny * ow + nx] = src[y * w + x];
    }
  }
  return out;
}

std::optional<Frame> toFrame(const AVFrame* frame, const AVRational sampleAspect, int rotation, const QSize& maxSize) {
  double displayWidth = frame->width;
  if (sampleAspect.num > 0 && sampleAspect.den > 0) displayWidth *= av_q2d(sampleAspect);
  const bool quarterTurn = rotation == 90 || rotation == 270;
  const double uprightW = quarterTurn ? frame->height : displayWidth;
  const double uprightH = quarterTurn ? displayWidth : frame->height;
  const double scale = std::min({1.0, maxSize.width() / uprightW, maxSize.height() / uprightH});
  const QSize target(std::max(1, int(std::lround(uprightW * scale))), std::max(1, int(std::lround(uprightH * scale))));
  const QSize scaled = quarterTurn ? target.transposed() : target;

  SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), scaled.width(),
                                   scaled.height(), AV_PIX_FMT_BGR0, SWS_AREA | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  if (!sws) return std::nullopt;
  // The scaler's fast unscaled path mishandles widths it does not divide evenly (stores past the
  // end, or leaves the last pixels unset): the exact path is asked for, and it writes into a
  // padded buffer all the same; the frame keeps only the picture.
  const qsizetype bytes = qsizetype(scaled.width()) * scaled.height() * 4;
  Frame out{scaled, QByteArray(bytes + 256, Qt::Uninitialized)};
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
  int strides[4] = {scaled.width() * 4, 0, 0, 0};
  const int rows = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(sws);
  out.pixels.truncate(bytes);
  if (rows <= 0) return std::nullopt;
  // The fourth byte is left unset by the scaler: opaque.
  for (qsizetype i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = char(0xff);
  return rotated(out, rotation);
}

}  // namespace

std::optional<Frame> frame(const QString& path, const QList<double>& secondsInOrder, const QSize& maxSize) {
  GrabberInput in;
  if (!openGrabberInput(path, in)) return std::nullopt;
  const AVStream* stream = in.format->streams[in.stream];
  for (const double seconds : secondsInOrder) {
    const auto decoded = frameAt(in, seconds);
    if (!decoded) continue;
    const AVRational sar = decoded->sample_aspect_ratio.num > 0 ? decoded->sample_aspect_ratio
                                                                 : stream->codecpar->sample_aspect_ratio;
    if (auto image = toFrame(decoded.get(), sar, uprightRotation(stream), maxSize)) return image;
  }
  return std::nullopt;
}

}  // namespace VideoFrameGrabber
