#pragma once

#include "ui/theme/informational_card_theme_context.h"

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

// The frame of an informational card: surface and shadows behind the content, outline over it,
// and the hover growth of the themes that animate.
namespace InformationalCardContainerModifier {

QList<QuilloraUIThemeShadowLayer> shadowLayers(const InformationalCardThemeContext& ctx);
// Room the shadows need around the card on each side.
double shadowMargin(const InformationalCardThemeContext& ctx);
void paintBackground(QPainter& p, const QRectF& card, const InformationalCardThemeContext& ctx,
                     const QColor& borderColor, double cornerRadius);
void paintOutline(QPainter& p, const QRectF& card, const InformationalCardThemeContext& ctx, const QColor& borderColor,
                  double cornerRadius);
// 1.01 while hovered in the themes that animate; 1 otherwise.
double hoverScale(const InformationalCardThemeContext& ctx, bool isHovered);

}  // namespace InformationalCardContainerModifier
