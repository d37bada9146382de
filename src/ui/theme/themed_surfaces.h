#pragma once

#include "ui/theme/quillora_ui_theme.h"

#include <QColor>
#include <QRectF>
#include <optional>

class QPainter;

// Window backdrops and card surfaces of the folio, high-contrast and terrace themes.

// Ruled writing paper: the paper colour, then 24 one-point rules 28 points apart from 48 points
// below the top, at 35 % (light) or 22 % (dark); a brightness delta shifts the whole backdrop.
namespace FolioThemedWindowBackdrop {
void paint(QPainter& p, const QRectF& rect, ColorScheme scheme, std::optional<double> brightnessDelta = {});
}

// The fixed near-black #0B0D0F whatever the scheme, brightened by the delta when given.
namespace HighContrastThemedWindowBackdrop {
void paint(QPainter& p, const QRectF& rect, ColorScheme scheme, std::optional<double> brightnessDelta = {});
}

// One card surface for the folio settings and informational cards and the high-contrast card:
// RR(r) in the definition's card background, no stroke, shadow or gradient.
namespace ThemedCardSurface {
void paint(QPainter& p, const QRectF& rect, const QuilloraUIThemeDefinition& definition, double cornerRadius);
}
namespace FolioThemedCardBackground {
inline void paint(QPainter& p, const QRectF& r, const QuilloraUIThemeDefinition& d, double radius) {
  ThemedCardSurface::paint(p, r, d, radius);
}
}  // namespace FolioThemedCardBackground
namespace FolioThemedInformationalCardBackground {
inline void paint(QPainter& p, const QRectF& r, const QuilloraUIThemeDefinition& d, double radius) {
  ThemedCardSurface::paint(p, r, d, radius);
}
}  // namespace FolioThemedInformationalCardBackground
namespace HighContrastThemedCardBackground {
inline void paint(QPainter& p, const QRectF& r, const QuilloraUIThemeDefinition& d, double radius) {
  ThemedCardSurface::paint(p, r, d, radius);
}
}  // namespace HighContrastThemedCardBackground

// Two inner outlines: the definition's border at its card stroke width, and inset 4 points the
// palette's subtle border, 1 point, radius r − 4 (never below 0).
namespace HighContrastThemeStyle::HighContrastCardOverlay {
void paint(QPainter& p, const QRectF& rect, double cornerRadius, const QuilloraUIThemeDefinition& definition);
}

// The terrace window: its window background, shifted by the brightness delta when one is given.
namespace TerraceOptionalBrightnessModifier {
QColor apply(const QColor& color, std::optional<double> brightnessDelta);
}
namespace TerraceThemedWindowBackdrop {
void paint(QPainter& p, const QRectF& rect, ColorScheme scheme, std::optional<double> brightnessDelta = {});
}

// The terrace card: RR(r) in the card background with a 40-point header band in the window
// colour across its top (top corners following the card's, bottom edge straight). The outline
// is the card border overlay's. Informational cards draw the same surface.
namespace TerraceThemedCardBackground {
constexpr double kHeaderBandHeight = 40;
void paint(QPainter& p, const QRectF& rect, const QuilloraUIThemeDefinition& definition, double cornerRadius,
           ColorScheme scheme);
}
namespace TerraceThemedInformationalCardBackground {
inline void paint(QPainter& p, const QRectF& r, const QuilloraUIThemeDefinition& d, double radius, ColorScheme s) {
  TerraceThemedCardBackground::paint(p, r, d, radius, s);
}
}  // namespace TerraceThemedInformationalCardBackground

// The theme's window background behind a sheet or a standalone informational window.
namespace InformationalSheetBackground {
void paint(QPainter& p, const QRectF& rect, const QuilloraUIThemeDefinition& definition);
}
