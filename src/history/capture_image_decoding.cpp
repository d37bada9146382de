#include "history/capture_image_decoding.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>

#include <libheif/heif.h>

namespace {

bool looksLikeHeif(const QByteArray& bytes) { return bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp"; }

QImage decodeWithHeif(const QByteArray& bytes) {
  heif_context* context = heif_context_alloc();
  if (!context) return {};
  QImage result;
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  if (heif_context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()), nullptr).code ==
          heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code ==
          heif_error_Ok) {
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    if (data && width > 0 && height > 0)
      result = QImage(data, width, height, stride, QImage::Format_RGBA8888).copy();
  }
  if (image) heif_image_release(image);
  if (handle) heif_image_handle_release(handle);
  heif_context_free(context);
  return result;
}

// The horizontal density of a PNG in pixels per metre, when its "pHYs" chunk gives one in metres.
std::optional<quint32> pngPixelsPerMetre(const QByteArray& bytes) {
  static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
  if (!bytes.startsWith(signature)) return std::nullopt;
  qsizetype at = 8;
  while (at + 12 <= bytes.size()) {
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
    const QByteArray type = bytes.mid(at + 4, 4);
    if (qint64(at) + 12 + qint64(length) > bytes.size()) return std::nullopt;
    if (type == "pHYs" && length == 9) {
      const quint32 x = qFromBigEndian<quint32>(bytes.constData() + at + 8);
      const quint8 unit = quint8(bytes.at(at + 16));
      if (unit == 1 && x > 0) return x;
      return std::nullopt;
    }
    if (type == "IDAT" || type == "IEND") return std::nullopt;  // pHYs comes before the image data
    at += 12 + qsizetype(length);
  }
  return std::nullopt;
}

}  // namespace

namespace CaptureImageDecoding {

QImage decode(const QByteArray& bytes) {
  QImage image = QImage::fromData(bytes);
  if (image.isNull() && looksLikeHeif(bytes)) image = decodeWithHeif(bytes);
  return image;
}

}  // namespace CaptureImageDecoding

double imagePointScale(const QByteArray& bytes) {
  // Qt reports 3780 px/m for a PNG without density, so the chunk is read here directly.
  if (const auto ppm = pngPixelsPerMetre(bytes)) {
    const double scale = double(*ppm) * 0.0254 / 72.0;
    if (scale > 0) return scale;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 2.0;
}

QImage loadImageAtPointSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QImage image = CaptureImageDecoding::decode(bytes);
  if (!image.isNull()) image.setDevicePixelRatio(imagePointScale(bytes));
  return image;
}
