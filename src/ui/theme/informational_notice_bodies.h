#pragma once

#include "ui/theme/informational_card_theme_context.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// Notices and the settings tab header icon, painted from a definition and scheme.
namespace InformationalNotice {

constexpr double kBannerPadding = 16;
constexpr double kRowSpacing = 16;
constexpr double kBadgeSide = 32;

// Background and shadow of a notice banner filling `rect` (shadow first, outside the rect).
void paintBanner(QPainter& p, const QRectF& rect, const InformationalCardThemeContext& ctx, const QColor& accent);
// How far the banner's shadow reaches beyond its rectangle (0 where it shows none).
double bannerShadowReach(const InformationalCardThemeContext& ctx);
// The notice row's text colour.
QColor rowTextColor(const InformationalCardThemeContext& ctx);

// The icon's box: 32 × 32 on a badge; the bare symbol's own size otherwise.
QSizeF noticeIconSize(const InformationalCardThemeContext& ctx);
void paintNoticeIcon(QPainter& p, const QRectF& rect, const InformationalCardThemeContext& ctx, const QString& symbol,
                     const QColor& accent);

// The title-2 text style's size, which sizes the bare tab header symbols.
constexpr double kTitle2Size = 22;
QSizeF tabHeaderIconSize(const InformationalCardThemeContext& ctx);
void paintTabHeaderIcon(QPainter& p, const QRectF& rect, const InformationalCardThemeContext& ctx,
                        const QString& symbol, const QColor& color);

}  // namespace InformationalNotice
