#pragma once

#include "ui/theme/theme_context.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// Drawing primitives every themed body shares. RR(r) is a rounded rectangle with continuous
// corners; strokes are centred on the edge (butt caps, miter joins, miter limit 10) and inner
// strokes lie wholly inside it (the shape inset by half the width).
namespace ThemePaint {

// One path for every rounded rectangle: each corner one cubic that starts 1.28 r along each
// edge and passes through the circular corner's 45° point, so corners blend into the edges.
// The radius is clamped to what the rectangle can hold; r ≤ 0 is a plain rectangle.
QPainterPath roundedRect(const QRectF& rect, double radius);
QPainterPath capsule(const QRectF& rect);

void fill(QPainter& p, const QPainterPath& path, const QBrush& brush);
void stroke(QPainter& p, const QPainterPath& path, const QBrush& brush, double width);
// The rounded rectangle inset by width/2 with its radius reduced by width/2, stroked.
void innerStroke(QPainter& p, const QRectF& rect, double radius, const QBrush& brush, double width);

// Linear gradient of the colours, equally spaced, from the top-leading to the bottom-trailing
// corner (diagonal), from the leading to the trailing edge (horizontal) or top to bottom.
QBrush diagonalGradient(const QRectF& rect, const QList<QColor>& colors);
QBrush horizontalGradient(const QRectF& rect, const QList<QColor>& colors);
QBrush verticalGradient(const QRectF& rect, const QList<QColor>& colors);

// Every RGB component raised by delta (negative darkens), clamped; alpha kept.
QColor brightened(const QColor& color, double delta);

// WCAG relative luminance of the colour's RGB, and the contrast ratio of two opaque colours.
double luminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);
// `top` drawn at its own opacity (times `opacity`) over the opaque `bottom`.
QColor composited(const QColor& top, const QColor& bottom, double opacity = 1.0);
// `fill` made darker (under a light label) or lighter (under a dark label) until `label` reads on
// it at 4.5:1 (or `ratio`), also where the fill is drawn at `opacity` over the worst backdrop for
// that label (white under a light label, black under a dark one). Hue, saturation and alpha are kept.
QColor readableFill(const QColor& fill, const QColor& label, double opacity = 1.0, double ratio = 4.5);
// `text` made darker or lighter until it reads at 4.5:1 (or `ratio`) on the opaque `background`.
QColor readableText(const QColor& text, const QColor& background, double ratio = 4.5);

// `edge` drawn over the first of the opaque `grounds`, then darkened or lightened (hue kept) until
// it stands out from every one of them at 3:1 (or `ratio`): what a control's outline needs to show.
QColor standingOut(const QColor& edge, const QList<QColor>& grounds, double ratio = 3.0);

// A shadow of `shape` in `color`, blurred by `radius` and moved by (dx, dy). Blurred masks are
// cached by shape size and radius, so repeated paints only composite an image.
void shadow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius, double dx, double dy);

// Label text centred in `rect`.
void label(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QBrush& brush);
// A glassy button's label: its symbol (when it has one) and text, centred together.
void glassyLabel(QPainter& p, const QRectF& rect, const GlassyButtonArgs& args, const QFont& font, const QBrush& brush);
// The width the symbol and its gap add to a glassy label.
double glassySymbolAdvance(const GlassyButtonArgs& args, const QFont& font);

}  // namespace ThemePaint
