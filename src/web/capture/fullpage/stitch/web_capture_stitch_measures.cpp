// Measures of single images used across the pipeline, and its one diagnostic line.
#include "platform/foundation/log.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_hash.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// The three colour bytes of a 32-bit pixel in memory: after the alpha byte when it comes first.
int firstColourByte(QImage::Format format) {
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
  switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return 1;
    default:
      return 0;
  }
#else
  Q_UNUSED(format);
  return 0;
#endif
}

}  // namespace

namespace WebCaptureStitchAssembly {

double darkPixelFraction(const QImage& image) {
  if (image.isNull() || image.depth() != 32) return 0;
  const qsizetype length = image.sizeInBytes();
  if (length <= 3) return 0;
  const uchar* bytes = image.constBits();
  const qsizetype pixels = length / 4;
  const qsizetype step = std::max<qsizetype>(1, std::max<qsizetype>(pixels, 512) / 512);
  const qsizetype samples = (pixels + step - 1) / step;
  const int c = firstColourByte(image.format());
  qsizetype dark = 0;
  for (qsizetype k = 0; k < samples; ++k) {
    const uchar* p = bytes + k * step * 4;
    if (p[c] <= 15 && p[c + 1] <= 15 && p[c + 2] <= 15) ++dark;
  }
  return double(dark) / double(samples);
}

qint64 imageFingerprint(const QImage& image) {
  if (image.isNull()) return 0;
  const qsizetype length = image.sizeInBytes();
  if (length <= 0) return 0;
  const uchar* bytes = image.constBits();
  const qsizetype step = std::max<qsizetype>(length, 512) / 512;
  QByteArray sampled;
  sampled.reserve(8 + length / step + 1);
  const quint64 lengthWord = qToLittleEndian(quint64(length));
  sampled.append(reinterpret_cast<const char*>(&lengthWord), sizeof lengthWord);
  for (qsizetype i = 0; i < length; i += step) sampled.append(char(bytes[i]));
  return WebCaptureStitchHash::of(sampled.constData(), size_t(sampled.size()));
}

void logDiagnostic(bool enabled, const QString& message) {
  if (enabled) qlog(QStringLiteral("Quillora WebCapture: ") + message);
}

}  // namespace WebCaptureStitchAssembly
