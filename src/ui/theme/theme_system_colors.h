#pragma once

#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>
#include <QPalette>

// The desktop's own colours as the themes use them. Qt 6.4 has no colour-scheme API: the scheme
// is dark when the palette's window is darker than its text. In the light scheme the colours come
// from the application palette (when that palette is light; a fixed light table otherwise); in
// the dark scheme from a fixed dark table, so that a dark theme looks the same on every desktop.
namespace ThemeSystemColors {

ColorScheme schemeOf(const QPalette& palette);
// The scheme of the application palette; light without a GUI application.
ColorScheme systemScheme();

QColor windowBackground(ColorScheme scheme);
QColor controlBackground(ColorScheme scheme);
QColor separator(ColorScheme scheme);
QColor primary(ColorScheme scheme);    // primary foreground style
QColor secondary(ColorScheme scheme);  // secondary foreground style

}  // namespace ThemeSystemColors
