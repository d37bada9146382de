#include "ui/theme/theme_system_colors.h"

#include <QGuiApplication>

namespace ThemeSystemColors {
namespace {

// The application palette when it is light; the fixed light table when it is not (a dark
// desktop asked for light colours, e.g. the theme dump) or when there is no GUI application.
std::optional<QPalette> lightPalette() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
  const QPalette palette = QGuiApplication::palette();
  if (schemeOf(palette) != ColorScheme::light) return std::nullopt;
  return palette;
}

}  // namespace

ColorScheme schemeOf(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF()
             ? ColorScheme::dark
             : ColorScheme::light;
}

ColorScheme systemScheme() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return ColorScheme::light;
  return schemeOf(QGuiApplication::palette());
}

QColor windowBackground(ColorScheme scheme) {
  if (scheme == ColorScheme::dark) return QColor(0x26, 0x26, 0x28);
  if (const auto palette = lightPalette()) return palette->color(QPalette::Window);
  return QColor(0xEC, 0xEC, 0xEC);
}

QColor controlBackground(ColorScheme scheme) {
  if (scheme == ColorScheme::dark) return QColor(0x1E, 0x1E, 0x20);
  if (const auto palette = lightPalette()) return palette->color(QPalette::Base);
  return QColor(0xFF, 0xFF, 0xFF);
}

QColor separator(ColorScheme scheme) {
  if (scheme == ColorScheme::dark) return QColor(255, 255, 255, 26);
  return atPercent(primary(scheme), 10);
}

QColor primary(ColorScheme scheme) {
  if (scheme == ColorScheme::dark) return QColor(255, 255, 255, 217);
  if (const auto palette = lightPalette()) return palette->color(QPalette::WindowText);
  return QColor(0, 0, 0, 217);
}

// Strong enough for 4.5:1 on the window and card backgrounds of both schemes.
QColor secondary(ColorScheme scheme) {
  if (scheme == ColorScheme::dark) return QColor(255, 255, 255, 158);
  return atPercent(primary(scheme), 62);
}

}  // namespace ThemeSystemColors
