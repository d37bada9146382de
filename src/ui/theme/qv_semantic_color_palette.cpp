#include "ui/theme/qv_semantic_color_palette.h"

#include "colour_vision/colour_vision_mapping.h"
#include "ui/theme/terrace_theme_colors.h"
#include "ui/theme/theme_system_colors.h"

namespace {
// Each parsed once, on first use.
struct HighContrastHexColors {
  QColor background = colorFromHex("0B0D0F"), surface1 = colorFromHex("12161A"), surface2 = colorFromHex("171D22"),
         surface3 = colorFromHex("1D232A"), textPrimary = colorFromHex("F4F7FA"),
         textSecondary = colorFromHex("B7C2CF"), textMuted = colorFromHex("7E8A99"),
         textDisabled = colorFromHex("5C6673"), green = colorFromHex("22C55E"), border = colorFromHex("2A333B"),
         borderSubtle = colorFromHex("202830"), borderStrong = colorFromHex("313C46"),
         surfaceHover = colorFromHex("1A2127"), surfaceActive = colorFromHex("0F1418"), red = colorFromHex("FF4D4F"),
         orange = colorFromHex("FF6B4A");
};
const HighContrastHexColors& hexColors() {
  static const HighContrastHexColors colors;
  return colors;
}
}  // namespace

QVSemanticColorPalette QVSemanticColorPalette::highContrast() {
  const HighContrastHexColors& h = hexColors();
  const ColorVisionSettings vision = currentColorVisionSettings();
  // Blue-yellow vision loses the green accent to red; teal stays apart from the error colour.
  const ColorVisionHue accentHue = vision.blueYellowColorblindModeEnabled && !vision.keepGreenAsGreenInBlueYellowMode
                                       ? ColorVisionHue::teal
                                       : ColorVisionHue::green;
  QVSemanticColorPalette p;
  p.background = h.background;
  p.surface1 = h.surface1;
  p.surface2 = h.surface2;
  p.surface3 = h.surface3;
  p.textPrimary = h.textPrimary;
  p.textSecondary = h.textSecondary;
  p.textMuted = h.textMuted;
  p.textDisabled = h.textDisabled;
  p.accent = p.accentHover = p.accentActive = colorblindAdjustedPaletteColor(h.green, accentHue, vision);
  p.border = h.border;
  p.borderSubtle = h.borderSubtle;
  p.borderStrong = h.borderStrong;
  p.surfaceHover = h.surfaceHover;
  p.surfaceActive = h.surfaceActive;
  p.success = colorblindAdjustedPaletteColor(h.green, ColorVisionHue::green, vision);
  p.error = colorblindAdjustedPaletteColor(h.red, ColorVisionHue::red, vision);
  p.warning = colorblindAdjustedPaletteColor(h.orange, ColorVisionHue::orange, vision);
  p.divider = h.borderSubtle;
  return p;
}

QVSemanticColorPalette QVSemanticColorPalette::essential(ColorScheme scheme) {
  using namespace ThemeSystemColors;
  QVSemanticColorPalette p;
  const QColor window = windowBackground(scheme);
  p.background = p.surface2 = p.surface3 = p.surfaceHover = p.surfaceActive = window;
  p.surface1 = controlBackground(scheme);
  p.textPrimary = primary(scheme);
  p.textSecondary = p.accent = p.accentHover = p.accentActive = p.success = secondary(scheme);
  p.textMuted = p.warning = atPercent(secondary(scheme), 72);
  p.textDisabled = atPercent(secondary(scheme), 45);
  p.error = primary(scheme);
  p.border = p.borderStrong = p.divider = separator(scheme);
  p.borderSubtle = atPercent(separator(scheme), 65);
  return p;
}

QColor highContrastBackground() { return hexColors().background; }

QColor highContrastBadgeForeground() { return highContrastBackground(); }

QColor terraceCardFill(ColorScheme scheme) { return TerraceThemeColor::insetSurface(scheme); }

QColor terraceCardStroke(ColorScheme scheme) { return TerraceThemeColor::border(scheme); }
