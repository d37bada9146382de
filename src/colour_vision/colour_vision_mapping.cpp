#include "colour_vision/colour_vision_mapping.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <array>

namespace {

ColorVisionSettingsSource& settingsSource() {
  static ColorVisionSettingsSource source;
  return source;
}

// Built once; the mapping runs inside every redraw and must not allocate.
const std::array<QColor, 11>& accentColors() {
  static const std::array<QColor, 11> colors = {
      SystemColors::red(),    SystemColors::green(), SystemColors::orange(), SystemColors::blue(),
      SystemColors::yellow(), SystemColors::purple(), SystemColors::teal(),  SystemColors::mint(),
      SystemColors::pink(),   SystemColors::cyan(),  SystemColors::indigo()};
  return colors;
}

struct NamedColors {
  QColor red = SystemColors::red(), orange = SystemColors::orange(), yellow = SystemColors::yellow(),
         green = SystemColors::green(), mint = SystemColors::mint(), teal = SystemColors::teal(),
         cyan = SystemColors::cyan(), blue = SystemColors::blue(), purple = SystemColors::purple(),
         pink = SystemColors::pink();
};

const NamedColors& named() {
  static const NamedColors colors;
  return colors;
}

QColor redGreen(const QColor& c, const ColorVisionSettings& s) {
  const NamedColors& n = named();
  if (c == n.red) return s.changeRedToBlueInRedGreenMode ? n.blue : n.orange;
  if (c == n.green || c == n.mint) return n.teal;
  if (c == n.pink || c == n.teal || c == n.cyan) return n.blue;
  return c;
}

QColor blueYellow(const QColor& c, const ColorVisionSettings& s) {
  const NamedColors& n = named();
  // Only this exact text chooses orange; anything else means the purple preference.
  const bool preferOrange = s.blueYellowColorPreference == QLatin1String("orange");
  if (c == n.blue) return preferOrange ? n.orange : n.purple;
  if (c == n.yellow) return n.green;
  if (c == n.green || c == n.mint) return s.keepGreenAsGreenInBlueYellowMode ? n.green : n.red;
  if (c == n.purple) return preferOrange ? n.orange : c;
  return c;
}

QColor hueColor(ColorVisionHue hue) {
  const NamedColors& n = named();
  switch (hue) {
    case ColorVisionHue::green: return n.green;
    case ColorVisionHue::red: return n.red;
    case ColorVisionHue::orange: return n.orange;
    case ColorVisionHue::blue: return n.blue;
    case ColorVisionHue::yellow: return n.yellow;
    case ColorVisionHue::purple: return n.purple;
    case ColorVisionHue::teal: return n.teal;
    case ColorVisionHue::mint: return n.mint;
    case ColorVisionHue::pink: return n.pink;
  }
  return n.green;
}

constexpr int kSymbolPointSize = 16;

}  // namespace

void setColorVisionSettingsSource(ColorVisionSettingsSource source) { settingsSource() = std::move(source); }

ColorVisionSettings currentColorVisionSettings() {
  const auto& source = settingsSource();
  return source ? source() : ColorVisionSettings{};
}

QColor essentialThemeAccentColor(const QColor& color) {
  for (const QColor& accent : accentColors())
    if (color == accent) return SystemColors::primary();
  return color;
}

QColor colorblindAdjustedColor(const QColor& color, const ColorVisionSettings& settings) {
  if (settings.essentialTheme) return essentialThemeAccentColor(color);
  if (settings.redGreenColorblindModeEnabled) return redGreen(color, settings);
  if (settings.blueYellowColorblindModeEnabled) return blueYellow(color, settings);
  return color;
}

QColor colorblindAdjustedColor(const QColor& color) {
  return colorblindAdjustedColor(color, currentColorVisionSettings());
}

QColor colorblindAdjustedPaletteColor(const QColor& base, ColorVisionHue hue, const ColorVisionSettings& settings) {
  if (settings.essentialTheme) return SystemColors::primary();
  if (!settings.redGreenColorblindModeEnabled && !settings.blueYellowColorblindModeEnabled) return base;
  return colorblindAdjustedColor(hueColor(hue), settings);
}

QColor colorblindAdjustedPaletteColor(const QColor& base, ColorVisionHue hue) {
  return colorblindAdjustedPaletteColor(base, hue, currentColorVisionSettings());
}

bool isDarkMenuBarAppearance() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

bool isEffectiveAppearanceDark() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor menuSymbolTint(const QColor& color, const ColorVisionSettings& settings, bool darkAppearance) {
  if (settings.useWhiteMenuIcons && darkAppearance) return SystemColors::white();
  return colorblindAdjustedColor(color, settings);
}

QColor menuIconTint() {
  return menuSymbolTint(SystemColors::gray(), currentColorVisionSettings(), isDarkMenuBarAppearance());
}

QImage menuSymbolImage(const QString& name, const QString& fallback, const QColor& color) {
  const QColor tint = menuSymbolTint(color, currentColorVisionSettings(), isDarkMenuBarAppearance());
  QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull() && !fallback.isEmpty()) icon = QIcon::fromTheme(fallback);

  QImage image;
  if (!icon.isNull()) image = icon.pixmap(QSize(kSymbolPointSize, kSymbolPointSize)).toImage();
  const int width = image.width() > 0 ? image.width() : kSymbolPointSize;
  const int height = image.height() > 0 ? image.height() : kSymbolPointSize;
  if (image.isNull()) {
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  }
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // One colour, the tint, wherever the symbol has coverage.
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), tint);
  return image;
}
