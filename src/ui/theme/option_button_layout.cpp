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
