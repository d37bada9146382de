#include "ui/theme/group_box_header_style.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"

#include <QPainter>

namespace GroupBoxHeaderStyle {
namespace {

using Profile = QuilloraUIThemeChromeProfile;
using IconMode = QuilloraSettingsIconMode;

bool decoratedModern(const ThemeContext& ctx) {
  return ctx.d.effects.usesGradients && ctx.d.effects.showsDecorativeIcons && ctx.profile() == Profile::modernDecorated;
}

enum class BadgeKind { essential, performance, classic, gradient, folio, terrace, plain };

BadgeKind badgeKind(const ThemeContext& ctx) {
  if (ctx.d.effects.settingsIconMode == IconMode::essential) return BadgeKind::essential;
  if (ctx.d.effects.settingsIconMode == IconMode::performance) return BadgeKind::performance;
  if (ctx.d.effects.usesClassicIconBadge) return BadgeKind::classic;
  if (decoratedModern(ctx)) return BadgeKind::gradient;
  if (ctx.profile() == Profile::folioEditorial) return BadgeKind::folio;
  if (ctx.profile() == Profile::terraceLayered) return BadgeKind::terrace;
  return BadgeKind::plain;
}

QRectF centred(const QRectF& frame, double side) {
  return {frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side)};
}

}  // namespace

QSizeF iconBadgeSize(const ThemeContext& ctx) {
  switch (badgeKind(ctx)) {
    case BadgeKind::essential: return {28, 28};
    case BadgeKind::performance: return {32, 32};
    case BadgeKind::folio:
    case BadgeKind::terrace: return {36, 36};
    default: return {40, 40};
  }
}

void paintIconBadge(QPainter& p, const QRectF& frame, const ThemeContext& ctx, const QString& icon,
                    const QColor& color) {
  const bool dark = ctx.dark();
  switch (badgeKind(ctx)) {
    case BadgeKind::essential:
      ThemeSymbol::paint(p, frame, icon, 15, ThemeSystemColors::secondary(ctx.scheme));
      return;
    case BadgeKind::performance: ThemeSymbol::paint(p, frame, icon, 17, color); return;
    case BadgeKind::classic:
      ThemePaint::fill(p, ThemePaint::roundedRect(centred(frame, 40), 10), atPercent(color, dark ? 22 : 16));
      ThemeSymbol::paint(p, frame, icon, 18, color);
      return;
    case BadgeKind::gradient: {
      const QRectF outer = centred(frame, 40), inner = centred(frame, 36);
      QPainterPath o, i;
      o.addEllipse(outer);
      i.addEllipse(inner);
      ThemePaint::fill(p, o, ThemePaint::diagonalGradient(outer, {atPercent(color, 20), atPercent(color, 5)}));
      ThemePaint::fill(p, i, ThemePaint::diagonalGradient(
                                 inner, {atPercent(ThemeSystemColors::primary(ctx.scheme), dark ? 8 : 14),
                                         QColor(Qt::transparent)}));
      ThemeSymbol::paint(p, frame, icon, 18, color);
      return;
    }
    case BadgeKind::folio:
      ThemePaint::fill(p, ThemePaint::roundedRect(centred(frame, 36), 2), color);
      ThemeSymbol::paint(p, frame, icon, 16, Qt::white);
      return;
    case BadgeKind::terrace:
      ThemePaint::fill(p, ThemePaint::roundedRect(centred(frame, 36), 6.75), color);
      ThemeSymbol::paint(p, frame, icon, 16, Qt::white);
      return;
    case BadgeKind::plain: ThemeSymbol::paint(p, frame, icon, 18, color); return;
  }
}

void paintParkGlyph(QPainter& p, const QRectF& frame, const ThemeContext& ctx, const QColor& color) {
  const QRectF box = centred(frame, kParkGlyphSide);
  const QPainterPath shape = ThemePaint::roundedRect(box, 8);
  const QString symbol = QString::fromLatin1(kParkSymbol);
  switch (ctx.d.effects.settingsIconMode) {
    case IconMode::essential:
      ThemePaint::fill(p, shape, atPercent(ThemeSystemColors::primary(ctx.scheme), ctx.dark() ? 12 : 8));
      ThemeSymbol::paint(p, box, symbol, 15, ThemeSystemColors::secondary(ctx.scheme));
      return;
    case IconMode::performance:
      ThemePaint::fill(p, shape, atPercent(color, ctx.dark() ? 22 : 14));
      ThemeSymbol::paint(p, box, symbol, 17, color);
      return;
    case IconMode::decorated:
      ThemePaint::fill(p, shape, atPercent(color, ctx.dark() ? 22 : 14));
      ThemeSymbol::paint(p, box, symbol, 16, color);
      return;
  }
}

QFont titleFont(const QFont& base, const ThemeContext& ctx) {
  QFont f = themedFont(base, 20, ctx.d.effects.usesBoldSectionHeaders ? QFont::ExtraBold : QFont::Bold);
  if (ctx.d.effects.usesMonospaceLabels) {
    f.setStyleHint(QFont::Monospace);
    f.setFamilies({QStringLiteral("monospace")});
  }
  if (ctx.profile() == Profile::folioEditorial) f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  return f;
}

QBrush titleBrush(const ThemeContext& ctx, const QRectF& textRect) {
  if (decoratedModern(ctx)) {
    const QColor primary = ThemeSystemColors::primary(ctx.scheme);
    return ThemePaint::horizontalGradient(textRect, {primary, atPercent(primary, 80)});
  }
  return ctx.d.colors.sectionHeaderForeground.value_or(ctx.d.colors.primaryText);
}

}  // namespace GroupBoxHeaderStyle
