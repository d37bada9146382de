#include "platform/capture/png_encoder.h"

#include "platform/capture/still_encoding_pool.h"
#include "platform/toolkit_free/png_strip_writer.h"

#include <QThreadPool>

#include <algorithm>

namespace png_encoding {

QThreadPool& stripPool() { return StillEncodingPool::instance(); }

// The image's rows as the writer reads them; formats it cannot read are converted once (every
// value survives), and premultiplied pixels that are not all opaque are made straight.
bool describeRows(const QImage& input, QImage& held, PngStripWriter::Rows& rows) {
  using Layout = PngStripWriter::RowLayout;
  held = input;
  switch (input.format()) {
    case QImage::Format_RGB32: rows.layout = Layout::bgrx; break;
    case QImage::Format_ARGB32: rows.layout = Layout::bgra; break;
    case QImage::Format_RGB888: rows.layout = Layout::rgb; break;
    case QImage::Format_RGBX8888: rows.layout = Layout::rgbx; break;
    case QImage::Format_RGBA8888: rows.layout = Layout::rgba; break;
    case QImage::Format_ARGB32_Premultiplied: {
      rows.layout = Layout::bgra;
      PngStripWriter::Rows probe{held.constBits(), size_t(held.bytesPerLine()), held.width(), held.height(), Layout::bgra};
      // Opaque premultiplied pixels are straight already.
      if (PngStripWriter::opaque(probe)) rows.layout = Layout::bgrx;
      else held = input.convertToFormat(QImage::Format_ARGB32);
      break;
    }
    default:
      held = input.convertToFormat(input.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
      rows.layout = input.hasAlphaChannel() ? Layout::bgra : Layout::bgrx;
      break;
  }
  rows.first = held.constBits();
  rows.stride = size_t(held.bytesPerLine());
  rows.width = held.width();
  rows.height = held.height();
  // The density goes with the pixels, as the toolkit's own writer keeps it.
  if (input.dotsPerMeterX() > 0 && input.dotsPerMeterY() > 0) {
    rows.pixelsPerMetreX = uint32_t(input.dotsPerMeterX());
    rows.pixelsPerMetreY = uint32_t(input.dotsPerMeterY());
  }
  return !held.isNull();
}

bool encodeParts(const QImage& image, PngEncoder::Compression compression, PngStripWriter::Encoded& png,
                 QString* error) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    if (error) *error = QStringLiteral("the image is empty");
    return false;
  }
  QImage held;
  PngStripWriter::Rows rows;
  if (!describeRows(image, held, rows)) {
    if (error) *error = QStringLiteral("the image could not be converted");
    return false;
  }
  std::string problem;
  const bool ok = PngStripWriter::encode(
      rows, compression == PngEncoder::Compression::fast ? PngStripWriter::Compression::fast : PngStripWriter::Compression::none,
      [](std::function<void()> work) { stripPool().start(std::move(work)); }, png, &problem);
  if (!ok && error) *error = QString::fromStdString(problem);
  return ok;
}

}  // namespace png_encoding

namespace PngEncoder {

bool handles(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
      return false;
    default:
      return true;
  }
}

QByteArray encode(const QImage& image, Compression compression, QString* error) {
  PngStripWriter::Encoded png;
  if (!png_encoding::encodeParts(image, compression, png, error)) return {};
  QByteArray bytes;
  bytes.reserve(qsizetype(png.size()));
  bytes.append(reinterpret_cast<const char*>(png.head.data()), qsizetype(png.head.size()));
  for (const auto& strip : png.strips) bytes.append(reinterpret_cast<const char*>(strip.data()), qsizetype(strip.size));
  bytes.append(reinterpret_cast<const char*>(png.tail.data()), qsizetype(png.tail.size()));
  return bytes;
}

bool writeTo(int fd, const QImage& image, Compression compression, QString* error) {
  PngStripWriter::Encoded png;
  if (!png_encoding::encodeParts(image, compression, png, error)) return false;
  std::string problem;
  if (PngStripWriter::write(fd, png, &problem)) return true;
  if (error) *error = QString::fromLocal8Bit(problem.c_str());
  return false;
}

}  // namespace PngEncoder
