#include "ui/theme/themed_control_bodies.h"

#include "ui/theme/theme_paint.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr double kCircleCell = 44;
constexpr double kCircleMinimumScale = 0.65;
}  // namespace

QSizeF optionButtonSize(const SelectableOptionButtonArgs& args, const OptionButtonLayout& layout) {
  if (args.layout == SelectableOptionButtonLayout::circle) return {kCircleCell, kCircleCell};
  const QFontMetricsF metrics(layout.font);
  return {std::ceil(metrics.horizontalAdvance(args.label) + 2 * layout.horizontalPadding),
          std::ceil(metrics.height() + 2 * layout.verticalPadding)};
}

OptionButtonLayout standardOptionButtonLayout(const SelectableOptionButtonArgs& args) {
  const auto& m = args.layoutMetrics;
  const bool circle = args.layout == SelectableOptionButtonLayout::circle;
  return {themedFont(args.font, m ? m->fontSize : (circle ? 11 : 14), QFont::DemiBold),
          m ? m->verticalPadding : 12, m ? m->horizontalPadding : 10};
}

OptionButtonLayout compactAwareOptionButtonLayout(const SelectableOptionButtonArgs& args) {
  const auto& m = args.layoutMetrics;
  const bool circle = args.layout == SelectableOptionButtonLayout::circle;
  const double size = m ? m->fontSize : circle ? 11 : args.isCompact ? 12 : 14;
  if (m) return {themedFont(args.font, size, QFont::DemiBold), m->verticalPadding, m->horizontalPadding};
  return {themedFont(args.font, size, QFont::DemiBold), args.isCompact ? 6.0 : 12.0, args.isCompact ? 8.0 : 10.0};
}

QColor plainButtonEdge(const ThemeContext& ctx, const QColor& border) {
  const QColor window = ThemePaint::composited(ctx.k.background, ctx.dark() ? Qt::black : Qt::white);
  // Aimed above 3:1: where the edge curves (a capsule's ends) its pixels are only partly covered.
  return ThemePaint::standingOut(
      border, {window, ThemePaint::composited(ctx.k.surface1, window), ThemePaint::composited(ctx.k.surface2, window)}, 3.6);
}

QSizeF glassyButtonLabelSize(const QFont& font, const GlassyButtonArgs& args) {
  const QFontMetricsF m(font);
  const double h = args.isCompact ? 10 : 16, v = args.isCompact ? 5 : 8;
  return {std::ceil(m.horizontalAdvance(args.label) + ThemePaint::glassySymbolAdvance(args, font) + 2 * h),
          std::ceil(m.height() + 2 * v)};
}

QPainterPath optionButtonShape(const QRectF& bounds, const SelectableOptionButtonArgs& args) {
  if (args.layout == SelectableOptionButtonLayout::circle) {
    QPainterPath path;
    const QRectF cell(bounds.center() - QPointF(kCircleCell / 2, kCircleCell / 2), QSizeF(kCircleCell, kCircleCell));
    path.addEllipse(cell);
    return path;
  }
  return ThemePaint::roundedRect(bounds, args.cornerRadius);
}

void paintOptionLabel(QPainter& p, const QRectF& bounds, const SelectableOptionButtonArgs& args, QFont font,
                      const QBrush& brush) {
  if (args.layout == SelectableOptionButtonLayout::circle) {
    const double room = kCircleCell - 8;
    const double width = QFontMetricsF(font).horizontalAdvance(args.label);
    if (width > room) {
      const double scale = std::max(kCircleMinimumScale, room / width);
      font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    }
  }
  ThemePaint::label(p, bounds, args.label, font, brush);
}
