#include "ui/theme/themed_control_bodies.h"

#include "ui/theme/theme_paint.h"

#include <QPainter>

namespace FlatThemeControls {

QSizeF glassyButtonSize(const GlassyButtonArgs& args) {
  return glassyButtonLabelSize(args.font, args);
}

void paintLowGPUFlatButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                           const ControlState& state) {
  const bool essential = ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
  const double radius = args.isCompact ? 12 : ctx.d.spacing.controlRadius;
  const QColor prominentFill =
      essential ? atPercent(ctx.k.textPrimary, ctx.dark() ? 14 : 8) : atPercent(args.color, 85);
  p.save();
  // Pressed: 0.98 about the centre, eased only where the theme animates.
  const double scale = 1.0 - 0.02 * state.pressedAmount;
  if (scale != 1.0) {
    p.translate(bounds.center());
    p.scale(scale, scale);
    p.translate(-bounds.center());
  }
  const QPainterPath shape = ThemePaint::roundedRect(bounds, radius);
  ThemePaint::fill(p, shape, args.isProminent ? prominentFill : ctx.k.surface2);
  ThemePaint::stroke(p, shape, ctx.k.border, ctx.d.borders.controlStrokeWidth);
  const QColor text = essential ? ctx.k.textPrimary : args.isProminent ? ctx.k.primaryButtonText : ctx.k.textPrimary;
  ThemePaint::label(p, bounds, args.label, args.font, text);
  p.restore();
}

}  // namespace FlatThemeControls

// The modern button and the option button of the remaining profiles in their plain
// form: the theme's control radius, surface, border and accent, without their decoration.
namespace PlainThemeControls {

void paintModernGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                             const GlassyButtonArgs& args, const ControlState& state) {
  const double radius = args.isCompact ? 12 : ctx.d.spacing.controlRadius;
  p.save();
  if (state.pressed) p.setOpacity(p.opacity() * 0.9);
  const QPainterPath shape = ThemePaint::roundedRect(bounds, radius);
  ThemePaint::fill(p, shape, args.isProminent ? atPercent(args.color, 85) : ctx.k.surface2);
  ThemePaint::stroke(p, shape, args.isProminent ? atPercent(args.color, 60) : ctx.k.border, 1);
  ThemePaint::label(p, bounds, args.label, args.font, args.isProminent ? ctx.k.primaryButtonText : ctx.k.textPrimary);
  p.restore();
}

OptionButtonLayout optionButtonLayout(const SelectableOptionButtonArgs& args) {
  return compactAwareOptionButtonLayout(args);
}

void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state) {
  const bool f = args.isSelected && args.showsAccentFill;
  p.save();
  if (state.pressed) p.setOpacity(p.opacity() * 0.9);
  const QPainterPath shape = optionButtonShape(bounds, args);
  QColor fill = f ? args.accentColor : state.hovered ? ctx.k.hoverSurface : ctx.k.surface2;
  QColor border = args.isSelected ? (f ? args.accentColor : ctx.k.textPrimary) : ctx.k.border;
  ThemePaint::fill(p, shape, fill);
  ThemePaint::stroke(p, shape, border, args.isSelected && !f ? 2 : ctx.d.borders.controlStrokeWidth);
  paintOptionLabel(p, bounds, args, optionButtonLayout(args).font, f ? ctx.k.primaryButtonText : ctx.k.textPrimary);
  p.restore();
}

}  // namespace PlainThemeControls
