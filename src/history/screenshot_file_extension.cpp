#include "history/screenshot_file_extension.h"

#include "settings/store/app_settings.h"

namespace {
QString upperFormat(const std::optional<QString>& formatName) {
  return (formatName ? *formatName : AppSettings::shared().screenshotFormat()).toUpper();
}
}  // namespace

QString screenshotFileExtension(const std::optional<QString>& formatName) {
  const QString format = upperFormat(formatName);
  if (format == QLatin1String("JPEG")) return QStringLiteral("jpg");
  if (format == QLatin1String("TIFF")) return QStringLiteral("tiff");
  if (format == QLatin1String("HEIC")) return QStringLiteral("heic");
  if (format == QLatin1String("BMP")) return QStringLiteral("bmp");
  if (format == QLatin1String("AVIF")) return QStringLiteral("avif");
  if (format == QLatin1String("WEBP")) return QStringLiteral("webp");
  return QStringLiteral("png");
}

bool screenshotFormatNeedsPNGBridge(const std::optional<QString>& formatName) {
  static const QStringList bridged{QStringLiteral("JPEG"), QStringLiteral("HEIC"), QStringLiteral("BMP"),
                                   QStringLiteral("AVIF"), QStringLiteral("WEBP")};
  return bridged.contains(upperFormat(formatName));
}
