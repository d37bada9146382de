#pragma once

#include "platform/foundation/user_defaults.h"

#include <QString>
#include <QStringList>

// Screenshot format names as stored under "ScreenshotFormat": one of the supported names, in
// upper case, with the usual aliases folded.
inline const QStringList& supportedScreenshotFormats() {
  static const QStringList formats{QStringLiteral("PNG"),  QStringLiteral("JPEG"), QStringLiteral("TIFF"),
                                   QStringLiteral("HEIC"), QStringLiteral("AVIF"), QStringLiteral("WEBP")};
  return formats;
}

// Trims, upper-cases and folds aliases; does not check that the result is supported.
inline QString normalizedScreenshotFormatName(const QString& text) {
  const QString upper = text.trimmed().toUpper();
  if (upper == QLatin1String("JPG")) return QStringLiteral("JPEG");
  if (upper == QLatin1String("TIF")) return QStringLiteral("TIFF");
  if (upper == QLatin1String("HEIF")) return QStringLiteral("HEIC");
  if (upper == QLatin1String("JXL") || upper == QLatin1String("JPEG XL") || upper == QLatin1String("JPEGXL"))
    return QStringLiteral("WEBP");
  return upper;
}

// The stored screenshot format made valid: retired and unknown names become "PNG" and the result
// is written back unless the stored text was already a supported name in its normal form.
inline QString normalizeStoredScreenshotFormat(UserDefaults& defaults) {
  const QString key = QStringLiteral("ScreenshotFormat");
  defaults.registerDefaults({{key, QStringLiteral("PNG")}});
  const QString stored = defaults.stringOr(key, QStringLiteral("PNG"));
  const QString upper = stored.toUpper();
  QString result;
  if (upper == QLatin1String("BMP") || upper == QLatin1String("TRUV") || upper == QLatin1String("KARVELIN")) {
    result = QStringLiteral("PNG");
  } else {
    result = normalizedScreenshotFormatName(stored);
    if (!supportedScreenshotFormats().contains(result)) result = QStringLiteral("PNG");
  }
  if (result != stored) defaults.set(key, result);
  return result;
}
