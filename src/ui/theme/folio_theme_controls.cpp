#include "ui/theme/themed_control_bodies.h"

#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"

#include <QPainter>

namespace FolioThemeControls {

QSizeF glassyButtonSize(const GlassyButtonArgs& args) {
  return glassyButtonLabelSize(themedFont(args.font, args.isCompact ? 12 : 14, QFont::DemiBold), args);
}

void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state) {
  const bool c = args.isCompact;
  p.save();
  if (state.pressed) p.setOpacity(p.opacity() * 0.88);
  const QColor color = ThemePaint::readableFill(args.color, ctx.k.primaryButtonText);
  const QColor fill = args.isProminent ? color : ctx.d.colors.cardBackground;
  const QColor border = args.isProminent ? atPercent(color, 85) : plainButtonEdge(ctx, ctx.d.colors.border);
  const double width = ctx.d.borders.controlStrokeWidth;
  ThemeChromeCache::Key key("folio-glassy");
  key << c << fill << border << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-width, -width, width, width), key, [&](QPainter& q) {
    const QPainterPath shape = ThemePaint::roundedRect(bounds, c ? 2 : 3);
    ThemePaint::fill(q, shape, fill);
    if (args.isProminent) ThemePaint::stroke(q, shape, border, width);
    else ThemePaint::innerStroke(q, bounds, c ? 2 : 3, border, width);
  });
  ThemePaint::glassyLabel(p, bounds, args, themedFont(args.font, c ? 12 : 14, QFont::DemiBold),
                    args.isProminent ? ctx.k.primaryButtonText : ctx.k.textPrimary);
  p.restore();
}

OptionButtonLayout optionButtonLayout(const SelectableOptionButtonArgs& args) {
  return standardOptionButtonLayout(args);
}

QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args) {
  return args.isSelected && args.showsAccentFill ? ctx.k.primaryButtonText : ctx.k.textPrimary;
}

void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state) {
  const bool f = args.isSelected && args.showsAccentFill;
  const double cw = ctx.d.borders.controlStrokeWidth;
  const QColor accent = ThemePaint::readableFill(args.accentColor, ctx.k.primaryButtonText);
  QColor border = ctx.d.colors.border;
  double width = cw;
  if (f) {
    border = accent;
  } else if (args.isSelected) {
    border = atPercent(ThemeSystemColors::primary(ctx.scheme), ctx.dark() ? 65 : 45);
    width = std::max(2.0, cw + 1);
  }
  p.save();
  if (state.pressed) p.setOpacity(p.opacity() * 0.9);
  const QColor fill = f ? accent : ctx.d.colors.cardBackground;
  ThemeChromeCache::Key key("folio-option");
  key << int(args.layout) << args.cornerRadius << fill << border << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-width, -width, width, width), key, [&](QPainter& q) {
    const QPainterPath shape = optionButtonShape(bounds, args);
    ThemePaint::fill(q, shape, fill);
    ThemePaint::stroke(q, shape, border, width);
  });
  paintOptionLabel(p, bounds, args, optionButtonLayout(args).font, optionLabelColor(ctx, args));
  p.restore();
}

}  // namespace FolioThemeControls
