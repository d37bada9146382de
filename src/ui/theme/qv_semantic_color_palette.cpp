#include "ui/theme/qv_semantic_color_palette.h"

#include "app/colour_vision/colour_vision_mapping.h"
#include "ui/theme/theme_system_colors.h"

QVSemanticColorPalette QVSemanticColorPalette::highContrast() {
  QVSemanticColorPalette p;
  p.background = QColor(0x0B, 0x0D, 0x0F);
  p.surface1 = QColor(0x12, 0x16, 0x1A);
  p.surface2 = QColor(0x17, 0x1D, 0x22);
  p.surface3 = QColor(0x1D, 0x23, 0x2A);
  p.textPrimary = QColor(0xF4, 0xF7, 0xFA);
  p.textSecondary = QColor(0xB7, 0xC2, 0xCF);
  p.textMuted = QColor(0x7E, 0x8A, 0x99);
  p.textDisabled = QColor(0x5C, 0x66, 0x73);
  p.accent = colorblindAdjustedPaletteColor(QColor(0x22, 0xC5, 0x5E), ColorVisionHue::green);
  p.accentHover = p.accent;
  p.accentActive = p.accent;
  p.border = QColor(0x2A, 0x33, 0x3B);
  p.borderSubtle = QColor(0x20, 0x28, 0x30);
  p.borderStrong = QColor(0x31, 0x3C, 0x46);
  p.surfaceHover = QColor(0x1A, 0x21, 0x27);
  p.surfaceActive = QColor(0x0F, 0x14, 0x18);
  p.success = colorblindAdjustedPaletteColor(QColor(0x22, 0xC5, 0x5E), ColorVisionHue::green);
  p.error = colorblindAdjustedPaletteColor(QColor(0xFF, 0x4D, 0x4F), ColorVisionHue::red);
  p.warning = colorblindAdjustedPaletteColor(QColor(0xFF, 0x6B, 0x4A), ColorVisionHue::orange);
  p.divider = QColor(0x20, 0x28, 0x30);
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

QColor highContrastBadgeForeground() {
  static const QColor color(0x0B, 0x0D, 0x0F);
  return color;
}

QColor terraceCardFill(ColorScheme scheme) {
  static const QColor light = srgb(0.929, 0.918, 0.894);
  static const QColor dark = srgb(0.11, 0.106, 0.098);
  return scheme == ColorScheme::dark ? dark : light;
}

QColor terraceCardStroke(ColorScheme scheme) {
  static const QColor light = srgb(0.784, 0.769, 0.737);
  static const QColor dark = srgb(0.227, 0.22, 0.208);
  return scheme == ColorScheme::dark ? dark : light;
}
