#include "platform/media/audio_peaks.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace AudioPeaksDetail {

// Opened and probed, or null.
AVFormatContext* openProbed(const QString& path) {
  AVFormatContext* ctx = nullptr;
  const QByteArray url = "file:" + QFile::encodeName(path);
  if (avformat_open_input(&ctx, url.constData(), nullptr, nullptr) < 0) return nullptr;
  if (avformat_find_stream_info(ctx, nullptr) < 0) {
    avformat_close_input(&ctx);
    return nullptr;
  }
  return ctx;
}

struct Reader {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  std::vector<float> converted;
  int channels = 1;  // of the converted, interleaved samples

  ~Reader() {
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format) avformat_close_input(&format);
  }
};

// Converts one decoded frame (or, with a null frame, what the resampler still holds) to packed
// floats and feeds them on. False when the resampler cannot be set up or fails.
bool feedFrame(Reader& r, const AVFrame* frame, AudioPeaks::PeakAccumulator& acc) {
  if (!r.swr) {
    if (!frame) return true;
    AVChannelLayout layout;
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
      av_channel_layout_default(&layout, std::max(1, frame->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
      return false;
    const int rc = swr_alloc_set_opts2(&r.swr, &layout, AV_SAMPLE_FMT_FLT, frame->sample_rate, &layout,
                                       static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    r.channels = std::max(1, layout.nb_channels);
    av_channel_layout_uninit(&layout);
    if (rc < 0 || swr_init(r.swr) < 0) return false;
  }
  const int channels = r.channels;
  const int inSamples = frame ? frame->nb_samples : 0;
  const int capacity = swr_get_out_samples(r.swr, inSamples);
  if (capacity <= 0) return true;
  r.converted.resize(static_cast<size_t>(capacity) * channels);
  uint8_t* out = reinterpret_cast<uint8_t*>(r.converted.data());
  const int produced = swr_convert(r.swr, &out, capacity, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                   inSamples);
  if (produced < 0) return false;
  acc.add(r.converted.data(), static_cast<size_t>(produced) * channels);
  return true;
}

// Drains every frame the decoder has ready. False once decoding has ended or failed.
bool drainDecoder(Reader& r, AudioPeaks::PeakAccumulator& acc) {
  for (;;) {
    const int rc = avcodec_receive_frame(r.codec, r.frame);
    if (rc == AVERROR(EAGAIN)) return true;
    if (rc < 0) return false;
    const bool fed = feedFrame(r, r.frame, acc);
    av_frame_unref(r.frame);
    if (!fed) return false;
  }
}

}  // namespace AudioPeaksDetail

namespace AudioPeaks {

bool isAudioOnlyMedia(const QString& path) {
  AVFormatContext* ctx = AudioPeaksDetail::openProbed(path);
  if (!ctx) return false;
  int video = 0;
  int audio = 0;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* stream = ctx->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++audio;
    // An album cover rides along as a one-picture video stream; it is no video.
    else if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
      ++video;
  }
  avformat_close_input(&ctx);
  return video == 0 && audio > 0;
}

int64_t estimatedSampleCount(double durationSeconds, int sampleRate, int channels) {
  if (!std::isfinite(durationSeconds) || durationSeconds <= 0) return 44100;
  const double rate = sampleRate > 0 ? sampleRate : 44100;
  const double perFrame = channels != 0 ? channels : 2;
  const double estimate = std::trunc(rate * durationSeconds * perFrame);
  // 2^63 is the first double beyond the range; such an estimate says nothing useful.
  if (!std::isfinite(estimate) || estimate >= 9223372036854775808.0 || estimate < 0) return 44100;
  return static_cast<int64_t>(estimate);
}

PeakAccumulator::PeakAccumulator(int64_t estimatedSamples, int targetBucketCount)
    : m_target(std::max(1, targetBucketCount)),
      m_samplesPerBucket(std::max<int64_t>(1, estimatedSamples / std::max(1, targetBucketCount))) {
  m_buckets.reserve(static_cast<size_t>(m_target) * 2 + 2);
}

void PeakAccumulator::add(const float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const float s = samples[i];
    ++m_count;
    if (s > m_max) m_max = s;
    if (s < m_min) m_min = s;
    if (m_count >= m_samplesPerBucket) {
      m_buckets.push_back({m_min, m_max});
      m_count = 0;
      m_min = std::numeric_limits<float>::max();
      m_max = std::numeric_limits<float>::lowest();
      if (m_buckets.size() > static_cast<size_t>(m_target) * 2) mergeNeighbours();
    }
  }
}

void PeakAccumulator::mergeNeighbours() {
  size_t out = 0;
  for (size_t i = 0; i < m_buckets.size(); i += 2, ++out) {
    WaveformBucket b = m_buckets[i];
    if (i + 1 < m_buckets.size()) {
      b.min = std::min(b.min, m_buckets[i + 1].min);
      b.max = std::max(b.max, m_buckets[i + 1].max);
    }
    m_buckets[out] = b;
  }
  m_buckets.resize(out);
  m_samplesPerBucket *= 2;
}

std::vector<WaveformBucket> PeakAccumulator::finish() {
  if (m_count > 0) {
    m_buckets.push_back({m_min, m_max});
    m_count = 0;
    if (m_buckets.size() > static_cast<size_t>(m_target) * 2) mergeNeighbours();
  }
  return std::move(m_buckets);
}

std::vector<WaveformBucket> loadAudioPeaks(const QString& path, int targetBucketCount) {
  using namespace AudioPeaksDetail;
  Reader r;
  r.format = openProbed(path);
  if (!r.format) return {};
  int index = -1;
  for (unsigned i = 0; i < r.format->nb_streams; ++i) {
    if (r.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (index < 0) return {};
  AVStream* stream = r.format->streams[index];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return {};
  r.codec = avcodec_alloc_context3(decoder);
  if (!r.codec || avcodec_parameters_to_context(r.codec, stream->codecpar) < 0 ||
      avcodec_open2(r.codec, decoder, nullptr) < 0)
    return {};
  r.packet = av_packet_alloc();
  r.frame = av_frame_alloc();
  if (!r.packet || !r.frame) return {};
  for (unsigned i = 0; i < r.format->nb_streams; ++i)
    if (static_cast<int>(i) != index) r.format->streams[i]->discard = AVDISCARD_ALL;

  double seconds = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    seconds = stream->duration * av_q2d(stream->time_base);
  else if (r.format->duration != AV_NOPTS_VALUE && r.format->duration > 0)
    seconds = static_cast<double>(r.format->duration) / AV_TIME_BASE;
  PeakAccumulator acc(estimatedSampleCount(seconds, stream->codecpar->sample_rate, stream->codecpar->ch_layout.nb_channels),
                      targetBucketCount);

  // A read or decode error ends the pass; what was gathered so far is kept.
  bool decoding = true;
  while (decoding && av_read_frame(r.format, r.packet) >= 0) {
    if (r.packet->stream_index == index) {
      // A damaged packet is refused and skipped, as a reader skips a buffer it cannot copy.
      (void)avcodec_send_packet(r.codec, r.packet);
      decoding = drainDecoder(r, acc);
    }
    av_packet_unref(r.packet);
  }
  if (decoding && avcodec_send_packet(r.codec, nullptr) >= 0) drainDecoder(r, acc);
  if (r.swr) feedFrame(r, nullptr, acc);
  return acc.finish();
}

}  // namespace AudioPeaks
