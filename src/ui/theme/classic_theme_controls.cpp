#include "ui/theme/themed_control_bodies.h"

#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"

#include <QPainter>

namespace ClassicThemeControls {

QSizeF glassyButtonSize(const GlassyButtonArgs& args) {
  return glassyButtonLabelSize(args.font, args);
}

void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state) {
  const bool c = args.isCompact;
  p.save();
  if (state.pressed) {
    // Scaled at once, not animated.
    p.translate(bounds.center());
    p.scale(0.95, 0.95);
    p.translate(-bounds.center());
  }
  const QColor shadow(0, 0, 0, ctx.dark() ? 51 : 31);
  const QColor base = args.isProminent ? atPercent(ThemePaint::readableFill(args.color, Qt::white, 0.8), 80)
                                       : ThemeSystemColors::controlBackground(ctx.scheme);
  const QColor fill = ThemePaint::brightened(base, 0.03);
  const QColor halfInk = atPercent(ThemeSystemColors::primary(ctx.scheme), 50);
  const QColor border = args.isProminent ? halfInk : plainButtonEdge(ctx, halfInk);
  const double reach = ThemeChromeCache::shadowReach(c ? 4 : 6, 0, c ? 2 : 3);
  ThemeChromeCache::Key key("classic-glassy");
  key << c << shadow << fill << border;
  ThemeChromeCache::paint(p, bounds.adjusted(-reach, -reach, reach, reach), key, [&](QPainter& q) {
    const QPainterPath shape = ThemePaint::roundedRect(bounds, c ? 12 : 16);
    ThemePaint::shadow(q, shape, shadow, c ? 4 : 6, 0, c ? 2 : 3);
    ThemePaint::fill(q, shape, fill);
    ThemePaint::stroke(q, shape, border, 3);
  });
  ThemePaint::glassyLabel(p, bounds, args, args.font,
                    args.isProminent ? QColor(Qt::white) : ThemeSystemColors::primary(ctx.scheme));
  p.restore();
}

OptionButtonLayout optionButtonLayout(const SelectableOptionButtonArgs& args) {
  return standardOptionButtonLayout(args);
}

QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args) {
  return args.isSelected && args.showsAccentFill ? QColor(Qt::white) : ctx.k.textPrimary;
}

void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state) {
  const bool f = args.isSelected && args.showsAccentFill;
  const QColor x = f ? ThemePaint::readableFill(args.accentColor, Qt::white, 0.8) : ctx.k.surface2;
  QColor border;
  if (args.isSelected && args.showsAccentFill) border = atPercent(args.accentColor, 30);
  else if (args.isSelected) border = atPercent(ThemeSystemColors::primary(ctx.scheme), ctx.dark() ? 65 : 45);
  else if (!ctx.dark()) border = ThemeSystemColors::separator(ctx.scheme);
  else border = atPercent(ThemeSystemColors::secondary(ctx.scheme), 38);
  const double width = args.isSelected && !args.showsAccentFill ? 2 : 1;

  p.save();
  p.setOpacity(p.opacity() * (1.0 - 0.1 * state.pressedAmount));
  const QColor shadow = f ? atPercent(args.accentColor, 20) : QColor(0, 0, 0, 13);
  const double reach = ThemeChromeCache::shadowReach(3, 0, 1);
  ThemeChromeCache::Key key("classic-option");
  key << int(args.layout) << args.cornerRadius << shadow << f << x << border << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-reach, -reach, reach, reach), key, [&](QPainter& q) {
    const QPainterPath shape = optionButtonShape(bounds, args);
    ThemePaint::shadow(q, shape, shadow, f ? 3 : 1, 0, 1);
    ThemePaint::fill(q, shape, ThemePaint::diagonalGradient(shape.boundingRect(), {x, atPercent(x, 80)}));
    ThemePaint::stroke(q, shape, border, width);
  });
  const QFont font = optionButtonLayout(args).font;
  if (f) {
    p.save();
    p.translate(0, 1);
    paintOptionLabel(p, bounds, args, font, QColor(0, 0, 0, 64));
    p.restore();
  }
  paintOptionLabel(p, bounds, args, font, optionLabelColor(ctx, args));
  p.restore();
}

}  // namespace ClassicThemeControls
