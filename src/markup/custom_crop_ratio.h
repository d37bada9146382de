#pragma once

#include <QList>
#include <QString>
#include <optional>

class UserDefaults;

// A user's own crop ratio. 16 : 9 and 32 : 18 are different ratios.
struct CustomCropRatio {
  qint64 width = 0;
  qint64 height = 0;

  QString identity() const { return QString::number(width) + ':' + QString::number(height); }
  QString displayText() const { return QString::number(width) + QStringLiteral(" : ") + QString::number(height); }
  // Width ÷ height; 1 for a height that is not above 0.
  double aspectRatio() const { return height > 0 ? double(width) / double(height) : 1.0; }
  friend bool operator==(const CustomCropRatio&, const CustomCropRatio&) = default;
};

// The ratios in the order they were added, kept as compact JSON text under
// "annotationCustomCropRatios": [{"width":16,"height":9}].
struct CustomCropRatioList {
  static inline const QString kKey = QStringLiteral("annotationCustomCropRatios");

  QList<CustomCropRatio> items;

  // None unless the text is a JSON array of objects whose "width" and "height" are whole numbers.
  static std::optional<CustomCropRatioList> fromStoredText(const QByteArray& utf8);
  QString storedText() const;

  // An absent or unreadable value gives the empty list.
  static CustomCropRatioList load(const UserDefaults& defaults);
  void save(UserDefaults& defaults) const;
};
