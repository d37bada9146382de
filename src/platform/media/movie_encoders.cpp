#include "platform/media/movie_encoders.h"
#include "platform/media/bgra_to_i420.h"
#include "platform/media/encoder_thread_priority.h"
#include "platform/media/h264_repeat_pictures.h"
#include "platform/media/hevc_repeat_pictures.h"

#include "platform/media/ffmpeg_support.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}


#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

using FFmpegSupport::errorText;

namespace {
// Encoders this process is told to treat as missing ("libx265,libx264"): how a machine without
// one is reproduced where the library is installed.
bool encoderDisabledByEnvironment(const char* name) {
  const QByteArray list = qgetenv("QUILLORA_UNAVAILABLE_ENCODERS");
  if (list.isEmpty()) return false;
  for (const QByteArray& entry : list.split(','))
    if (entry.trimmed() == name) return true;
  return false;
}

// Where the encoder's parameter sets leave no room for repeats of our own (another build of it),
// it encodes every repeat: "1" reproduces that here.
bool repeatsEncodedByEnvironment() { return qgetenv("QUILLORA_ENCODER_ENCODES_REPEATS") == "1"; }

const AVCodec* findNamedEncoder(const char* name) {
  if (encoderDisabledByEnvironment(name)) return nullptr;
  return avcodec_find_encoder_by_name(name);
}
}  // namespace

bool movieVideoEncoderAccepts(VideoCodec codec, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (!findNamedEncoder(codec == VideoCodec::hevc ? "libx265" : "libx264")) return false;
  // x265 encodes 4:2:0 in 8×8 blocks: it refuses odd sides and pictures under one block.
  if (codec == VideoCodec::hevc && (width % 2 || height % 2 || width < 8 || height < 8)) return false;
  return true;
}

MovieTrackEncoder::~MovieTrackEncoder() {
  avcodec_free_context(&m_codec);
  av_packet_free(&m_packet);
}

const AVCodec* MovieTrackEncoder::allocateTrack(AVFormatContext* format, const char* encoderName, AVFrame** frame,
                                                QString* error) {
  m_format = format;
  const AVCodec* codec = findNamedEncoder(encoderName);
  if (!codec) {
    *error = QStringLiteral("encoder %1 is not available").arg(QLatin1String(encoderName));
    return nullptr;
  }
  m_stream = avformat_new_stream(format, nullptr);
  m_codec = avcodec_alloc_context3(codec);
  m_packet = av_packet_alloc();
  *frame = av_frame_alloc();
  if (!m_stream || !m_codec || !m_packet || !*frame) {
    *error = QStringLiteral("out of memory");
    return nullptr;
  }
  return codec;
}

bool MovieTrackEncoder::openTrack(const AVCodec* codec, const char* encoderName, QString* error) {
  int rc = avcodec_open2(m_codec, codec, nullptr);
  if (rc < 0) {
    *error = QStringLiteral("cannot open %1: %2").arg(QLatin1String(encoderName), errorText(rc));
    return false;
  }
  rc = avcodec_parameters_from_context(m_stream->codecpar, m_codec);
  if (rc < 0) {
    *error = errorText(rc);
    return false;
  }
  return true;
}

double MovieTrackEncoder::primingSeconds() const {
  if (!m_codec || m_codec->codec_type != AVMEDIA_TYPE_AUDIO || m_codec->sample_rate <= 0) return 0;
  return double(std::max(0, m_codec->initial_padding)) / m_codec->sample_rate;
}

void MovieTrackEncoder::setLeadIn(double seconds) {
  m_leadIn = m_codec->time_base.num == 1 ? movieLeadInUnits(seconds, m_codec->time_base.den)
                                         : std::llround(seconds * m_codec->time_base.den / m_codec->time_base.num);
}

int64_t movieLeadInUnits(double seconds, int timescale) { return std::llround(seconds * timescale); }

double movieAudioPrimingSeconds(int sampleRate, int channels) {
  if (sampleRate <= 0) return 0;
  static std::mutex mutex;
  static std::map<std::pair<int, int>, int> known;
  std::lock_guard lock(mutex);
  const auto key = std::make_pair(sampleRate, std::clamp(channels, 1, 2));
  auto found = known.find(key);
  if (found == known.end()) {
    // Asked of the encoder itself, opened as MovieAudioEncoder opens it.
    int priming = 0;
    if (const AVCodec* codec = avcodec_find_encoder_by_name("aac")) {
      AVCodecContext* context = avcodec_alloc_context3(codec);
      if (context) {
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->sample_rate = sampleRate;
        av_channel_layout_default(&context->ch_layout, key.second);
        context->time_base = AVRational{1, sampleRate};
        if (avcodec_open2(context, codec, nullptr) >= 0) priming = std::max(0, context->initial_padding);
        avcodec_free_context(&context);
      }
    }
    found = known.emplace(key, priming).first;
  }
  return double(found->second) / sampleRate;
}

bool MovieTrackEncoder::sendAndWrite(AVFrame* frame) {
  int rc = avcodec_send_frame(m_codec, frame);
  if (rc < 0 && rc != AVERROR_EOF) {
    m_error = QStringLiteral("encoder refused a frame: ") + errorText(rc);
    return false;
  }
  for (;;) {
    rc = avcodec_receive_packet(m_codec, m_packet);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) {
      m_error = QStringLiteral("encoder failed: ") + errorText(rc);
      return false;
    }
    const int64_t pts = retime(m_packet);
    const bool key = m_packet->flags & AV_PKT_FLAG_KEY;
    if (!writePacket(m_packet) || !packetWritten(pts, key)) return false;
  }
}

bool MovieTrackEncoder::writePacket(AVPacket* packet, bool prepare) {
  // The mp4 muxer aborts the process on a sample that does not move its track forward (or on a
  // track that starts below zero once fragments are cut), so no such packet reaches it.
  if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
  if (packet->dts < 0 || (m_lastDts != AV_NOPTS_VALUE && packet->dts <= m_lastDts)) {
    packet->dts = m_lastDts == AV_NOPTS_VALUE ? 0 : m_lastDts + 1;
    if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) packet->pts = packet->dts;
  }
  m_lastDts = packet->dts;
  if (prepare && !preparePacket(packet)) {
    av_packet_unref(packet);
    m_error = QStringLiteral("out of memory");
    return false;
  }
  av_packet_rescale_ts(packet, m_codec->time_base, m_stream->time_base);
  packet->stream_index = m_stream->index;
  int rc;
  if (m_muxLock) {
    std::lock_guard lock(*m_muxLock);
    rc = av_write_frame(m_format, packet);
  } else {
    rc = av_write_frame(m_format, packet);
  }
  av_packet_unref(packet);
  if (rc < 0) {
    m_error = QStringLiteral("writing failed: ") + errorText(rc);
    m_writeErrorCode = rc;
    return false;
  }
  ++m_packets;
  return true;
}

// --- video ---------------------------------------------------------------------------------

MovieVideoEncoder::~MovieVideoEncoder() {
  sws_freeContext(m_sws);
  av_frame_free(&m_frame);
}

bool MovieVideoEncoder::open(AVFormatContext* format, const MovieVideoSettings& s, QString* error) {
  const char* name = s.codec == VideoCodec::hevc ? "libx265" : "libx264";
  const AVCodec* codec = allocateTrack(format, name, &m_frame, error);
  if (!codec) return false;
  const int fps = std::clamp(s.expectedFrameRate, 1, 600);
  m_frameDuration = std::max<int64_t>(1, (600 + fps / 2) / fps);
  // A key frame at least every two seconds: a crash loses at most the open fragment.
  int keyInterval = 2 * fps;
  if (s.maxKeyFrameInterval) keyInterval = std::min(keyInterval, std::max(1, *s.maxKeyFrameInterval));

  m_codec->width = s.width;
  m_codec->height = s.height;
  m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
  m_codec->time_base = AVRational{1, kMovieVideoTimescale};
  m_codec->framerate = AVRational{fps, 1};
  m_codec->bit_rate = s.averageBitRate;
  m_codec->gop_size = keyInterval;
  m_codec->thread_count = FFmpegSupport::availableCores();
  // x264 would take a frame thread for each core, and each holds one more picture back, which a
  // still screen pays for in pictures handed to it again (see repeat()): on fifteen cores twenty
  // a second. It is given what a moving picture of this size and rate needs twice over (a thread
  // keeps up with at least 1080p at 30 a second: four for 1080p at 60), never fewer than two.
  if (s.codec == VideoCodec::h264) {
    const double pixelsPerSecond = double(s.width) * double(s.height) * fps;
    const int needed = std::max(2, int(std::ceil(pixelsPerSecond / (1920.0 * 1080.0 * 15.0))));
    m_codec->thread_count = std::min(m_codec->thread_count, needed);
  }
  // No reordered frames: a fragment then ends exactly at a key frame and timestamps stay simple.
  m_codec->max_b_frames = 0;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(m_codec->priv_data, "preset", "veryfast", 0);
  if (s.codec == VideoCodec::h264) {
    // Frames reach the file (and survive a crash) sooner. The encoder holds as many pictures as
    // its rate-control lookahead plus its frame threads less one, and on a still screen each
    // held picture costs one more picture handed to it to bring them out once the file lags
    // (see repeat()): seven pictures of lookahead instead of the preset's ten. Those pictures
    // are also what refines a changed picture that then stays on screen: a page of text held
    // at ~48 dB with ten on two cores keeps ~45 with seven, ~40 with six and ~37 with five,
    // while a moving screen loses under 0.4 dB.
    // force-cfr: the stream's own timing (its parameter sets' VUI) states the recording's rate
    // instead of the 1/600 time base the timestamps use; a player that reads the bare stream
    // would otherwise show each frame for 1/600 s.
    av_opt_set(m_codec->priv_data, "x264-params", "sync-lookahead=0:force-cfr=1:rc-lookahead=7", 0);
  }
  if (s.codec == VideoCodec::h264) {
    if (s.highProfile) av_opt_set(m_codec->priv_data, "profile", "high", 0);
  } else {
    // What lets repeats be written into the stream: no temporal motion vector prediction (a
    // repeat's skipped blocks would take their motion from the picture before, and a repeat
    // without it would forbid the encoder's next picture to predict motion from the pictures
    // before the repeat), and one reference picture (a motion vector predicted from a block
    // that refers to another picture is scaled by the pictures' distances, which repeats change).
    // Few pictures held: the preset's rate-control lookahead (15) and a frame thread for every
    // few cores held twenty and more, which a slow encoder turns into seconds of the screen not
    // yet in the file (lost in a crash, while the pictures that fall out of the lag bound are let
    // go). Without lookahead (and the slice decisions and tree that need it) and with two frame
    // threads it holds one picture; a single frame thread holds none but encodes a third fewer
    // pictures on two and four cores, which a screen at 30 a second then loses as drops
    // (bench/record-hevc-pace). At equal bit rate the screen's pictures keep their quality
    // (bench/hevc-quality). The picture handed again to bring the held one out on a still screen
    // is coded coarsest (sendAt), and sample-adaptive offsets are left to key frames: an offset
    // on that picture would refine it unlike the one it repeats.
    av_opt_set(m_codec->priv_data, "x265-params",
               "log-level=error:temporal-mvp=0:ref=1:rc-lookahead=0:b-adapt=0:scenecut=0:cutree=0:frame-threads=2:selective-sao=1", 0);
    m_codec->codec_tag = MKTAG('h', 'v', 'c', '1');
    // A key frame the writer asks for (see sendAt) is one a fragment, a seek and a crash's
    // recovery can start at: an IDR picture, not an I slice that keeps the pictures before it.
    av_opt_set_int(m_codec->priv_data, "forced-idr", 1, 0);
  }
  // The encoder starts its worker threads as it opens; they inherit the opening thread's priority.
  m_yieldsToCapture = s.yieldsToCapture;
  bool opened = false;
  if (m_yieldsToCapture) EncoderThreadPriority::runLowered([&] { opened = openTrack(codec, name, error); });
  else opened = openTrack(codec, name, error);
  if (!opened) return false;
  if (s.codec == VideoCodec::hevc) m_stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
  m_stream->time_base = AVRational{1, kMovieVideoTimescale};
  m_stream->avg_frame_rate = AVRational{fps, 1};
  m_keyIntervalPts = int64_t(keyInterval) * m_frameDuration;
  // Without reordering a repeat is a picture of skipped blocks written here, for a few bytes and
  // no encoding at all.
  if (s.codec == VideoCodec::h264) m_repeats = std::make_unique<H264RepeatPictures>();
  else m_repeats = std::make_unique<HevcRepeatPictures>();
  if (m_codec->max_b_frames != 0 || repeatsEncodedByEnvironment() ||
      !m_repeats->start(m_codec->extradata, m_codec->extradata_size))
    m_repeats.reset();

  m_frame->format = m_codec->pix_fmt;
  m_frame->width = s.width;
  m_frame->height = s.height;
  const int rc = av_frame_get_buffer(m_frame, 0);
  if (rc < 0) {
    *error = errorText(rc);
    return false;
  }
  return true;
}

bool MovieVideoEncoder::ensureScaler(const PixelBuffer& pixels) {
  if (m_sws && pixels.width() == m_srcWidth && pixels.height() == m_srcHeight && pixels.format() == m_srcFormat)
    return true;
  sws_freeContext(m_sws);
  m_sws = sws_alloc_context();
  if (!m_sws) return false;
  const AVPixelFormat src = pixels.format() == PixelBuffer::Format::bgra ? AV_PIX_FMT_BGRA : AV_PIX_FMT_NV12;
  av_opt_set_int(m_sws, "srcw", pixels.width(), 0);
  av_opt_set_int(m_sws, "srch", pixels.height(), 0);
  av_opt_set_int(m_sws, "src_format", src, 0);
  av_opt_set_int(m_sws, "dstw", m_codec->width, 0);
  av_opt_set_int(m_sws, "dsth", m_codec->height, 0);
  av_opt_set_int(m_sws, "dst_format", m_codec->pix_fmt, 0);
  av_opt_set_int(m_sws, "sws_flags", SWS_BILINEAR, 0);
  av_opt_set_int(m_sws, "threads", std::clamp(FFmpegSupport::availableCores(), 1, 4), 0);
  if (sws_init_context(m_sws, nullptr, nullptr) < 0) {
    sws_freeContext(m_sws);
    m_sws = nullptr;
    return false;
  }
  m_srcWidth = pixels.width();
  m_srcHeight = pixels.height();
  m_srcFormat = pixels.format();
  return true;
}

bool MovieVideoEncoder::encode(const PixelBuffer& pixels, int64_t pts600) {
  if (pixels.isNull()) return true;
  if (m_lastPicture != 0 && pixels.pictureId() == m_lastPicture) return repeat(m_frame, pts600);
  int rc = av_frame_make_writable(m_frame);
  if (rc < 0) {
    m_error = errorText(rc);
    return false;
  }
  if (!convertDirectly(pixels)) {
    if (!ensureScaler(pixels)) {
      m_error = QStringLiteral("cannot convert %1x%2 frames").arg(pixels.width()).arg(pixels.height());
      return false;
    }
    rc = scale(pixels);
    if (rc < 0) {
      m_error = QStringLiteral("conversion failed: ") + errorText(rc);
      return false;
    }
  }
  m_lastConverted.reset();
  m_lastPicture = pixels.pictureId();
  return sendAt(m_frame, nextPts(pts600));
}

bool MovieVideoEncoder::encodeConverted(const std::shared_ptr<AVFrame>& frame, int64_t pts600) {
  if (!frame) return true;
  if (frame == m_lastConverted) return repeat(frame.get(), pts600);
  m_lastConverted = frame;
  m_lastPicture = 0;
  return sendAt(frame.get(), nextPts(pts600));
}

int64_t MovieVideoEncoder::nextPts(int64_t pts600) {
  if (m_lastPts < 0) {
    m_lastPts = 0;
    return 0;
  }
  pts600 += m_leadIn;
  if (pts600 <= m_lastPts) {
    // A picture timed into the tick a repeat already took (the source changed, its clock another
    // one's): a repeat still waiting for its picture's packet gives the tick up; one in the file
    // keeps it, and the picture takes the next tick. Never two samples in one tick, nor a time
    // going back.
    if (!m_pending.empty() && !m_pending.back().repeats.empty() && m_pending.back().repeats.back() == m_lastPts) {
      m_pending.back().repeats.pop_back();
      const int64_t before = m_pending.back().repeats.empty() ? m_pending.back().pts : m_pending.back().repeats.back();
      m_writtenRepeatsTime -= m_lastPts - before;
      pts600 = m_lastPts;
    } else {
      pts600 = m_lastPts + m_frameDuration;
    }
  }
  m_lastPts = pts600;
  return pts600;
}

bool MovieVideoEncoder::sendAt(AVFrame* frame, int64_t pts, bool again) {
  frame->pts = pts;
  if (!repeatsWritten()) {
    m_sentPts.push_back(pts);
    return sendAndWrite(frame);
  }
  // The encoder's clock leaves out the ticks of written repeats: its rate control then gives
  // each picture the bits of one tick, as in a movie without repeats, instead of the time the
  // repeats took (which would spend them on pictures of ever finer quality, and the CPU that
  // costs). Each packet is stamped back with its picture's time as it comes out.
  frame->pts = pts - m_writtenRepeatsTime;
  // The encoder counts its key frame interval in the pictures it sees, which a still screen
  // leaves far apart: the interval is kept in movie time here.
  if (pts - m_lastKeyPts >= m_keyIntervalPts) {
    frame->pict_type = AV_PICTURE_TYPE_I;
    m_lastKeyPts = pts;
  }
  m_pending.push_back(Pending{pts, {}, again});
  m_repeatRun = 0;
  if (m_fillers > 0) --m_fillers;
  // An HEVC picture handed again only to bring out the one before it (x265's second frame
  // thread holds one) shows nothing new: coarsest, so that it decodes as the picture it repeats,
  // as the writer's own repeats do, not as a refinement of it. Every HEVC picture carries its
  // region (the others at no offset): x265 keeps room for the offsets only in pictures made for
  // a first picture that had them, and writes into a recycled one that has none.
  const bool regions = m_codec->codec_id == AV_CODEC_ID_HEVC &&
                       av_frame_new_side_data(frame, AV_FRAME_DATA_REGIONS_OF_INTEREST, sizeof(AVRegionOfInterest));
  if (regions) {
    const bool coarse = again && frame->pict_type != AV_PICTURE_TYPE_I;
    auto* region = reinterpret_cast<AVRegionOfInterest*>(
        av_frame_get_side_data(frame, AV_FRAME_DATA_REGIONS_OF_INTEREST)->data);
    *region = AVRegionOfInterest{sizeof(AVRegionOfInterest), 0, frame->height, 0, frame->width,
                                 AVRational{coarse ? 1 : 0, 1}};
  }
  const bool ok = sendAndWrite(frame);
  if (regions) av_frame_remove_side_data(frame, AV_FRAME_DATA_REGIONS_OF_INTEREST);
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  return ok;
}

bool MovieVideoEncoder::repeat(AVFrame* last, int64_t pts600) {
  // A tick whose time a picture moved to the next tick has taken: the repeat adds nothing, and
  // the picture's sample lasts into its place.
  if (m_lastPts >= 0 && pts600 + m_leadIn <= m_lastPts) return true;
  const int64_t previous = std::max<int64_t>(0, m_lastPts);
  const int64_t pts = nextPts(pts600);
  if (!repeatsWritten()) return sendAt(last, pts, true);
  // Its place in the file is right after the picture it repeats, which the encoder may still hold:
  // it holds the last few pictures it was given (lookahead, frame threads) until it is given more,
  // and on a still screen it is given none. Once a picture it holds lags by the lag bound, the
  // next repeats go to the encoder, as many as it holds, which brings out everything before them;
  // a still screen then costs the encoder that many pictures for each change instead of every
  // tick. The repeats it then holds show nothing new, and wait for the next change.
  if (const Pending* held = oldestHeldNewPicture(); m_fillers == 0 && held && pts - held->pts >= kMovieMaxLagPts)
    m_fillers = int(m_pending.size());
  if (m_fillers > 0 || pts - m_lastKeyPts >= m_keyIntervalPts || m_repeatRun >= m_repeats->longestRun())
    return sendAt(last, pts, true);
  ++m_repeatRun;
  m_writtenRepeatsTime += pts - previous;
  if (m_pending.empty()) return writeRepeat(pts);
  m_pending.back().repeats.push_back(pts);
  return true;
}

bool MovieVideoEncoder::writeRepeat(int64_t pts, std::optional<int64_t> next) {
  const std::vector<uint8_t> bytes = m_repeats->nextRepeat();
  AVPacket* packet = av_packet_alloc();
  if (!packet || av_new_packet(packet, int(bytes.size())) < 0) {
    av_packet_free(&packet);
    m_error = QStringLiteral("out of memory");
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), packet->data);
  packet->pts = packet->dts = pts;
  packet->duration = durationUntil(pts, next);
  const bool ok = writePacket(packet, false);
  av_packet_free(&packet);
  return ok;
}

int64_t MovieVideoEncoder::retime(AVPacket* packet) {
  if (!repeatsWritten()) {
    // Every tick is a picture of the encoder's, each lasting until the next one it holds.
    while (!m_sentPts.empty() && m_sentPts.front() <= packet->pts) m_sentPts.pop_front();
    packet->duration = durationUntil(packet->pts, m_sentPts.empty() ? std::nullopt : std::optional(m_sentPts.front()));
    return packet->pts;
  }
  if (m_pending.empty()) return packet->pts;
  const Pending& picture = m_pending.front();
  packet->pts = packet->dts = picture.pts;
  packet->duration =
      durationUntil(picture.pts, picture.repeats.empty() ? pendingPts(1) : std::optional(picture.repeats.front()));
  return packet->pts;
}

// A sample lasts until the next one, where that is known already (the encoder holds the pictures
// after it, or repeats follow it): the muxer ends a fragment at whichever track's packet finds it
// long enough, most often the sound's, and takes the last picture's duration as where the next
// one starts, so that after ticks a busy machine skipped, a tick's duration would move the next
// picture up by them.
int64_t MovieVideoEncoder::durationUntil(int64_t pts, std::optional<int64_t> next) const {
  return next && *next > pts ? *next - pts : m_frameDuration;
}

bool MovieVideoEncoder::packetWritten(int64_t pts, bool key) {
  if (!repeatsWritten()) return true;
  if (key) m_lastKeyPts = std::max(m_lastKeyPts, pts);
  while (!m_pending.empty() && m_pending.front().pts <= pts) {
    const std::vector<int64_t> repeats = std::move(m_pending.front().repeats);
    m_pending.pop_front();
    for (size_t i = 0; i < repeats.size(); ++i) {
      if (!writeRepeat(repeats[i], i + 1 < repeats.size() ? std::optional(repeats[i + 1]) : pendingPts(0))) return false;
    }
  }
  return true;
}

bool MovieVideoEncoder::convertDirectly(const PixelBuffer& pixels) {
  return m_codec->pix_fmt == AV_PIX_FMT_YUV420P && convertBgraToI420(pixels, m_frame);
}

int MovieVideoEncoder::scale(const PixelBuffer& pixels) {
  AVFrame* src = av_frame_alloc();
  if (!src) return AVERROR(ENOMEM);
  src->format = pixels.format() == PixelBuffer::Format::bgra ? AV_PIX_FMT_BGRA : AV_PIX_FMT_NV12;
  src->width = pixels.width();
  src->height = pixels.height();
  for (int p = 0; p < pixels.planeCount(); ++p) {
    src->data[p] = pixels.data(p);
    src->linesize[p] = pixels.bytesPerRow(p);
  }
  // The scaler takes a reference to its source, and copies a frame that has no buffer of its own:
  // a whole frame copied (and its memory freshly faulted in) per frame. A buffer that only holds
  // the pixels converts straight from them (a capture's shared memory, a camera's pooled buffer).
  auto* held = new PixelBuffer(pixels);
  src->buf[0] = av_buffer_create(
      pixels.data(0), size_t(pixels.bytesPerRow(0)) * size_t(pixels.height()),
      [](void* opaque, uint8_t*) { delete static_cast<PixelBuffer*>(opaque); }, held, AV_BUFFER_FLAG_READONLY);
  if (!src->buf[0]) {
    delete held;
    av_frame_free(&src);
    return AVERROR(ENOMEM);
  }
  const int rc = sws_scale_frame(m_sws, m_frame, src);
  av_frame_free(&src);
  return rc;
}

bool MovieVideoEncoder::preparePacket(AVPacket* packet) {
  if (packet->duration <= 0) packet->duration = m_frameDuration;
  if (!repeatsWritten() || !m_repeats->follow(packet->data, packet->size, &m_rewritten)) return true;
  AVBufferRef* buffer = av_buffer_alloc(m_rewritten.size() + AV_INPUT_BUFFER_PADDING_SIZE);
  if (!buffer) return false;
  std::copy(m_rewritten.begin(), m_rewritten.end(), buffer->data);
  std::fill(buffer->data + m_rewritten.size(), buffer->data + buffer->size, uint8_t(0));
  av_buffer_unref(&packet->buf);
  packet->buf = buffer;
  packet->data = buffer->data;
  packet->size = int(m_rewritten.size());
  return true;
}

bool MovieVideoEncoder::flush() {
  if (!sendAndWrite(nullptr)) return false;
  // Whatever the encoder kept back has come out; repeats still waiting follow the last picture.
  return packetWritten(INT64_MAX, false);
}

// --- audio ---------------------------------------------------------------------------------

MovieAudioEncoder::~MovieAudioEncoder() {
  swr_free(&m_swr);
  if (m_fifo) av_audio_fifo_free(m_fifo);
  av_frame_free(&m_frame);
}

bool MovieAudioEncoder::open(AVFormatContext* format, const MovieAudioSettings& s, QString* error) {
  const AVCodec* codec = allocateTrack(format, "aac", &m_frame, error);
  if (!codec) return false;
  const int rate = int(s.sampleRate + 0.5);
  m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
  m_codec->sample_rate = rate;
  av_channel_layout_default(&m_codec->ch_layout, std::clamp(s.channels, 1, 2));
  m_codec->bit_rate = s.bitRate;
  m_codec->time_base = AVRational{1, rate};
  if (format->oformat->flags & AVFMT_GLOBALHEADER) m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (!openTrack(codec, "aac", error)) return false;
  m_stream->time_base = AVRational{1, rate};
  m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, m_codec->ch_layout.nb_channels, 4096);
  m_frame->format = AV_SAMPLE_FMT_FLTP;
  m_frame->nb_samples = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
  av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
  m_frame->sample_rate = rate;
  if (!m_fifo || av_frame_get_buffer(m_frame, 0) < 0) {
    *error = QStringLiteral("out of memory");
    return false;
  }
  return true;
}

bool MovieAudioEncoder::ensureResampler(const AudioSampleBuffer& buffer) {
  if (m_swr && buffer.sampleRate() == m_inRate && buffer.channels() == m_inChannels) return true;
  swr_free(&m_swr);
  AVChannelLayout inLayout;
  av_channel_layout_default(&inLayout, buffer.channels());
  int rc = swr_alloc_set_opts2(&m_swr, &m_codec->ch_layout, AV_SAMPLE_FMT_FLTP, m_codec->sample_rate, &inLayout,
                               AV_SAMPLE_FMT_FLT, int(buffer.sampleRate() + 0.5), 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  if (rc < 0 || swr_init(m_swr) < 0) {
    swr_free(&m_swr);
    m_error = QStringLiteral("cannot convert audio at %1 Hz, %2 channels").arg(buffer.sampleRate()).arg(buffer.channels());
    return false;
  }
  m_inRate = buffer.sampleRate();
  m_inChannels = buffer.channels();
  return true;
}

bool MovieAudioEncoder::pushSilence(int64_t samples) {
  const int channels = m_codec->ch_layout.nb_channels;
  std::vector<float> zeros(4096, 0.0f);
  void* planes[2] = {zeros.data(), zeros.data()};
  while (samples > 0) {
    const int n = int(std::min<int64_t>(samples, 4096));
    if (av_audio_fifo_write(m_fifo, planes, n) < n) return false;
    samples -= n;
    m_queuedSamples += n;
    if (!encodeFullFrames(false)) return false;
  }
  (void)channels;
  return true;
}

bool MovieAudioEncoder::encode(const AudioSampleBuffer& buffer) {
  if (!buffer.isValid() || buffer.frameCount() <= 0) return true;
  if (!ensureResampler(buffer)) return false;
  const int rate = m_codec->sample_rate;
  const MediaTime pts = buffer.presentationTime();
  int64_t skipFrames = 0;
  const int64_t stampedFrames = int64_t(std::llround(double(buffer.frameCount()) * rate / buffer.sampleRate()));
  if (pts.isValid()) {
    const int64_t at = pts.convertScale(rate).value();
    m_stampedEnd = std::max(m_stampedEnd, at + stampedFrames);
    const int64_t target = std::max<int64_t>(0, at);
    const int64_t gap = target - m_queuedSamples;
    // Silence before the first buffer keeps the tracks in step. After that the samples follow
    // one another while they stay within 50 ms of their timestamps (sources stamp on a steady
    // sample clock; this absorbs rounding and small re-anchoring). Beyond that the track is put
    // back in step: a gap (lost buffers) becomes silence, samples already in the past are cut.
    const int64_t tolerance = rate / 20;
    if (!m_started && at < 0) {
      // Sound from before the session start (a movie that starts with its first picture): what
      // lies before zero is left out, so that the rest keeps its place against the picture.
      skipFrames = int64_t(double(-at) * buffer.sampleRate() / rate);
      if (skipFrames >= buffer.frameCount()) return true;
    } else if ((!m_started && gap > 0) || gap > tolerance) {
      if (!pushSilence(std::min<int64_t>({gap, int64_t(rate) * 10, roomBeforeEnd()}))) return false;
    } else if (m_started && gap < -tolerance) {
      skipFrames = int64_t(double(-gap) * buffer.sampleRate() / rate);
      if (skipFrames >= buffer.frameCount()) return true;
    }
  }
  m_started = true;
  const int64_t room = roomBeforeEnd();
  if (room <= 0) return true;
  int64_t inFrames = buffer.frameCount() - skipFrames;
  if (room < INT64_MAX) inFrames = std::min<int64_t>(inFrames, int64_t(std::ceil(double(room) * buffer.sampleRate() / rate)));
  const int outCapacity = swr_get_out_samples(m_swr, int(inFrames));
  if (outCapacity <= 0) return true;
  uint8_t** converted = nullptr;
  int rc = av_samples_alloc_array_and_samples(&converted, nullptr, m_codec->ch_layout.nb_channels, outCapacity,
                                              AV_SAMPLE_FMT_FLTP, 0);
  if (rc < 0) {
    m_error = errorText(rc);
    return false;
  }
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(buffer.samples().data() + skipFrames * buffer.channels())};
  const int got = int(std::min<int64_t>(swr_convert(m_swr, converted, outCapacity, in, int(inFrames)), room));
  bool ok = got >= 0;
  if (ok && got > 0) {
    ok = av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(converted), got) == got;
    m_queuedSamples += got;
  }
  // A buffer without a time is laid where the track is: it runs ahead of nothing.
  if (!pts.isValid()) m_stampedEnd = std::max(m_stampedEnd, m_queuedSamples + stampedFrames);
  av_freep(&converted[0]);
  av_freep(&converted);
  if (!ok) {
    m_error = QStringLiteral("audio conversion failed");
    return false;
  }
  return encodeFullFrames(false);
}

void MovieAudioEncoder::endAt(MediaTime end) {
  if (!end.isValid() || !m_codec) return;
  m_endSample = std::max<int64_t>(0, end.convertScale(m_codec->sample_rate).value());
}

int64_t MovieAudioEncoder::encodable(bool flushing) const {
  const int64_t laid = av_audio_fifo_size(m_fifo);
  // Buffers that overlap are laid on continuously while within the tolerance of their times (see
  // encode), so the track may run up to that far ahead of them. What lies past their own times
  // stays unencoded until the end is known: a recording cut at its stop by capture time tells the
  // end there, and what ran past it is then left out. A source in step holds nothing back.
  if (m_endSample) return std::clamp<int64_t>(*m_endSample - m_encodedSamples, 0, laid);
  if (flushing) return laid;
  return std::clamp<int64_t>(m_stampedEnd - m_encodedSamples, 0, laid);
}

bool MovieAudioEncoder::encodeFullFrames(bool includePartial) {
  const int frameSize = m_frame->nb_samples;
  while (encodable(includePartial) >= frameSize || (includePartial && encodable(true) > 0)) {
    const int n = int(std::min<int64_t>(frameSize, encodable(includePartial)));
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = n;
    frame->sample_rate = m_codec->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &m_codec->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0 ||
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(frame->data), n) < n) {
      av_frame_free(&frame);
      m_error = QStringLiteral("out of memory");
      return false;
    }
    frame->pts = m_leadIn + m_encodedSamples;
    m_encodedSamples += n;
    const bool ok = sendAndWrite(frame);
    av_frame_free(&frame);
    if (!ok) return false;
  }
  return true;
}

bool MovieAudioEncoder::flush() {
  if (m_swr) {
    const int capacity = swr_get_out_samples(m_swr, 0);
    if (capacity > 0) {
      uint8_t** converted = nullptr;
      if (av_samples_alloc_array_and_samples(&converted, nullptr, m_codec->ch_layout.nb_channels, capacity,
                                             AV_SAMPLE_FMT_FLTP, 0) >= 0) {
        const int got = int(std::min<int64_t>(swr_convert(m_swr, converted, capacity, nullptr, 0), roomBeforeEnd()));
        if (got > 0 && av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(converted), got) == got) m_queuedSamples += got;
        av_freep(&converted[0]);
        av_freep(&converted);
      }
    }
  }
  if (!encodeFullFrames(true)) return false;
  av_audio_fifo_reset(m_fifo);  // what lay past the end
  return sendAndWrite(nullptr);
}
