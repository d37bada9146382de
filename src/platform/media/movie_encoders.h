#pragma once

#include "platform/media/audio_sample_buffer.h"
#include "platform/media/repeat_pictures.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture_lag_bound.h"
#include "platform/media/pixel_buffer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QString>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// Whether this machine's encoder for `codec` exists and takes frames of this size.
bool movieVideoEncoderAccepts(VideoCodec codec, int width, int height);

// Pictures are timed in 1/600 s, which every rate a recording offers divides into whole ticks.
constexpr int kMovieVideoTimescale = 600;
// The samples the sound encoder emits ahead of the first one it is given (AAC's priming), in
// seconds, for sound at `sampleRate`: what a movie's lead-in is made of.
double movieAudioPrimingSeconds(int sampleRate, int channels);
// A lead-in of `seconds` in units of 1/`timescale`, as every track of a movie is moved by it.
int64_t movieLeadInUnits(double seconds, int timescale);

struct AVCodec;
struct SwsContext;
struct SwrContext;
struct AVAudioFifo;

// The encoder of one track; packets go straight to the muxer (the fragmented movie keeps each
// track's samples until the fragment is written, so tracks need no interleaving here).
class MovieTrackEncoder {
 public:
  virtual ~MovieTrackEncoder();
  AVStream* stream() const { return m_stream; }
  AVCodecContext* codec() const { return m_codec; }
  int64_t packetsWritten() const { return m_packets; }
  QString lastError() const { return m_error; }
  // The FFmpeg code of the last failed write into the file (0: the failure was the encoder's).
  int lastWriteErrorCode() const { return m_writeErrorCode; }
  // Tracks encode on their own threads; writing into the one muxer goes through this lock.
  void setMuxLock(std::mutex* lock) { m_muxLock = lock; }
  // Samples the encoder emits ahead of the first one it was given (AAC's priming), in seconds.
  double primingSeconds() const;
  // Where time zero of the session sits on this track's timeline, in seconds: every track is
  // placed after the longest priming of the movie, so no packet of any track has a time below
  // zero and the muxer never has to move one.
  void setLeadIn(double seconds);

 protected:
  // Sends `frame` (nullptr: drain) and writes every packet that comes out.
  bool sendAndWrite(AVFrame* frame);
  virtual bool preparePacket(AVPacket*) { return true; }
  // After each packet the encoder gave has reached the file; `pts` as the encoder stamped it.
  virtual bool packetWritten(int64_t /*pts*/, bool /*key*/) { return true; }
  // The time a packet the encoder gave belongs at, set on it; its own pts by default.
  virtual int64_t retime(AVPacket* packet) { return packet->pts; }
  // Times, rescales and writes one packet of this track; false (with the error set) on failure.
  bool writePacket(AVPacket* packet, bool prepare = true);
  // Finds the named encoder and allocates the track's stream, context, packet and `frame`;
  // nullptr with `error` set when the encoder is missing or memory runs out.
  const AVCodec* allocateTrack(AVFormatContext* format, const char* encoderName, AVFrame** frame, QString* error);
  // Opens the configured context and hands its parameters to the stream.
  bool openTrack(const AVCodec* codec, const char* encoderName, QString* error);

  AVFormatContext* m_format = nullptr;
  std::mutex* m_muxLock = nullptr;
  AVStream* m_stream = nullptr;
  AVCodecContext* m_codec = nullptr;
  AVPacket* m_packet = nullptr;
  int64_t m_packets = 0;
  int64_t m_leadIn = 0;  // in the encoder's time base
  int64_t m_lastDts = AV_NOPTS_VALUE;
  QString m_error;
  int m_writeErrorCode = 0;
};

class MovieVideoEncoder : public MovieTrackEncoder {
 public:
  ~MovieVideoEncoder() override;
  bool open(AVFormatContext* format, const MovieVideoSettings& settings, QString* error);
  // `pts600`: the frame's time in 1/600 s; a time not after the last sample's takes the tick a
  // waiting repeat had, or else the next tick.
  // The first frame starts the track at zero (shown from the session start until the next one).
  bool encode(const PixelBuffer& pixels, int64_t pts600);
  // The same for a picture already converted into a frame of the encoder's size and format. The
  // frame handed again (a still screen's tick) is the same picture again.
  bool encodeConverted(const std::shared_ptr<AVFrame>& frame, int64_t pts600);
  bool flush();
  bool yieldsToCapture() const { return m_yieldsToCapture; }
  // The time (1/600 s from the session start) of the oldest new picture given to the encoder
  // whose packet has not come out yet (a picture handed again, to bring the ones before it out or
  // as a key frame, shows nothing new); none when it holds none (or when that is not followed: a
  // stream whose repeats the encoder encodes).
  std::optional<int64_t> oldestHeldPts() const {
    const Pending* held = oldestHeldNewPicture();
    if (!held) return std::nullopt;
    return held->pts - m_leadIn;
  }

 private:
  bool preparePacket(AVPacket* packet) override;
  bool packetWritten(int64_t pts, bool key) override;
  int64_t retime(AVPacket* packet) override;
  // A picture the same as the last one sent: written as a repeat once the encoder has given
  // that one's packet, or sent to the encoder when a key frame is due (or repeats cannot be
  // written into this stream).
  bool repeat(AVFrame* last, int64_t pts600);
  // `next`: when the sample after it starts, where that is known.
  bool writeRepeat(int64_t pts600, std::optional<int64_t> next = std::nullopt);
  int64_t durationUntil(int64_t pts, std::optional<int64_t> next) const;
  // Converts a BGRA frame of the movie's size into the encoder's frame; false for any other.
  bool convertDirectly(const PixelBuffer& pixels);
  bool ensureScaler(const PixelBuffer& pixels);
  // Any other frame goes through the scaler; an FFmpeg error code when that fails.
  int scale(const PixelBuffer& pixels);
  // `again`: the picture last given, handed again (it brings nothing new of the screen).
  bool sendAt(AVFrame* frame, int64_t pts600, bool again = false);
  int64_t nextPts(int64_t pts600);
  SwsContext* m_sws = nullptr;
  AVFrame* m_frame = nullptr;
  int m_srcWidth = 0, m_srcHeight = 0;
  PixelBuffer::Format m_srcFormat = PixelBuffer::Format::bgra;
  int64_t m_lastPts = -1;
  int64_t m_frameDuration = 20;
  bool m_yieldsToCapture = false;
  std::unique_ptr<RepeatPictures> m_repeats;  // none where the encoder encodes every repeat
  bool repeatsWritten() const { return m_repeats && m_repeats->active(); }
  int m_repeatRun = 0;  // repeats since the last picture given to the encoder
  // The encoder's input since its last packet came out, each picture with the repeats that
  // follow it in the file.
  struct Pending {
    int64_t pts;
    std::vector<int64_t> repeats;
    bool again = false;
  };
  std::deque<Pending> m_pending;
  // The time of the `index`th picture the encoder still holds, where it holds that many.
  std::optional<int64_t> pendingPts(size_t index) const {
    return index < m_pending.size() ? std::optional(m_pending[index].pts) : std::nullopt;
  }
  std::deque<int64_t> m_sentPts;  // where repeats are not written: the times of pictures the encoder holds
  const Pending* oldestHeldNewPicture() const {
    if (!repeatsWritten()) return nullptr;
    for (const Pending& held : m_pending)
      if (!held.again) return &held;
    return nullptr;
  }
  std::shared_ptr<AVFrame> m_lastConverted;  // held: the pool reuses no frame the encoder compares with
  uint64_t m_lastPicture = 0;                // what m_frame holds, converted, when it was the last sent
  int64_t m_lastKeyPts = 0;
  int64_t m_writtenRepeatsTime = 0;           // the ticks of written repeats, left out of the encoder's clock
  int m_fillers = 0;                          // pictures still to give the encoder to bring its own out
  int64_t m_keyIntervalPts = 1200;
  std::vector<uint8_t> m_rewritten;
};

class MovieAudioEncoder : public MovieTrackEncoder {
 public:
  ~MovieAudioEncoder() override;
  bool open(AVFormatContext* format, const MovieAudioSettings& settings, QString* error);
  // Places the samples at the buffer's time: the first buffer after silence from zero (or cut at
  // zero, when it starts before), later ones continuously, with silence filling a gap of more
  // than two encoder frames.
  bool encode(const AudioSampleBuffer& buffer);
  // No sample at or after `end` (track time) goes into the track: none is laid from now on, and
  // of those laid and not yet encoded (all that run ahead of their buffers' times are held back
  // for this) the ones past it are left out.
  void endAt(MediaTime end);
  bool flush();

 private:
  int64_t roomBeforeEnd() const { return m_endSample ? std::max<int64_t>(0, *m_endSample - m_queuedSamples) : INT64_MAX; }
  bool ensureResampler(const AudioSampleBuffer& buffer);
  bool pushSilence(int64_t samples);
  bool encodeFullFrames(bool includePartial);
  // Of the laid samples not yet encoded, how many may be encoded now: those before the end, or
  // without one those up to where the buffers' own times reach (all of them when flushing).
  int64_t encodable(bool flushing) const;
  SwrContext* m_swr = nullptr;
  AVAudioFifo* m_fifo = nullptr;
  AVFrame* m_frame = nullptr;
  double m_inRate = 0;
  int m_inChannels = 0;
  int64_t m_queuedSamples = 0;   // samples placed on the timeline so far (output rate)
  int64_t m_encodedSamples = 0;  // pts of the next encoder frame
  bool m_started = false;
  int64_t m_stampedEnd = 0;  // where the buffers so far end by their own times (output rate)
  std::optional<int64_t> m_endSample;  // output rate
};
