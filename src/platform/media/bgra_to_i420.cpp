#include "platform/media/bgra_to_i420.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <libyuv/convert_from_argb.h>

bool convertBgraToI420(const PixelBuffer& pixels, AVFrame* frame) {
  if (pixels.isNull() || pixels.format() != PixelBuffer::Format::bgra || !frame || frame->format != AV_PIX_FMT_YUV420P ||
      pixels.width() != frame->width || pixels.height() != frame->height)
    return false;
  // libyuv's "ARGB" is the little-endian word A R G B, that is the bytes B G R A in memory.
  return libyuv::ARGBToI420(pixels.data(0), pixels.bytesPerRow(0), frame->data[0], frame->linesize[0], frame->data[1],
                            frame->linesize[1], frame->data[2], frame->linesize[2], pixels.width(),
                            pixels.height()) == 0;
}
