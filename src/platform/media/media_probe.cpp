#include "platform/media/media_probe.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace MediaProbe {

std::optional<Info> probe(const QString& path) {
  AVFormatContext* ctx = nullptr;
  const QByteArray url = "file:" + QFile::encodeName(path);
  if (avformat_open_input(&ctx, url.constData(), nullptr, nullptr) < 0) return std::nullopt;
  if (avformat_find_stream_info(ctx, nullptr) < 0) {
    avformat_close_input(&ctx);
    return std::nullopt;
  }
  Info info;
  bool decodable = ctx->nb_streams > 0;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVCodecParameters* par = ctx->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) ++info.videoTracks;
    else if (par->codec_type == AVMEDIA_TYPE_AUDIO) ++info.audioTracks;
    else continue;
    if (!avcodec_find_decoder(par->codec_id)) decodable = false;
  }
  info.playable = decodable && (info.videoTracks + info.audioTracks) > 0;
  const int64_t duration = ctx->duration == AV_NOPTS_VALUE ? 0 : ctx->duration;
  info.duration = MediaTime(duration, AV_TIME_BASE);
  avformat_close_input(&ctx);
  return info;
}

}  // namespace MediaProbe
