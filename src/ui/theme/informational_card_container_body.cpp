#include "ui/theme/informational_card_container_body.h"

#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_surfaces.h"

#include <QPainter>

using Profile = QuilloraUIThemeChromeProfile;

namespace InformationalCardContainerModifier {

QList<QuilloraUIThemeShadowLayer> shadowLayers(const InformationalCardThemeContext& ctx) {
  if (ctx.profile() == Profile::modernDecorated) return {{0.12, 8, 0, 4, true}, {0.06, 2, 0, 1, false}};
  return ctx.definition.shadows.layers;
}

double shadowMargin(const InformationalCardThemeContext& ctx) {
  double margin = 0;
  for (const QuilloraUIThemeShadowLayer& l : shadowLayers(ctx))
    margin = std::max(margin, 2 * l.radius + std::max(std::abs(l.x), std::abs(l.y)));
  return std::ceil(margin);
}

void paintBackground(QPainter& p, const QRectF& card, const InformationalCardThemeContext& ctx,
                     const QColor& borderColor, double r) {
  const QPainterPath shape = ThemePaint::roundedRect(card, r);
  for (const QuilloraUIThemeShadowLayer& l : shadowLayers(ctx)) {
    const QColor base = l.usesAccentTint ? borderColor : QColor(Qt::black);
    ThemePaint::shadow(p, shape, atPercent(base, l.opacity * 100), l.radius, l.x, l.y);
  }
  const auto& d = ctx.definition;
  switch (ctx.profile()) {
    case Profile::modernDecorated: {
      ThemePaint::fill(p, shape, ThemePaint::brightened(ThemeSystemColors::controlBackground(ctx.colorScheme), 0.02));
      QLinearGradient sheen(card.topLeft(), QPointF(card.left(), card.center().y()));
      sheen.setColorAt(0, atPercent(Qt::white, 3));
      sheen.setColorAt(1, Qt::transparent);
      ThemePaint::fill(p, shape, sheen);
      return;
    }
    case Profile::folioEditorial: FolioThemedInformationalCardBackground::paint(p, card, d, r); return;
    case Profile::terraceLayered:
      TerraceThemedInformationalCardBackground::paint(p, card, d, r, ctx.colorScheme);
      return;
    default: ThemePaint::fill(p, shape, d.colors.cardBackground); return;
  }
}

void paintOutline(QPainter& p, const QRectF& card, const InformationalCardThemeContext& ctx, const QColor& borderColor,
                  double r) {
  const auto& d = ctx.definition;
  switch (ctx.profile()) {
    case Profile::modernDecorated: {
      const QColor edge = atPercent(borderColor, 40), middle = atPercent(borderColor, 60);
      ThemePaint::stroke(p, ThemePaint::roundedRect(card, r), ThemePaint::diagonalGradient(card, {edge, middle, edge}),
                         2);
      return;
    }
    case Profile::folioEditorial:
      p.save();
      p.setClipPath(ThemePaint::roundedRect(card, r), Qt::IntersectClip);
      ThemePaint::innerStroke(p, card, r, d.colors.border, d.borders.cardStrokeWidth);
      p.fillRect(QRectF(card.left(), card.top() + 1, 4, card.height() - 2), borderColor);
      p.restore();
      return;
    case Profile::terraceLayered:
      ThemePaint::innerStroke(p, card, r, terraceCardStroke(ctx.colorScheme), d.borders.cardStrokeWidth);
      return;
    case Profile::highContrast: HighContrastThemeStyle::HighContrastCardOverlay::paint(p, card, r, d); return;
    default: ThemePaint::innerStroke(p, card, r, d.colors.border, d.borders.cardStrokeWidth); return;
  }
}

double hoverScale(const InformationalCardThemeContext& ctx, bool isHovered) {
  return ctx.definition.effects.usesAnimations && isHovered ? 1.01 : 1.0;
}

}  // namespace InformationalCardContainerModifier
