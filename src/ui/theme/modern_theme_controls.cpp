#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_control_bodies.h"

#include <QPainter>

namespace ModernThemeControls {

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
  const QPainterPath shape = optionButtonShape(bounds, args);
  const QRectF box = shape.boundingRect();
  ThemePaint::shadow(p, shape, filled ? atPercent(accent, 20) : atPercent(Qt::black, 5), filled ? 3 : 1, 0, 1);
  const QColor base = filled ? accent : ctx.k.surface2;
  ThemePaint::fill(p, shape, ThemePaint::diagonalGradient(box, {base, atPercent(base, 80)}));
  ThemePaint::stroke(p, shape, stroke, args.isSelected && !filled ? 2 : 1);
  const QFont font = compactAwareOptionButtonLayout(args).font;
  if (filled) {
    p.save();
    p.translate(0, 1);
    paintOptionLabel(p, bounds, args, font, atPercent(Qt::black, 25));
    p.restore();
  }
  paintOptionLabel(p, bounds, args, font, filled ? QColor(Qt::white) : ctx.k.textPrimary);
  p.restore();
}

}  // namespace ModernThemeControls
