#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

// A markup colour held as a string in one of two normal forms: one of the eight lower-case
// palette names, or "#RRGGBB" in upper case. Stored by that raw value.
class AnnotationColor {
 public:
  // Trims, matches the palette names case-insensitively, else takes exactly six hexadecimal
  // digits with or without a leading "#". Anything else (signs included) is no colour.
  static std::optional<AnnotationColor> fromString(const QString& text);
  // The colour of a QColor, as "#RRGGBB"; alpha is dropped. An invalid colour gives black.
  static AnnotationColor fromColor(const QColor& color);

  static AnnotationColor red();
  static AnnotationColor orange();
  static AnnotationColor yellow();
  static AnnotationColor green();
  static AnnotationColor blue();
  static AnnotationColor purple();
  static AnnotationColor white();
  static AnnotationColor black();
  // The eight palette colours in palette order.
  static QList<AnnotationColor> allCases();

  const QString& rawValue() const { return m_rawValue; }
  // Never invalid: anything unreadable resolves to black.
  QColor color() const;
  QString hexString() const;
  // The hexadecimal form itself, or the name with its first letter capitalised ("Red").
  QString displayName() const;

  friend bool operator==(const AnnotationColor& a, const AnnotationColor& b) { return a.m_rawValue == b.m_rawValue; }
  friend bool operator!=(const AnnotationColor& a, const AnnotationColor& b) { return !(a == b); }

 private:
  explicit AnnotationColor(QString rawValue) : m_rawValue(std::move(rawValue)) {}
  QString m_rawValue;
};

inline size_t qHash(const AnnotationColor& color, size_t seed = 0) { return qHash(color.rawValue(), seed); }
