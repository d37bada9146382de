#include "platform/media/movie_remux.h"

#include "platform/media/ffmpeg_support.h"
#include "platform/media/movie_encoders.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

using FFmpegSupport::errorText;

namespace MovieRemux {

const char* muxerName(MovieFileType type) { return type == MovieFileType::quickTimeMovie ? "mov" : "mp4"; }

void applyMetadata(AVFormatContext* format, const MovieMetadata& m) {
  auto set = [format](const char* key, const QString& value) {
    if (!value.isEmpty()) av_dict_set(&format->metadata, key, value.toUtf8().constData(), 0);
  };
  set("title", m.title);
  set("comment", m.comment);
  set("creation_time", m.creationDate);
  // The muxer stamps its own name while initialising; ours replaces it afterwards.
  set("encoder", m.software);
  set("encoding_tool", m.software);  // MP4's item list reads the software name from this key
}

namespace {

struct InputCloser {
  AVFormatContext* ctx = nullptr;
  ~InputCloser() { avformat_close_input(&ctx); }
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Puts `staging` in the place of `source` when `source` is still the file `original` describes.
// Exchanged rather than renamed over, so that a file that took `source`'s place in the meantime
// is put back instead of lost.
bool replaceIfUnchanged(const QByteArray& staging, const QByteArray& source, const struct stat& original,
                        QString* error) {
  struct stat now {};
#ifdef RENAME_EXCHANGE
  if (::renameat2(AT_FDCWD, staging.constData(), AT_FDCWD, source.constData(), RENAME_EXCHANGE) == 0) {
    if (::lstat(staging.constData(), &now) == 0 && sameFile(now, original)) {
      ::unlink(staging.constData());  // the fragmented recording, now under the staging name
      return true;
    }
    ::renameat2(AT_FDCWD, staging.constData(), AT_FDCWD, source.constData(), RENAME_EXCHANGE);
    *error = QStringLiteral("another file took the recording's place");
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    *error = QStringLiteral("cannot replace the fragmented recording: ") + QString::fromLocal8Bit(strerror(errno));
    return false;
  }
#endif
  // File systems that cannot exchange: checked as close to the move as they allow.
  if (::lstat(source.constData(), &now) != 0 || !sameFile(now, original)) {
    *error = QStringLiteral("another file took the recording's place");
    return false;
  }
  if (::rename(staging.constData(), source.constData()) != 0) {
    *error = QStringLiteral("cannot replace the fragmented recording: ") + QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

std::vector<int64_t> packetCounts(const QString& path) {
  InputCloser in;
  const QByteArray url = "file:" + QFile::encodeName(path);
  if (avformat_open_input(&in.ctx, url.constData(), nullptr, nullptr) < 0) return {};
  if (avformat_find_stream_info(in.ctx, nullptr) < 0) return {};
  std::vector<int64_t> counts(in.ctx->nb_streams, 0);
  AVPacket* packet = av_packet_alloc();
  int rc;
  while ((rc = av_read_frame(in.ctx, packet)) >= 0) {
    if (packet->stream_index >= 0 && unsigned(packet->stream_index) < counts.size()) ++counts[packet->stream_index];
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  if (rc != AVERROR_EOF) return {};
  return counts;
}

namespace {

// The writer places every track after the lead-in (the sound encoder's priming, see
// MovieTrackEncoder::setLeadIn), because a fragmented movie cannot start a track below zero. The
// plain movie takes it away again, in each track's own units as the writer applied it: the
// pictures then start at zero, one tick each from the first, and the sound's priming lies before
// zero, where its edit list skips it, so that the sound's first sample plays with the picture of
// its time.
std::vector<int64_t> leadInShifts(const AVFormatContext* movie) {
  double leadIn = 0;
  for (unsigned i = 0; i < movie->nb_streams; ++i) {
    const AVCodecParameters* codec = movie->streams[i]->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->codec_id == AV_CODEC_ID_AAC)
      leadIn = std::max(leadIn, movieAudioPrimingSeconds(codec->sample_rate, codec->ch_layout.nb_channels));
  }
  std::vector<int64_t> shifts(movie->nb_streams, 0);
  for (unsigned i = 0; i < movie->nb_streams; ++i) {
    const AVStream* stream = movie->streams[i];
    const AVCodecParameters* codec = stream->codecpar;
    const int timescale = codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->sample_rate > 0 ? codec->sample_rate
                          : codec->codec_type == AVMEDIA_TYPE_VIDEO                         ? kMovieVideoTimescale
                                                                                            : 0;
    if (timescale > 0 && leadIn > 0)
      shifts[i] = av_rescale_q(movieLeadInUnits(leadIn, timescale), AVRational{1, timescale}, stream->time_base);
  }
  return shifts;
}

// Moves a packet back by its track's lead-in. The first picture, which the writer shows from the
// session start, stays at zero.
void placeOnMovieTimeline(AVPacket* packet, int64_t shift, AVMediaType type) {
  if (shift == 0) return;
  const int64_t end = packet->dts != AV_NOPTS_VALUE && packet->duration > 0 ? packet->dts + packet->duration - shift
                                                                             : AV_NOPTS_VALUE;
  if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
  if (type == AVMEDIA_TYPE_VIDEO && packet->dts != AV_NOPTS_VALUE && packet->dts < 0) {
    const int64_t by = -packet->dts;
    packet->dts = 0;
    if (packet->pts != AV_NOPTS_VALUE) packet->pts += by;
    if (end != AV_NOPTS_VALUE && end > 0) packet->duration = end;
  }
}

// Copies what `sourceUrl` reads into `staging` and puts it at `source` while `source` is still
// `original`.
bool finishFrom(const QByteArray& sourceUrl, const struct stat& original, const QString& source,
                const QString& staging, MovieFileType type, const MovieMetadata& metadata, QString* error) {
  InputCloser in;
  const QByteArray sourceNative = QFile::encodeName(source);
  int rc = avformat_open_input(&in.ctx, sourceUrl.constData(), nullptr, nullptr);
  if (rc < 0 || (rc = avformat_find_stream_info(in.ctx, nullptr)) < 0) {
    *error = QStringLiteral("cannot read the recording: ") + errorText(rc);
    return false;
  }

  const int fd = FFmpegSupport::createExclusive(staging);
  if (fd < 0) {
    *error = QStringLiteral("cannot create the staging file: ") + QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  AVFormatContext* out = nullptr;
  AVIOContext* io = nullptr;
  std::vector<int64_t> copied(in.ctx->nb_streams, 0);
  bool ok = false;
  auto fail = [&](const QString& what, int code) {
    *error = what + QStringLiteral(": ") + errorText(code);
  };
  do {
    rc = avformat_alloc_output_context2(&out, nullptr, muxerName(type), nullptr);
    if (rc < 0 || !out) { fail(QStringLiteral("cannot create the movie"), rc); break; }
    io = FFmpegSupport::openFdIo(fd);
    if (!io) { *error = QStringLiteral("out of memory"); break; }
    out->pb = io;
    out->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Moving the header to the front reads the file back by its name.
    out->url = av_strdup(("file:" + QFile::encodeName(staging)).constData());
    bool streamsOk = true;
    for (unsigned i = 0; i < in.ctx->nb_streams; ++i) {
      AVStream* src = in.ctx->streams[i];
      AVStream* dst = avformat_new_stream(out, nullptr);
      if (!dst || avcodec_parameters_copy(dst->codecpar, src->codecpar) < 0) { streamsOk = false; break; }
      dst->time_base = src->time_base;
      dst->avg_frame_rate = src->avg_frame_rate;
      av_dict_copy(&dst->metadata, src->metadata, 0);
    }
    if (!streamsOk) { *error = QStringLiteral("cannot copy the tracks"); break; }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    if (type == MovieFileType::appleM4A) av_dict_set(&options, "brand", "M4A ", 0);
    rc = avformat_init_output(out, &options);
    av_dict_free(&options);
    if (rc < 0) { fail(QStringLiteral("cannot start the movie"), rc); break; }
    // The movie's own tags carry over (a recovered movie has nothing else); the writer's win.
    av_dict_copy(&out->metadata, in.ctx->metadata, 0);
    applyMetadata(out, metadata);
    rc = avformat_write_header(out, nullptr);
    if (rc < 0) { fail(QStringLiteral("cannot write the movie header"), rc); break; }
    // The header proper is written at the end; the muxer's own name must not win over ours.
    av_dict_copy(&out->metadata, in.ctx->metadata, 0);
    applyMetadata(out, metadata);
    // Each packet waits for the next of its track. A picture lasts until the next one: the
    // durations the fragmented movie's pictures read back with are not what they last, and the
    // last one ends where its track does. The sound's packets keep theirs (a last one that holds
    // only the few samples the sound ended with would end before the edit list the muxer rounds
    // to its movie's clock, and drop out).
    std::vector<AVPacket*> waiting(in.ctx->nb_streams, nullptr);
    const std::vector<int64_t> shift = leadInShifts(in.ctx);
    const auto send = [&](AVPacket* held, int64_t nextDts) {
      const unsigned index = unsigned(held->stream_index);
      const AVStream* src = in.ctx->streams[index];
      const bool picture = src->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
      if (picture && nextDts == AV_NOPTS_VALUE && src->duration != AV_NOPTS_VALUE)
        nextDts = (src->start_time != AV_NOPTS_VALUE ? src->start_time : 0) + src->duration;
      if (picture && nextDts != AV_NOPTS_VALUE && held->dts != AV_NOPTS_VALUE && nextDts > held->dts)
        held->duration = nextDts - held->dts;
      placeOnMovieTimeline(held, shift[index], src->codecpar->codec_type);
      av_packet_rescale_ts(held, src->time_base, out->streams[index]->time_base);
      held->pos = -1;
      const int w = av_interleaved_write_frame(out, held);
      if (w < 0) {
        fail(QStringLiteral("cannot copy a packet"), w);
        return false;
      }
      ++copied[index];
      return true;
    };
    AVPacket* packet = av_packet_alloc();
    bool copyOk = packet != nullptr;
    while (copyOk && (rc = av_read_frame(in.ctx, packet)) >= 0) {
      const int index = packet->stream_index;
      if (index < 0 || unsigned(index) >= in.ctx->nb_streams) { av_packet_unref(packet); continue; }
      if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
      AVPacket*& held = waiting[size_t(index)];
      if (held) copyOk = send(held, packet->dts);
      else held = av_packet_alloc();
      if (!held) copyOk = false;
      if (copyOk) av_packet_move_ref(held, packet);
      else av_packet_unref(packet);
    }
    for (AVPacket*& held : waiting) {
      if (copyOk && held && held->data && rc == AVERROR_EOF) copyOk = send(held, AV_NOPTS_VALUE);
      av_packet_free(&held);
    }
    av_packet_free(&packet);
    if (!copyOk) {
      if (error->isEmpty()) *error = QStringLiteral("out of memory");
      break;
    }
    if (rc != AVERROR_EOF) { fail(QStringLiteral("cannot read the recording"), rc); break; }
    rc = av_write_trailer(out);
    if (rc < 0) { fail(QStringLiteral("cannot finish the movie"), rc); break; }
    ok = true;
  } while (false);

  FFmpegSupport::closeFdIo(&io);
  if (out) {
    out->pb = nullptr;
    avformat_free_context(out);
  }
  if (ok && ::fsync(fd) != 0) {
    *error = QStringLiteral("cannot flush the movie: ") + QString::fromLocal8Bit(strerror(errno));
    ok = false;
  }
  ::close(fd);
  const QByteArray stagingNative = QFile::encodeName(staging);
  if (ok && packetCounts(staging) != copied) {
    *error = QStringLiteral("the finished movie does not read back complete");
    ok = false;
  }
  if (ok && !replaceIfUnchanged(stagingNative, sourceNative, original, error)) ok = false;
  if (!ok) ::unlink(stagingNative.constData());
  return ok;
}

}  // namespace

bool finishFragmentedMovie(const QString& source, const QString& staging, MovieFileType type,
                           const MovieMetadata& metadata, QString* error) {
  const QByteArray sourceNative = QFile::encodeName(source);
  struct stat original {};
  if (::lstat(sourceNative.constData(), &original) != 0 || !S_ISREG(original.st_mode)) {
    *error = QStringLiteral("the recording is gone");
    return false;
  }
  return finishFrom("file:" + sourceNative, original, source, staging, type, metadata, error);
}

bool finishFragmentedMovieFrom(int readFd, const struct stat& expected, const QString& source, const QString& staging,
                               MovieFileType type, const MovieMetadata& metadata, QString* error) {
  struct stat now {};
  if (::lstat(QFile::encodeName(source).constData(), &now) != 0 || !sameFile(now, expected)) {
    *error = QStringLiteral("another file took the recording's place");
    return false;
  }
  // Read through the descriptor itself: a file renamed to `source` meanwhile is never the one read.
  const QByteArray url = "file:/proc/self/fd/" + QByteArray::number(readFd);
  return finishFrom(url, expected, source, staging, type, metadata, error);
}

}  // namespace MovieRemux
