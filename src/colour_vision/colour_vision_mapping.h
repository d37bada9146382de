#pragma once

#include "settings/store/system_colors.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

// The settings the mapping reads, as they stand at the moment of a call.
struct ColorVisionSettings {
  bool essentialTheme = false;  // the interface theme is Essential
  bool redGreenColorblindModeEnabled = false;
  bool changeRedToBlueInRedGreenMode = false;
  bool blueYellowColorblindModeEnabled = false;
  QString blueYellowColorPreference = QStringLiteral("purple");
  bool keepGreenAsGreenInBlueYellowMode = false;
  bool useWhiteMenuIcons = false;
};

// Where the one-argument forms read the settings; the application points it at the shared
// settings object at start-up. Without a source every setting has its default.
using ColorVisionSettingsSource = std::function<ColorVisionSettings()>;
void setColorVisionSettingsSource(ColorVisionSettingsSource source);
ColorVisionSettings currentColorVisionSettings();

enum class ColorVisionHue { green, red, orange, blue, yellow, purple, teal, mint, pink };

// The colour to show for an accent colour under the colour-vision settings. On this platform
// view colours and platform colours are one type, so the "NS" forms are the same mapping; both
// names stay because every view calls one or the other.
QColor colorblindAdjustedColor(const QColor& color, const ColorVisionSettings& settings);
QColor colorblindAdjustedColor(const QColor& color);
inline QColor colorblindAdjustedNSColor(const QColor& color) { return colorblindAdjustedColor(color); }

// The primary (text) colour for the eleven accent colours, any other colour unchanged.
QColor essentialThemeAccentColor(const QColor& color);
inline QColor essentialThemeAccentNSColor(const QColor& color) { return essentialThemeAccentColor(color); }

// For the themes' semantic palette: the base colour while no mode is on, else the mapped colour
// of the named hue.
QColor colorblindAdjustedPaletteColor(const QColor& base, ColorVisionHue hue, const ColorVisionSettings& settings);
QColor colorblindAdjustedPaletteColor(const QColor& base, ColorVisionHue hue);

// Whether the tray menu is drawn dark: the application palette's window is darker than its text.
bool isDarkMenuBarAppearance();
// Whether the application's own appearance is dark: its palette's window colour is dark. False
// without a GUI application.
bool isEffectiveAppearanceDark();

// The tint of a status-menu symbol of the given colour: the mapped colour, or white when white
// menu icons are on and the menu is dark.
QColor menuSymbolTint(const QColor& color, const ColorVisionSettings& settings, bool darkAppearance);
QColor menuIconTint();

// A themed icon named `name` (else `fallback`, else an empty image) drawn at 16 × 16 in the tint
// of `color` alone; a side that comes out empty is set to 16.
QImage menuSymbolImage(const QString& name, const QString& fallback, const QColor& color);
