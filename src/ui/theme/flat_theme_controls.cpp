#include "ui/theme/themed_control_bodies.h"

#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"

#include <QPainter>
#include <algorithm>

namespace FlatThemeControls {

QSizeF glassyButtonSize(const GlassyButtonArgs& args) {
  return glassyButtonLabelSize(args.font, args);
}

void paintLowGPUFlatButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                           const ControlState& state) {
  const bool essential = ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
  const double radius = args.isCompact ? 12 : ctx.d.spacing.controlRadius;
  const QColor prominentFill =
      essential ? atPercent(ctx.k.textPrimary, ctx.dark() ? 14 : 8)
                : atPercent(ThemePaint::readableFill(args.color, ctx.k.primaryButtonText, 0.85), 85);
  p.save();
  // Pressed: 0.98 about the centre, eased only where the theme animates.
  const double scale = 1.0 - 0.02 * state.pressedAmount;
  if (scale != 1.0) {
    p.translate(bounds.center());
    p.scale(scale, scale);
    p.translate(-bounds.center());
  }
  const QColor fill = args.isProminent ? prominentFill : ctx.k.surface2;
  const QColor border = args.isProminent ? ctx.k.border : plainButtonEdge(ctx, ctx.k.border);
  const double width = ctx.d.borders.controlStrokeWidth;
  ThemeChromeCache::Key key("flat-glassy");
  key << radius << fill << border << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-width, -width, width, width), key, [&](QPainter& q) {
    const QPainterPath shape = ThemePaint::roundedRect(bounds, radius);
    ThemePaint::fill(q, shape, fill);
    if (args.isProminent) ThemePaint::stroke(q, shape, border, width);
    else ThemePaint::innerStroke(q, bounds, radius, border, std::max(1.0, width));  // one whole pixel at least
  });
  const QColor text = essential ? ctx.k.textPrimary : args.isProminent ? ctx.k.primaryButtonText : ctx.k.textPrimary;
  ThemePaint::glassyLabel(p, bounds, args, args.font, text);
  p.restore();
}

}  // namespace FlatThemeControls

namespace FlatThemeControls {

QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args) {
  const bool essential = ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
  const QColor option = essential ? ctx.k.accent : args.accentColor;
  const bool filled = args.isSelected && args.showsAccentFill;
  if (filled && args.layout == SelectableOptionButtonLayout::circle)
    return essential ? ctx.k.background : QColor(Qt::white);
  // The fill is see-through, and an option stands on the window as often as on a card: its label
  // reads on the fill over every surface of the theme.
  if (filled) {
    QList<QColor> grounds;
    for (const QColor& surface : {ctx.k.surface2, ctx.k.background, ctx.k.surface1,
                                  ThemePaint::composited(ctx.k.surface3, ctx.k.background)})
      grounds << ThemePaint::composited(ctx.k.selectedFill, surface);
    return ThemePaint::standingOut(option, grounds, 4.5);
  }
  if (args.isSelected) return ThemePaint::readableText(option, ctx.k.surface2);
  return ctx.k.textPrimary;
}

void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state) {
  const bool essential = ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
  const QColor option = essential ? ctx.k.accent : args.accentColor;
  const double c = ctx.d.borders.controlStrokeWidth;
  const bool filled = args.isSelected && args.showsAccentFill;
  const QColor label = optionLabelColor(ctx, args);
  QColor fill = ctx.k.surface2, stroke = ctx.k.border;
  double width = c;
  if (filled && args.layout == SelectableOptionButtonLayout::circle) {
    fill = stroke = ThemePaint::readableFill(args.accentColor, label);
  } else if (filled) {
    fill = ctx.k.selectedFill;
    stroke = option;
  } else if (args.isSelected) {
    stroke = atPercent(ThemeSystemColors::primary(ctx.scheme), ctx.dark() ? 65 : 45);
    width = std::max(2.0, c + 1);
  }
  p.save();
  if (state.pressed) p.setOpacity(p.opacity() * 0.9);
  ThemeChromeCache::Key key("flat-option");
  key << int(args.layout) << args.cornerRadius << fill << stroke << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-width, -width, width, width), key, [&](QPainter& q) {
    const QPainterPath shape = optionButtonShape(bounds, args);
    ThemePaint::fill(q, shape, fill);
    ThemePaint::stroke(q, shape, stroke, width);
  });
  paintOptionLabel(p, bounds, args, compactAwareOptionButtonLayout(args).font, label);
  p.restore();
}

}  // namespace FlatThemeControls
