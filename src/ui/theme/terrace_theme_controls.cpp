#include "ui/theme/terrace_theme_colors.h"
#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_control_bodies.h"

#include <QFontMetricsF>
#include <QPainter>

namespace TerraceThemeControls {

QFont glassyButtonFont(const GlassyButtonArgs& args) {
  return themedFont(args.font, args.isCompact ? 12 : 14, QFont::DemiBold);
}

QSizeF glassyButtonSize(const GlassyButtonArgs& args) {
  const QFontMetricsF m(glassyButtonFont(args));
  const double h = args.isCompact ? 10 : 16, v = args.isCompact ? 6 : 10;
  return {std::ceil(m.horizontalAdvance(args.label) + ThemePaint::glassySymbolAdvance(args, glassyButtonFont(args)) + 2 * h),
          std::ceil(m.height() + 2 * v)};
}

void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state) {
  p.save();
  if (state.pressed) p.setOpacity(p.opacity() * 0.92);
  const QColor color = ThemePaint::readableFill(args.color, ctx.k.primaryButtonText);
  const QColor fill = args.isProminent ? color : TerraceThemeColor::cardBackground(ctx.scheme);
  const QColor border = args.isProminent ? color : plainButtonEdge(ctx, TerraceThemeColor::border(ctx.scheme));
  const double width = ctx.d.borders.controlStrokeWidth;
  ThemeChromeCache::Key key("terrace-glassy");
  key << fill << border << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-width, -width, width, width), key, [&](QPainter& q) {
    const QPainterPath shape = ThemePaint::roundedRect(bounds, 8);
    ThemePaint::fill(q, shape, fill);
    if (args.isProminent) ThemePaint::stroke(q, shape, border, width);
    else ThemePaint::innerStroke(q, bounds, 8, border, width);
  });
  ThemePaint::glassyLabel(p, bounds, args, glassyButtonFont(args),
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
  const bool filled = args.isSelected && args.showsAccentFill;
  const double c = ctx.d.borders.controlStrokeWidth;
  const QColor accent = ThemePaint::readableFill(args.accentColor, ctx.k.primaryButtonText);
  QColor strokeColor = TerraceThemeColor::border(ctx.scheme);
  double width = c;
  if (filled) {
    strokeColor = accent;
  } else if (args.isSelected) {
    strokeColor = atPercent(ThemeSystemColors::primary(ctx.scheme), ctx.dark() ? 65 : 45);
    width = std::max(2.0, c + 1);
  }
  p.save();
  if (state.pressed) p.setOpacity(p.opacity() * 0.92);
  const QColor fill = filled ? accent : TerraceThemeColor::cardBackground(ctx.scheme);
  ThemeChromeCache::Key key("terrace-option");
  key << int(args.layout) << args.cornerRadius << fill << strokeColor << width;
  ThemeChromeCache::paint(p, bounds.adjusted(-width, -width, width, width), key, [&](QPainter& q) {
    const QPainterPath shape = optionButtonShape(bounds, args);
    ThemePaint::fill(q, shape, fill);
    ThemePaint::stroke(q, shape, strokeColor, width);
  });
  paintOptionLabel(p, bounds, args, optionButtonLayout(args).font, optionLabelColor(ctx, args));
  p.restore();
}

}  // namespace TerraceThemeControls
