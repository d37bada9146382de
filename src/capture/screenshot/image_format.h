#pragma once

#include <QList>
#include <QString>
#include <optional>

// The seven still-image formats, in declaration order; every list of formats keeps this order.
// Raw value and file extension are the same word ("jpeg", never "jpg").
class ImageFormat {
 public:
  enum Value { png, jpeg, tiff, heic, bmp, webp, avif };

  constexpr ImageFormat(Value value = png) : m_value(value) {}
  constexpr operator Value() const { return m_value; }

  // Exact, case-sensitive match of the seven raw values.
  static std::optional<ImageFormat> fromRawValue(const QString& rawValue);
  static QList<ImageFormat> allCases();

  QString rawValue() const;
  QString fileExtension() const { return rawValue(); }
  QString typeIdentifier() const;
  QString displayName() const;

  // What can be saved now: webp always (a missing cwebp is reported when saving), avif when
  // avifenc is found or the built-in writer has an AV1 encoder, the others when the built-in
  // writer can produce them. Asked anew on every call.
  static QList<ImageFormat> availableFormats();

  // The screenshot format setting (AppSettings::screenshotFormat) read now, through
  // screenshotFormatFromSetting.
  static ImageFormat currentScreenshotFormat();
  // Upper-cased: JPEG, TIFF, HEIC, AVIF and WEBP choose their format; "BMP" and anything else png.
  static ImageFormat screenshotFormatFromSetting(const QString& storedValue);

 private:
  Value m_value;
};

inline size_t qHash(ImageFormat format, size_t seed = 0) { return ::qHash(int(format), seed); }
