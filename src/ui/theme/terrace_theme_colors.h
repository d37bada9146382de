#pragma once

#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>

// The terrace theme's warm greys, one light and one dark colour each, made once.
namespace TerraceThemeColor {
QColor windowBackground(ColorScheme scheme);
QColor sidebarBackground(ColorScheme scheme);
QColor cardBackground(ColorScheme scheme);
QColor primaryText(ColorScheme scheme);
QColor secondaryText(ColorScheme scheme);
QColor border(ColorScheme scheme);
// The switch track while off, and the inset surfaces of sections and informational cards.
QColor insetSurface(ColorScheme scheme);
}  // namespace TerraceThemeColor

// The terrace definition's colours; the definition builder passes the adjusted purple as accent.
QuilloraUIThemeColors terraceThemeColors(ColorScheme scheme, const QColor& accent);
