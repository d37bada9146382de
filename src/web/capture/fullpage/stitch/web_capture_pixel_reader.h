#pragma once

#include <QImage>
#include <optional>

// An image's pixels as R, G, B bytes (alpha premultiplied), rows top to bottom. A tile already
// in a premultiplied 32-bit layout is read in place (tiles are large: converting one costs more
// than every comparison made on it); any other image is redrawn once.
class WebCapturePixelReader {
 public:
  // None for an empty image or one that cannot be converted.
  static std::optional<WebCapturePixelReader> make(const QImage& image);

  qint64 width() const { return m_image.width(); }
  qint64 height() const { return m_image.height(); }
  static constexpr qint64 bytesPerPixel = 4;
  // The pixel at column x, row y from the top; its colour bytes are red(), green(), blue().
  const uchar* pixel(qint64 x, qint64 y) const { return m_image.constScanLine(int(y)) + x * bytesPerPixel; }
  int red() const { return m_red; }
  int green() const { return 1; }
  int blue() const { return 2 - m_red; }

 private:
  WebCapturePixelReader(QImage image, int red) : m_image(std::move(image)), m_red(red) {}
  QImage m_image;
  int m_red = 0;  // 0: R, G, B, A in memory; 2: B, G, R, A
};
