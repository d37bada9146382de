#include "capture/screenshot/heif_image_writer.h"

#include <QFile>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

heif_compression_format compressionOf(HeifImageWriter::Codec codec) {
  return codec == HeifImageWriter::Codec::hevc ? heif_compression_HEVC : heif_compression_AV1;
}

bool failed(const heif_error& result, QString* error) {
  if (result.code == heif_error_Ok) return false;
  if (error) *error = QString::fromUtf8(result.message ? result.message : "libheif error");
  return true;
}

}  // namespace

namespace HeifImageWriter {

bool hasEncoder(Codec codec) { return heif_have_encoder_for_format(compressionOf(codec)) != 0; }

bool write(const QImage& source, const QString& path, Codec codec, double quality, QString* error) {
  if (source.isNull()) {
    if (error) *error = QStringLiteral("empty image");
    return false;
  }
  const bool alpha = source.hasAlphaChannel();
  const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const int width = image.width();
  const int height = image.height();

  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* picture = nullptr;
  heif_image_handle* handle = nullptr;
  bool ok = false;
  do {
    if (failed(heif_context_get_encoder_for_format(context, compressionOf(codec), &encoder), error)) break;
    const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
    if (failed(heif_encoder_set_lossy_quality(encoder, q), error)) break;
    if (failed(heif_image_create(width, height, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &picture),
               error))
      break;
    if (failed(heif_image_add_plane(picture, heif_channel_interleaved, width, height, 8), error)) break;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    if (!plane) {
      if (error) *error = QStringLiteral("libheif gave no image plane");
      break;
    }
    const int rowBytes = width * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) std::memcpy(plane + y * stride, image.constScanLine(y), rowBytes);
    if (failed(heif_context_encode_image(context, picture, encoder, nullptr, &handle), error)) break;
    if (failed(heif_context_write_to_file(context, QFile::encodeName(path).constData()), error)) break;
    ok = true;
  } while (false);
  if (handle) heif_image_handle_release(handle);
  if (picture) heif_image_release(picture);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  return ok;
}

}  // namespace HeifImageWriter
