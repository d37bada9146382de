#pragma once

#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// What every card draws around its surface: the theme's stacked shadows and its outline.

// Paints the shadow layers of `shape` behind it: black, or `accent` where a layer asks for the
// accent tint, at the layer's opacity, blur radius and offset. The first layer is innermost, so
// the list is painted from its end. An empty list paints nothing.
void applyThemeShadows(QPainter& p, const QPainterPath& shape, const QuilloraUIThemeShadows& shadows,
                       const QColor& accent);
// The room the shadows reach beyond the shape on each side.
QMarginsF themeShadowExtent(const QuilloraUIThemeShadows& shadows);

// The outline of a card of corner radius `r` in `rect`, by chrome profile.
void themeCardBorderOverlay(QPainter& p, const QRectF& rect, QuilloraUIThemeChromeProfile profile,
                            const QuilloraUIThemeDefinition& definition, ColorScheme scheme, const QColor& accent,
                            double r);
// Four strokes of width `w`, each a three-stop gradient of the accent along one side.
void modernDecoratedCardBorder(QPainter& p, const QRectF& rect, const QColor& accent, double r, double w);
