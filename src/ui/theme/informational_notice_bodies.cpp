#include "ui/theme/informational_notice_bodies.h"

#include "ui/theme/quillora_semantic_theme_colors.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"

#include <QPainter>

using Profile = QuilloraUIThemeChromeProfile;

namespace InformationalNotice {
namespace {

bool isEssential(const InformationalCardThemeContext& ctx) {
  return ctx.definition.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
}
bool isModernGradient(const InformationalCardThemeContext& ctx) {
  return ctx.profile() == Profile::modernDecorated && ctx.definition.effects.usesGradients;
}
QRectF centredSquare(const QRectF& rect, double side) {
  return {rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)};
}
void squareBadge(QPainter& p, const QRectF& badge, double radius, const QColor& fill, const QColor* border) {
  ThemePaint::fill(p, ThemePaint::roundedRect(badge, radius), fill);
  if (border) ThemePaint::innerStroke(p, badge, radius, *border, 2);
}

}  // namespace

double bannerShadowReach(const InformationalCardThemeContext& ctx) { return isModernGradient(ctx) ? 8 * 2 + 4 : 0; }

void paintBanner(QPainter& p, const QRectF& rect, const InformationalCardThemeContext& ctx, const QColor& a) {
  using namespace ThemePaint;
  const auto& d = ctx.definition;
  const double cardStroke = d.borders.cardStrokeWidth;
  switch (ctx.profile()) {
    case Profile::folioEditorial: {
      const QPainterPath shape = roundedRect(rect, 2);
      p.save();
      p.setClipPath(shape, Qt::IntersectClip);
      fill(p, shape, d.colors.cardBackground);
      p.fillRect(QRectF(rect.left(), rect.top(), 4, rect.height()), a);
      innerStroke(p, rect, 2, d.colors.border, cardStroke);
      p.restore();
      return;
    }
    case Profile::terraceLayered:
      fill(p, roundedRect(rect, 8), terraceCardFill(ctx.colorScheme));
      innerStroke(p, rect, 8, terraceCardStroke(ctx.colorScheme), cardStroke);
      return;
    case Profile::highContrast:
      fill(p, roundedRect(rect, 6), d.colors.cardBackground);
      innerStroke(p, rect, 6, d.colors.border, cardStroke);
      innerStroke(p, rect.adjusted(4, 4, -4, -4), 2, QVSemanticColorPalette::highContrast().borderSubtle, 1);
      return;
    default: break;
  }
  if (isEssential(ctx)) {
    const QuilloraSemanticThemeColors k = QuilloraSemanticThemeColors::resolve(d, ctx.colorScheme);
    fill(p, roundedRect(rect, 12), k.surface2);
    innerStroke(p, rect, 12, k.border, cardStroke);
    return;
  }
  if (isModernGradient(ctx)) {
    // The row's text is white (rowTextColor): the colour deepens until the text reads on it.
    const QColor deep = readableFill(a, Qt::white, 0.85);
    const QPainterPath shape = roundedRect(rect, 12);
    shadow(p, shape, atPercent(deep, 20), 8, 0, 4);
    fill(p, shape, diagonalGradient(rect, {deep, atPercent(deep, 85)}));
    stroke(p, shape, diagonalGradient(rect, {atPercent(Qt::white, 20), atPercent(Qt::white, 10)}), 1);
    return;
  }
  fill(p, roundedRect(rect, 12), atPercent(a, ctx.colorScheme == ColorScheme::dark ? 22 : 12));
  innerStroke(p, rect, 12, atPercent(a, 35), 1);
}

QColor rowTextColor(const InformationalCardThemeContext& ctx) {
  return ctx.profile() == Profile::modernDecorated ? QColor(Qt::white) : ctx.definition.colors.primaryText;
}

QSizeF noticeIconSize(const InformationalCardThemeContext& ctx) {
  if (isEssential(ctx)) return {15, 15};
  if (ctx.definition.effects.settingsIconMode == QuilloraSettingsIconMode::performance &&
      ctx.profile() != Profile::highContrast)
    return {16, 16};
  return {kBadgeSide, kBadgeSide};
}

void paintNoticeIcon(QPainter& p, const QRectF& rect, const InformationalCardThemeContext& ctx, const QString& s,
                     const QColor& a) {
  const QRectF badge = centredSquare(rect, kBadgeSide);
  const QColor border = ctx.definition.colors.border;
  if (isEssential(ctx)) {
    ThemeSymbol::paint(p, rect, s, 15, ThemeSystemColors::secondary(ctx.colorScheme));
    return;
  }
  switch (ctx.profile()) {
    case Profile::folioEditorial:
      squareBadge(p, badge, 2, a, nullptr);
      ThemeSymbol::paint(p, badge, s, 16, Qt::white);
      return;
    case Profile::terraceLayered:
      squareBadge(p, badge, 6, a, nullptr);
      ThemeSymbol::paint(p, badge, s, 16, Qt::white);
      return;
    case Profile::highContrast:
      squareBadge(p, badge, 4, a, &border);
      ThemeSymbol::paint(p, badge, s, 16, highContrastBadgeForeground());
      return;
    default: break;
  }
  if (ctx.definition.effects.settingsIconMode == QuilloraSettingsIconMode::performance) {
    ThemeSymbol::paint(p, rect, s, 16, a);
    return;
  }
  QPainterPath circle;
  circle.addEllipse(badge);
  if (isModernGradient(ctx)) {
    ThemePaint::fill(p, circle, ThemePaint::diagonalGradient(badge, {atPercent(Qt::white, 20), atPercent(Qt::white, 10)}));
    ThemePaint::stroke(p, circle, atPercent(Qt::white, 30), 1);
    ThemeSymbol::paint(p, badge, s, 16, Qt::white);
    return;
  }
  ThemePaint::fill(p, circle, atPercent(a, 20));
  ThemeSymbol::paint(p, badge, s, 16, a);
}

QSizeF tabHeaderIconSize(const InformationalCardThemeContext& ctx) {
  switch (ctx.profile()) {
    case Profile::highContrast:
    case Profile::terraceLayered:
    case Profile::folioEditorial:
      if (!isEssential(ctx)) return {kBadgeSide, kBadgeSide};
      break;
    default: break;
  }
  return {kTitle2Size, kTitle2Size};
}

void paintTabHeaderIcon(QPainter& p, const QRectF& rect, const InformationalCardThemeContext& ctx, const QString& s,
                        const QColor& c) {
  const QRectF badge = centredSquare(rect, kBadgeSide);
  const QColor border = ctx.definition.colors.border;
  if (isEssential(ctx)) {
    ThemeSymbol::paint(p, rect, s, kTitle2Size, ThemeSystemColors::primary(ctx.colorScheme));
    return;
  }
  switch (ctx.profile()) {
    case Profile::highContrast:
      squareBadge(p, badge, 4, c, &border);
      ThemeSymbol::paint(p, badge, s, 16, highContrastBadgeForeground());
      return;
    case Profile::terraceLayered:
      squareBadge(p, badge, 6, c, nullptr);
      ThemeSymbol::paint(p, badge, s, 16, Qt::white);
      return;
    case Profile::folioEditorial:
      squareBadge(p, badge, 2, c, nullptr);
      ThemeSymbol::paint(p, badge, s, 16, Qt::white);
      return;
    default: ThemeSymbol::paint(p, rect, s, kTitle2Size, c); return;
  }
}

}  // namespace InformationalNotice
