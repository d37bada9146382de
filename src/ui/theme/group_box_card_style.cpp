#include "ui/theme/group_box_card_style.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_surfaces.h"

#include <QPainter>

namespace GroupBoxCardStyle {

using Profile = QuilloraUIThemeChromeProfile;

Layout layout(const ThemeContext& ctx) {
  switch (ctx.profile()) {
    case Profile::folioEditorial: return {QMargins(24, 24, 24, 14), 0, true, 24, QMargins(24, 20, 24, 24)};
    case Profile::terraceLayered: return {QMargins(20, 12, 20, 12), 40, true, 16, QMargins(20, 16, 20, 20)};
    default: return {QMargins(20, 20, 20, 16), 0, false, 0, QMargins(20, 16, 20, 20)};
  }
}

QColor dividerColor(const ThemeContext& ctx) {
  return ctx.profile() == Profile::folioEditorial ? folioRuleColor(ctx.scheme) : ctx.d.colors.divider;
}

double cornerRadius(QuilloraUITheme theme) {
  return QuilloraUIThemes::definition(theme, ColorScheme::light).spacing.cardRadius;
}

void paintSurface(QPainter& p, const QRectF& card, const ThemeContext& ctx, double r) {
  const QPainterPath shape = ThemePaint::roundedRect(card, r);
  const bool dark = ctx.dark();
  const auto& d = ctx.d;
  switch (ctx.profile()) {
    case Profile::modernDecorated: {
      const QColor primary = ThemeSystemColors::primary(ctx.scheme);
      ThemePaint::fill(p, shape, ThemePaint::brightened(ThemeSystemColors::controlBackground(ctx.scheme), dark ? 0.08 : 0.04));
      const QList<QColor> sheen = dark ? QList<QColor>{atPercent(Qt::black, 3), Qt::transparent, atPercent(Qt::white, 6)}
                                       : QList<QColor>{atPercent(Qt::black, 4), Qt::transparent, atPercent(primary, 5)};
      ThemePaint::fill(p, shape, ThemePaint::diagonalGradient(card, sheen));
      const QList<QColor> rim = dark ? QList<QColor>{atPercent(Qt::white, 45), atPercent(Qt::white, 20), Qt::transparent}
                                     : QList<QColor>{atPercent(primary, 20), atPercent(primary, 8), Qt::transparent};
      ThemePaint::stroke(p, shape, ThemePaint::verticalGradient(card, rim), 2);
      return;
    }
    case Profile::classicDecorated:
      ThemePaint::fill(p, shape,
                       ThemePaint::diagonalGradient(
                           card, {atPercent(ThemeSystemColors::windowBackground(ctx.scheme), dark ? 98 : 96),
                                  atPercent(ThemeSystemColors::controlBackground(ctx.scheme), dark ? 92 : 94)}));
      ThemePaint::innerStroke(p, card, r, atPercent(Qt::white, dark ? 7 : 14), 1);
      return;
    case Profile::folioEditorial: FolioThemedCardBackground::paint(p, card, d, r); return;
    case Profile::flatAccent: ThemePaint::fill(p, shape, d.colors.cardBackground); return;
    case Profile::essentialOutline: ThemePaint::fill(p, shape, d.colors.windowBackground); return;
    case Profile::terraceLayered: TerraceThemedCardBackground::paint(p, card, d, r, ctx.scheme); return;
    case Profile::highContrast: HighContrastThemedCardBackground::paint(p, card, d, r); return;
  }
}

}  // namespace GroupBoxCardStyle
