#include "capture/screenshot/image_format.h"

#include "capture/screenshot/image_io_encoding.h"
#include "platform/foundation/user_defaults.h"
#include "tools/image_encoder_tools.h"

std::optional<ImageFormat> ImageFormat::fromRawValue(const QString& rawValue) {
  for (ImageFormat format : allCases()) {
    if (format.rawValue() == rawValue) return format;
  }
  return std::nullopt;
}

QList<ImageFormat> ImageFormat::allCases() { return {png, jpeg, tiff, heic, bmp, webp, avif}; }

QString ImageFormat::rawValue() const {
  switch (m_value) {
    case png: return QStringLiteral("png");
    case jpeg: return QStringLiteral("jpeg");
    case tiff: return QStringLiteral("tiff");
    case heic: return QStringLiteral("heic");
    case bmp: return QStringLiteral("bmp");
    case webp: return QStringLiteral("webp");
    case avif: return QStringLiteral("avif");
  }
  return {};
}

QString ImageFormat::typeIdentifier() const {
  switch (m_value) {
    case png: return QStringLiteral("public.png");
    case jpeg: return QStringLiteral("public.jpeg");
    case tiff: return QStringLiteral("public.tiff");
    case heic: return QStringLiteral("public.heic");
    case bmp: return QStringLiteral("com.microsoft.bmp");
    case webp: return QStringLiteral("org.webmproject.webp");
    case avif: return QStringLiteral("public.avif");
  }
  return {};
}

QString ImageFormat::displayName() const {
  switch (m_value) {
    case png: return QStringLiteral("PNG (Lossless)");
    case jpeg: return QStringLiteral("JPEG (Compressed)");
    case tiff: return QStringLiteral("TIFF (High Quality)");
    case heic: return QStringLiteral("HEIC (High Efficiency)");
    case bmp: return QStringLiteral("BMP (Uncompressed)");
    case webp: return QStringLiteral("WebP (Efficient)");
    case avif: return QStringLiteral("AVIF (AV1 Image)");
  }
  return {};
}

QList<ImageFormat> ImageFormat::availableFormats() {
  QList<ImageFormat> formats;
  for (ImageFormat format : allCases()) {
    bool keep = false;
    if (format == webp) {
      keep = true;
    } else if (format == avif) {
      keep = locateAvifencExecutable().has_value() ||
             ImageIOEncoding::writableTypeIdentifiers().contains(format.typeIdentifier());
    } else {
      keep = ImageIOEncoding::writableTypeIdentifiers().contains(format.typeIdentifier());
    }
    if (keep) formats << format;
  }
  return formats;
}

ImageFormat ImageFormat::screenshotFormatFromSetting(const QString& storedValue) {
  const QString upper = storedValue.toUpper();
  if (upper == QLatin1String("JPEG")) return jpeg;
  if (upper == QLatin1String("TIFF")) return tiff;
  if (upper == QLatin1String("HEIC")) return heic;
  if (upper == QLatin1String("BMP")) return png;
  if (upper == QLatin1String("AVIF")) return avif;
  if (upper == QLatin1String("WEBP")) return webp;
  return png;
}

ImageFormat ImageFormat::currentScreenshotFormat(const UserDefaults& defaults) {
  return screenshotFormatFromSetting(defaults.stringOr(QStringLiteral("ScreenshotFormat"), QStringLiteral("PNG")));
}

ImageFormat ImageFormat::currentScreenshotFormat() { return currentScreenshotFormat(UserDefaults::standard()); }
