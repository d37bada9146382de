#include "history/capture_image_decoding.h"

#include "platform/media/heif_decoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>


namespace {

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
  // Turned upright by the file's own orientation (a camera's EXIF tag): what every other viewer
  // shows, and what an edit is drawn on and saved as.
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull() && HeifDecoding::looksLikeHeif(bytes)) image = HeifDecoding::decode(bytes);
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

QImage loadImagePixels(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return CaptureImageDecoding::decode(file.readAll());
}

QImage loadImageAtPointSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QImage image = CaptureImageDecoding::decode(bytes);
  if (!image.isNull()) image.setDevicePixelRatio(imagePointScale(bytes));
  return image;
}
