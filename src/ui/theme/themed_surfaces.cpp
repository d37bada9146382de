#include "ui/theme/themed_surfaces.h"

#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/terrace_theme_colors.h"
#include "ui/theme/theme_paint.h"

#include <QPainter>

namespace FolioThemedWindowBackdrop {
void paint(QPainter& p, const QRectF& rect, ColorScheme scheme, std::optional<double> delta) {
  const double d = delta.value_or(0);
  const QColor paper = ThemePaint::brightened(folioPaperColor(scheme), d);
  const QColor paperRule = folioRuleColor(scheme);
  p.fillRect(rect, paper);
  // Composited over the paper, then brightened with it, so that the rules darken along with it.
  const double alpha = scheme == ColorScheme::dark ? 0.22 : 0.35;
  const QColor base = folioPaperColor(scheme).toRgb(), rule = paperRule.toRgb();
  auto mix = [alpha](float paperValue, float ruleValue) { return paperValue + (ruleValue - paperValue) * alpha; };
  const QColor ruleOnPaper = ThemePaint::brightened(
      QColor::fromRgbF(float(mix(base.redF(), rule.redF())), float(mix(base.greenF(), rule.greenF())),
                       float(mix(base.blueF(), rule.blueF()))),
      d);
  for (int i = 0; i < 24; ++i) {
    const double y = rect.top() + 48 + i * 29;
    if (y >= rect.bottom()) break;
    p.fillRect(QRectF(rect.left(), y, rect.width(), 1), ruleOnPaper);
  }
}
}  // namespace FolioThemedWindowBackdrop

namespace HighContrastThemedWindowBackdrop {
void paint(QPainter& p, const QRectF& rect, ColorScheme, std::optional<double> delta) {
  p.fillRect(rect, delta ? ThemePaint::brightened(highContrastBadgeForeground(), *delta) : highContrastBadgeForeground());
}
}  // namespace HighContrastThemedWindowBackdrop

namespace ThemedCardSurface {
void paint(QPainter& p, const QRectF& rect, const QuilloraUIThemeDefinition& d, double radius) {
  ThemePaint::fill(p, ThemePaint::roundedRect(rect, radius), d.colors.cardBackground);
}
}  // namespace ThemedCardSurface

namespace HighContrastThemeStyle::HighContrastCardOverlay {
void paint(QPainter& p, const QRectF& rect, double r, const QuilloraUIThemeDefinition& d) {
  ThemePaint::innerStroke(p, rect, r, d.colors.border, d.borders.cardStrokeWidth);
  ThemePaint::innerStroke(p, rect.adjusted(4, 4, -4, -4), std::max(r - 4, 0.0),
                          QVSemanticColorPalette::highContrast().borderSubtle, 1);
}
}  // namespace HighContrastThemeStyle::HighContrastCardOverlay

namespace TerraceOptionalBrightnessModifier {
QColor apply(const QColor& color, std::optional<double> delta) {
  return delta ? ThemePaint::brightened(color, *delta) : color;
}
}  // namespace TerraceOptionalBrightnessModifier

namespace TerraceThemedWindowBackdrop {
void paint(QPainter& p, const QRectF& rect, ColorScheme scheme, std::optional<double> delta) {
  p.fillRect(rect, TerraceOptionalBrightnessModifier::apply(TerraceThemeColor::windowBackground(scheme), delta));
}
}  // namespace TerraceThemedWindowBackdrop

namespace TerraceThemedCardBackground {
void paint(QPainter& p, const QRectF& rect, const QuilloraUIThemeDefinition&, double r, ColorScheme scheme) {
  const QPainterPath card = ThemePaint::roundedRect(rect, r);
  ThemePaint::fill(p, card, TerraceThemeColor::cardBackground(scheme));
  QPainterPath band;
  band.addRect(QRectF(rect.left(), rect.top(), rect.width(), std::min(kHeaderBandHeight, rect.height())));
  ThemePaint::fill(p, card.intersected(band), TerraceThemeColor::windowBackground(scheme));
}
}  // namespace TerraceThemedCardBackground

namespace InformationalSheetBackground {
void paint(QPainter& p, const QRectF& rect, const QuilloraUIThemeDefinition& d) {
  p.fillRect(rect, d.colors.windowBackground);
}
}  // namespace InformationalSheetBackground
