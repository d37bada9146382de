#include "capture/screenshot/image_format.h"

#include "capture/screenshot/image_io_encoding.h"
#include "settings/store/app_settings.h"
#include "capture/screenshot/image_encoder_tools.h"

std::optional<ImageFormat> ImageFormat::fromRawValue(const QString& rawValue) {
  for (ImageFormat format : allCases()) {
    if (format.rawValue() == rawValue) return format;
  }
  return std::nullopt;
}

QList<ImageFormat> ImageFormat::allCases() { return {png, jpeg, tiff, heic, bmp, webp, avif}; }

namespace {

struct FormatRow {
  const char* raw;
  const char* typeIdentifier;
  const char* displayName;
};

// In declaration order.
constexpr FormatRow kRows[] = {
    {"png", "public.png", "PNG (Lossless)"},
    {"jpeg", "public.jpeg", "JPEG (Compressed)"},
    {"tiff", "public.tiff", "TIFF (High Quality)"},
    {"heic", "public.heic", "HEIC (High Efficiency)"},
    {"bmp", "com.microsoft.bmp", "BMP (Uncompressed)"},
    {"webp", "org.webmproject.webp", "WebP (Efficient)"},
    {"avif", "public.avif", "AVIF (AV1 Image)"},
};

}  // namespace

QString ImageFormat::rawValue() const { return QString::fromLatin1(kRows[m_value].raw); }
QString ImageFormat::typeIdentifier() const { return QString::fromLatin1(kRows[m_value].typeIdentifier); }
QString ImageFormat::displayName() const { return QString::fromLatin1(kRows[m_value].displayName); }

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

ImageFormat ImageFormat::currentScreenshotFormat() {
  return screenshotFormatFromSetting(AppSettings::shared().screenshotFormat());
}
