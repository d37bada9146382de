#include "ui/theme/themed_control_bodies.h"

#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"

#include <QPainter>

namespace HighContrastThemeControls {

QSizeF glassyButtonSize(const GlassyButtonArgs& args) {
  return glassyButtonLabelSize(args.font, args);
}

void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state) {
  const QuilloraSemanticThemeColors& k = ctx.k;
  // The button's own colour never shows: a prominent button always takes the theme accent.
  QColor fill;
  if (args.isProminent) fill = state.pressed ? k.accentActive : state.hovered ? k.accentHover : k.accent;
  else fill = state.pressed ? k.activeSurface : state.hovered ? k.hoverSurface : k.surface2;
  const QColor border = args.isProminent ? k.accentActive : plainButtonEdge(ctx, k.borderStrong);
  const double width = ctx.d.borders.controlStrokeWidth;
  ThemeChromeCache::Key key("high-contrast-glassy");
  key << fill << border << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-width, -width, width, width), key, [&](QPainter& q) {
    const QPainterPath shape = ThemePaint::roundedRect(bounds, 4);
    ThemePaint::fill(q, shape, fill);
    ThemePaint::stroke(q, shape, border, width);
  });
  ThemePaint::glassyLabel(p, bounds, args, args.font, args.isProminent ? k.primaryButtonText : k.textPrimary);
}

OptionButtonLayout optionButtonLayout(const SelectableOptionButtonArgs& args) {
  return compactAwareOptionButtonLayout(args);
}

QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args) {
  return args.isSelected && args.showsAccentFill ? ctx.k.primaryButtonText : ctx.k.textPrimary;
}

void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state) {
  const QuilloraSemanticThemeColors& k = ctx.k;
  const double cw = ctx.d.borders.controlStrokeWidth;
  const bool f = args.isSelected && args.showsAccentFill;
  QColor fill, border;
  double width = cw;
  if (f && args.layout == SelectableOptionButtonLayout::circle) {
    // A filled circle keeps its maker's colour, deepened or lightened until its label reads.
    fill = border = ThemePaint::readableFill(args.accentColor, k.primaryButtonText);
  } else if (f) {
    fill = k.accent;
    border = k.accentActive;
  } else {
    fill = state.pressed ? k.activeSurface : state.hovered ? k.hoverSurface : k.surface2;
    border = args.isSelected ? k.borderStrong : k.border;
    width = args.isSelected ? std::max(2.0, cw + 1) : cw;
  }
  ThemeChromeCache::Key key("high-contrast-option");
  key << int(args.layout) << args.cornerRadius << fill << border << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-width, -width, width, width), key, [&](QPainter& q) {
    const QPainterPath shape = optionButtonShape(bounds, args);
    ThemePaint::fill(q, shape, fill);
    ThemePaint::stroke(q, shape, border, width);
  });
  paintOptionLabel(p, bounds, args, optionButtonLayout(args).font, optionLabelColor(ctx, args));
}

QColor iconButtonForeground(const ThemeContext& ctx, const ControlState& state) {
  return state.hovered || state.pressed ? ctx.k.iconHover : ctx.k.iconDefault;
}

void paintIconButtonBackground(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, double cornerRadius,
                               const ControlState& state) {
  if (!state.pressed && !state.hovered) return;
  ThemePaint::fill(p, ThemePaint::roundedRect(bounds, cornerRadius),
                   state.pressed ? ctx.k.activeSurface : ctx.k.hoverSurface);
}

}  // namespace HighContrastThemeControls
