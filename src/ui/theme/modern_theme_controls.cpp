#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_control_bodies.h"

#include <QPainter>

namespace ModernThemeControls {

QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args) {
  return args.isSelected && args.showsAccentFill ? QColor(Qt::white) : ctx.k.textPrimary;
}

void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state) {
  const bool filled = args.isSelected && args.showsAccentFill;
  // White text on the fill, whose gradient ends at 80 %: the fill is deepened until it reads.
  const QColor accent = filled ? ThemePaint::readableFill(args.accentColor, Qt::white, 0.8) : args.accentColor;
  QColor stroke;
  if (filled) stroke = atPercent(accent, 30);
  else if (args.isSelected) stroke = atPercent(ThemeSystemColors::primary(ctx.scheme), ctx.dark() ? 65 : 45);
  else stroke = ctx.dark() ? atPercent(ThemeSystemColors::secondary(ctx.scheme), 38) : ThemeSystemColors::separator(ctx.scheme);

  p.save();
  p.setOpacity(p.opacity() * (1.0 - 0.1 * state.pressedAmount));
  const QColor shadow = filled ? atPercent(accent, 20) : atPercent(Qt::black, 5);
  const QColor base = filled ? accent : ctx.k.surface2;
  const double width = args.isSelected && !filled ? 2 : 1;
  const double reach = ThemeChromeCache::shadowReach(3, 0, 1);
  ThemeChromeCache::Key key("modern-option");
  key << int(args.layout) << args.cornerRadius << filled << shadow << base << stroke << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-reach, -reach, reach, reach), key, [&](QPainter& q) {
    const QPainterPath shape = optionButtonShape(bounds, args);
    ThemePaint::shadow(q, shape, shadow, filled ? 3 : 1, 0, 1);
    ThemePaint::fill(q, shape, ThemePaint::diagonalGradient(shape.boundingRect(), {base, atPercent(base, 80)}));
    ThemePaint::stroke(q, shape, stroke, width);
  });
  const QFont font = compactAwareOptionButtonLayout(args).font;
  if (filled) {
    p.save();
    p.translate(0, 1);
    paintOptionLabel(p, bounds, args, font, atPercent(Qt::black, 25));
    p.restore();
  }
  paintOptionLabel(p, bounds, args, font, optionLabelColor(ctx, args));
  p.restore();
}

}  // namespace ModernThemeControls
