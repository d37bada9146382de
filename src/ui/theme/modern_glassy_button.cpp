#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_control_bodies.h"

#include <QPainter>
#include <algorithm>

// The glass plate of the modern chrome: a soft rounded plate with a top highlight, a border that
// reads in both schemes and two shadows, shrinking a little while pressed. It uses the caller's
// colour exactly as given and ignores hovering and the enabled state.
namespace ModernThemeControls {

GlassyPlateMetrics glassyPlateMetrics(const GlassyButtonArgs& args) {
  GlassyPlateMetrics m;
  m.horizontalPadding = args.isCompact ? 10 : 16;
  m.verticalPadding = args.isCompact ? 5 : 8;
  m.cornerRadius = args.isCompact ? 12 : 16;
  m.outerShadowRadius = args.isCompact ? 4 : 6;
  m.outerShadowY = args.isCompact ? 2 : 3;
  m.innerShadowRadius = args.isCompact ? 1 : 2;
  m.innerShadowY = 1;
  return m;
}

// The shadows reach past the plate; the button keeps that room around it so they are not cut.
QMarginsF glassyShadowRoom(const GlassyButtonArgs& args) {
  const GlassyPlateMetrics m = glassyPlateMetrics(args);
  const double r = m.outerShadowRadius;
  return {r, std::max(0.0, r - m.outerShadowY), r, r + m.outerShadowY};
}

QSizeF glassyButtonSize(const GlassyButtonArgs& args) {
  const QMarginsF room = glassyShadowRoom(args);
  return glassyButtonLabelSize(args.font, args) + QSizeF(room.left() + room.right(), room.top() + room.bottom());
}

QRectF glassyPlateRect(const QRectF& bounds, const GlassyButtonArgs& args) {
  return bounds.marginsRemoved(glassyShadowRoom(args));
}

void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state) {
  const GlassyPlateMetrics m = glassyPlateMetrics(args);
  const QRectF plate = glassyPlateRect(bounds, args);
  const bool dark = ctx.dark();
  const QColor primary = ThemeSystemColors::primary(ctx.scheme);
  p.save();
  const double scale = 1.0 - 0.05 * std::clamp(state.pressedAmount, 0.0, 1.0);
  if (scale != 1.0) {
    p.translate(plate.center());
    p.scale(scale, scale);
    p.translate(-plate.center());
  }
  QColor fill = args.isProminent ? ThemePaint::readableFill(args.color, Qt::white, 0.8)
                                 : ThemeSystemColors::controlBackground(ctx.scheme);
  if (args.isProminent) fill.setAlphaF(float(args.color.alphaF() * 0.8));
  fill = ThemePaint::brightened(fill, 0.03);
  QColor highlightTop = primary;
  highlightTop.setAlphaF(dark ? 0.22f : 0.12f);
  QColor border = dark ? primary : ThemeSystemColors::separator(ctx.scheme);
  if (dark) border.setAlphaF(float(primary.alphaF() * 0.55));
  if (!args.isProminent) border = plainButtonEdge(ctx, border);
  const double borderWidth = dark ? 2.5 : 2.0;

  const double reach = ThemeChromeCache::shadowReach(m.outerShadowRadius, 0, m.outerShadowY);
  ThemeChromeCache::Key key("modern-glassy");
  key << args.isCompact << fill << highlightTop << border << borderWidth;
  ThemeChromeCache::paint(p, plate.adjusted(-reach, -reach, reach, reach), key, [&](QPainter& q) {
    const QPainterPath shape = ThemePaint::roundedRect(plate, m.cornerRadius);
    ThemePaint::shadow(q, shape, atPercent(Qt::black, 20), m.outerShadowRadius, 0, m.outerShadowY);
    ThemePaint::shadow(q, shape, atPercent(Qt::black, 10), m.innerShadowRadius, 0, m.innerShadowY);
    ThemePaint::fill(q, shape, fill);
    QColor clear = highlightTop;
    clear.setAlphaF(0);
    ThemePaint::stroke(q, shape, ThemePaint::verticalGradient(plate, {highlightTop, clear}), 0.5);
    ThemePaint::stroke(q, shape, border, borderWidth);
  });

  ThemePaint::glassyLabel(p, plate, args, args.font, args.isProminent ? QColor(Qt::white) : primary);
  p.restore();
}

}  // namespace ModernThemeControls
