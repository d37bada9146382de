#include "markup/annotation_color.h"

#include <QHash>

#include <cctype>
#include <cmath>

namespace {

struct PaletteEntry {
  const char* name;
  double red, green, blue;
};

constexpr PaletteEntry kPalette[] = {
    {"red", 1, 0.23, 0.19},    {"orange", 1, 0.58, 0},  {"yellow", 1, 0.8, 0}, {"green", 0.2, 0.78, 0.35},
    {"blue", 0, 0.48, 1},      {"purple", 0.69, 0.32, 0.87}, {"white", 1, 1, 1}, {"black", 0, 0, 0},
};

const QHash<QString, QColor>& paletteColors() {
  static const QHash<QString, QColor> table = [] {
    QHash<QString, QColor> colors;
    for (const PaletteEntry& entry : kPalette) {
      colors.insert(QString::fromLatin1(entry.name), QColor::fromRgbF(float(entry.red), float(entry.green), float(entry.blue)));
    }
    return colors;
  }();
  return table;
}

// Only hexadecimal digits: QString::toUInt would also take a sign or surrounding space.
bool isHexDigits(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > 0x7f || !std::isxdigit(static_cast<unsigned char>(c.toLatin1()))) return false;
  }
  return !text.isEmpty();
}

QString hexFromComponents(double red, double green, double blue) {
  const auto byte = [](double component) { return static_cast<int>(std::lround(component * 255)); };
  return QStringLiteral("#%1%2%3")
      .arg(byte(red), 2, 16, QLatin1Char('0'))
      .arg(byte(green), 2, 16, QLatin1Char('0'))
      .arg(byte(blue), 2, 16, QLatin1Char('0'))
      .toUpper();
}

}  // namespace

std::optional<AnnotationColor> AnnotationColor::fromString(const QString& text) {
  const QString trimmed = text.trimmed();
  const QString lower = trimmed.toLower();
  if (paletteColors().contains(lower)) return AnnotationColor(lower);
  const QString digits = trimmed.startsWith(QLatin1Char('#')) ? trimmed.mid(1) : trimmed;
  if (digits.size() != 6 || !isHexDigits(digits)) return std::nullopt;
  return AnnotationColor(QLatin1Char('#') + digits.toUpper());
}

AnnotationColor AnnotationColor::fromColor(const QColor& color) {
  if (!color.isValid()) return black();
  const QColor rgb = color.toRgb();
  return AnnotationColor(hexFromComponents(rgb.redF(), rgb.greenF(), rgb.blueF()));
}

AnnotationColor AnnotationColor::red() { return AnnotationColor(QStringLiteral("red")); }
AnnotationColor AnnotationColor::orange() { return AnnotationColor(QStringLiteral("orange")); }
AnnotationColor AnnotationColor::yellow() { return AnnotationColor(QStringLiteral("yellow")); }
AnnotationColor AnnotationColor::green() { return AnnotationColor(QStringLiteral("green")); }
AnnotationColor AnnotationColor::blue() { return AnnotationColor(QStringLiteral("blue")); }
AnnotationColor AnnotationColor::purple() { return AnnotationColor(QStringLiteral("purple")); }
AnnotationColor AnnotationColor::white() { return AnnotationColor(QStringLiteral("white")); }
AnnotationColor AnnotationColor::black() { return AnnotationColor(QStringLiteral("black")); }

QList<AnnotationColor> AnnotationColor::allCases() {
  QList<AnnotationColor> colors;
  for (const PaletteEntry& entry : kPalette) colors << AnnotationColor(QString::fromLatin1(entry.name));
  return colors;
}

QColor AnnotationColor::color() const {
  const auto named = paletteColors().constFind(m_rawValue);
  if (named != paletteColors().constEnd()) return *named;
  bool ok = false;
  const QString rest = m_rawValue.mid(1);
  const uint value = isHexDigits(rest) ? rest.toUInt(&ok, 16) : 0;
  if (!ok) return paletteColors().value(QStringLiteral("black"));
  return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

QString AnnotationColor::hexString() const {
  if (m_rawValue.startsWith(QLatin1Char('#'))) return m_rawValue;
  for (const PaletteEntry& entry : kPalette) {
    // Computed from the palette's own components, not the 8-bit QColor, so rounding matches.
    if (m_rawValue == QLatin1String(entry.name)) return hexFromComponents(entry.red, entry.green, entry.blue);
  }
  return QStringLiteral("#000000");
}

QString AnnotationColor::displayName() const {
  if (m_rawValue.startsWith(QLatin1Char('#')) || m_rawValue.isEmpty()) return m_rawValue;
  return m_rawValue.left(1).toUpper() + m_rawValue.mid(1);
}
