#pragma once

#include "ui/theme/theme_context.h"

#include <QBrush>
#include <QFont>
#include <QRectF>
#include <QSizeF>

class QPainter;

// How a settings card's header draws its icon badge, park glyph and title in each theme.
namespace GroupBoxHeaderStyle {

// The badge's frame: 28 (essential), 32 (performance), 36 (folio, terrace) or 40 points square.
QSizeF iconBadgeSize(const ThemeContext& ctx);
void paintIconBadge(QPainter& p, const QRectF& frame, const ThemeContext& ctx, const QString& icon,
                    const QColor& color);

inline constexpr double kParkGlyphSide = 32;
inline const char* const kParkSymbol = "arrow.up.right.square";
void paintParkGlyph(QPainter& p, const QRectF& frame, const ThemeContext& ctx, const QColor& color);

// 20 points, heavy where section headers are bold, else bold; monospaced where labels are.
QFont titleFont(const QFont& base, const ThemeContext& ctx);
// The title's paint for its text rectangle: a primary gradient on the decorated modern theme, the
// section header colour where the theme has one, else its primary text.
QBrush titleBrush(const ThemeContext& ctx, const QRectF& textRect);

}  // namespace GroupBoxHeaderStyle
