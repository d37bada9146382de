#include "ui/theme/terrace_theme_colors.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"

namespace TerraceThemeColor {
namespace {
struct TerracePair {
  QColor light, dark;
  const QColor& of(ColorScheme s) const { return s == ColorScheme::light ? light : dark; }
};
}  // namespace

QColor windowBackground(ColorScheme s) {
  static const TerracePair pair{srgb(0.898, 0.886, 0.863), srgb(0.071, 0.067, 0.063)};
  return pair.of(s);
}
QColor sidebarBackground(ColorScheme s) {
  static const TerracePair pair{srgb(0.906, 0.894, 0.871), srgb(0.082, 0.078, 0.074)};
  return pair.of(s);
}
QColor cardBackground(ColorScheme s) {
  static const TerracePair pair{srgb(0.992, 0.988, 0.980), srgb(0.165, 0.157, 0.149)};
  return pair.of(s);
}
QColor primaryText(ColorScheme s) {
  static const TerracePair pair{srgb(0.14, 0.13, 0.12), srgb(0.93, 0.91, 0.88)};
  return pair.of(s);
}
QColor secondaryText(ColorScheme s) {
  static const TerracePair pair{srgb(0.45, 0.43, 0.40), srgb(0.60, 0.57, 0.53)};
  return pair.of(s);
}
QColor border(ColorScheme s) {
  static const TerracePair pair{srgb(0.784, 0.769, 0.737), srgb(0.227, 0.220, 0.208)};
  return pair.of(s);
}
QColor insetSurface(ColorScheme s) {
  static const TerracePair pair{srgb(0.929, 0.918, 0.894), srgb(0.110, 0.106, 0.098)};
  return pair.of(s);
}

}  // namespace TerraceThemeColor

QuilloraUIThemeColors terraceThemeColors(ColorScheme s, const QColor& accent) {
  using namespace TerraceThemeColor;
  QuilloraUIThemeColors c;
  c.windowBackground = windowBackground(s);
  c.sidebarBackground = sidebarBackground(s);
  c.cardBackground = cardBackground(s);
  c.primaryText = primaryText(s);
  c.secondaryText = secondaryText(s);
  c.accent = accent;
  c.toggleOn = colorblindAdjustedColor(SystemColors::green());
  c.sidebarSelectionFill = accent;
  c.sidebarSelectionText = SystemColors::white();
  c.border = border(s);
  c.divider = border(s);
  c.sectionHeaderForeground = primaryText(s);
  return c;
}
